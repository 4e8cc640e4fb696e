// Parsers for the recurring attribute value kinds: hexadecimal digits, colours and booleans.
#pragma once
#include "platform/Afx.h"
#include <objidl.h>
#include <gdiplus.h>

// At most maxDigits hexadecimal digits from the start of text; any other character gives 0.
int ParseHex(LPCWSTR text, int maxDigits);
// RRGGBB without '#', opaque.
Gdiplus::Color ParseHexColor(LPCWSTR value);
// RRGGBB packed for GDI (red in the low byte).
COLORREF ParseHexColorRef(LPCWSTR value);
// RRGGBB, "r,g,b" or "a,r,g,b"; empty gives defaultColor.
Gdiplus::Color ParseColor(LPCWSTR value, Gdiplus::ARGB defaultColor);
// TRUE for a number above 0 (StrToIntW) or exactly "true".
BOOL ParseBool(LPCWSTR value);
// StrToIntW rules: optional sign, digits; no digits gives 0; saturates instead of overflowing.
int ParseDecimal(LPCWSTR value);
