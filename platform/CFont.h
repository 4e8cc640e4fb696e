// CFont: owns one GDI font handle (HFONT); deleted with the wrapper unless detached.
#pragma once
#include "platform/CGdiHandle.h"

class CFont : public CGdiObjectT<HFONT> {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONTW* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR faceName);
    // Height in tenths of a point, converted with the screen's vertical resolution.
    BOOL CreatePointFont(int pointSize, LPCWSTR faceName);
    int GetLogFont(LOGFONTW* out) const;
};
