// Colour, hexadecimal and boolean value grammar shared by every attribute parser.
#include "core/xml/ValueParser.h"
#include <climits>
#include <cstdlib>
#include <string>

namespace {
// Turns attribute text into numbers, colours and booleans, answering unusable text with 0 or a
// default instead of an error. Hexadecimal colours are cut into two-digit channels that go through
// ParseHex one at a time. ParseColor looks for a comma to choose between that path and decimal
// fields, and ParseBool falls back on ParseDecimal. The functions share no state, so they can be
// called in any order.
int HexDigit(WCHAR c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Channel i (0..2) of RRGGBB; a channel starting past the end is 0.
int HexChannel(LPCWSTR value, size_t len, int i) {
    size_t start = static_cast<size_t>(i) * 2;
    // Short text is legal: "FF8" gives red 255, green 8 (one digit is enough) and blue 0.
    if (start >= len) return 0;
    return ParseHex(value + start, 2);
}

// atoi over one field: leading white space, optional sign, digits; bounded so it never overflows.
int FieldByte(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        neg = field[i] == '-';
        ++i;
    }
    unsigned int v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        v = (v * 10 + static_cast<unsigned int>(field[i] - '0')) & 0xFFFFu;  // only the low 8 bits matter
    // Negative fields wrap within a byte: "-1" gives 255, just as "300" gives 300 - 256 = 44.
    if (neg) v = 0u - v;
    return static_cast<int>(v & 0xFFu);
}
}  // namespace

int ParseHex(LPCWSTR text, int maxDigits) {
    if (!text) return 0;
    int result = 0;
    for (int i = 0; i < maxDigits && text[i]; ++i) {
        int d = HexDigit(text[i]);
        // One bad digit discards the digits before it too, but only for this call: "GG8040" loses
        // its red channel and keeps 128 and 64.
        if (d < 0) return 0;
        result = static_cast<int>((static_cast<unsigned int>(result) << 4) | static_cast<unsigned int>(d));
    }
    return result;
}

Gdiplus::Color ParseHexColor(LPCWSTR value) {
    if (!value) value = L"";
    size_t len = wcslen(value);
    return Gdiplus::Color(255, static_cast<BYTE>(HexChannel(value, len, 0)),
                          static_cast<BYTE>(HexChannel(value, len, 1)), static_cast<BYTE>(HexChannel(value, len, 2)));
}

COLORREF ParseHexColorRef(LPCWSTR value) {
    if (!value) value = L"";
    size_t len = wcslen(value);
    return RGB(HexChannel(value, len, 0), HexChannel(value, len, 1), HexChannel(value, len, 2));
}

Gdiplus::Color ParseColor(LPCWSTR value, Gdiplus::ARGB defaultColor) {
    if (!value || !*value) return Gdiplus::Color(defaultColor);
    std::string text = CString(value).ToAnsi();
    if (text.empty()) return Gdiplus::Color(defaultColor);
    size_t c1 = text.find(',');
    // No comma means hexadecimal, so "255" is read as red 0x25, green 5, blue 0.
    if (c1 == std::string::npos) return ParseHexColor(value);
    std::string f[4];
    f[0] = text.substr(0, c1);
    size_t c2 = text.find(',', c1 + 1);
    if (c2 != std::string::npos) {
        f[1] = text.substr(c1 + 1, c2 - c1 - 1);
        size_t c3 = text.find(',', c2 + 1);
        if (c3 == std::string::npos) {
            f[2] = text.substr(c2 + 1);
        } else {
            f[2] = text.substr(c2 + 1, c3 - c2 - 1);
            f[3] = text.substr(c3 + 1);
        }
    }
    // Without a fourth field the values are r,g,b and opaque; with one, the first field becomes
    // alpha: "128,255,0,0" is half-transparent red.
    if (f[3].empty())
        return Gdiplus::Color(255, static_cast<BYTE>(FieldByte(f[0])), static_cast<BYTE>(FieldByte(f[1])),
                              static_cast<BYTE>(FieldByte(f[2])));
    return Gdiplus::Color(static_cast<BYTE>(FieldByte(f[0])), static_cast<BYTE>(FieldByte(f[1])),
                          static_cast<BYTE>(FieldByte(f[2])), static_cast<BYTE>(FieldByte(f[3])));
}

int ParseDecimal(LPCWSTR value) {
    if (!value) return 0;
    size_t i = 0;
    bool neg = false;
    if (value[i] == L'+' || value[i] == L'-') {
        neg = value[i] == L'-';
        ++i;
    }
    long long v = 0;
    for (; value[i] >= L'0' && value[i] <= L'9'; ++i) {
        v = v * 10 + (value[i] - L'0');
        // Stops one above INT_MAX so that "-2147483648" still comes out exactly, while long digit
        // strings cannot overflow v.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

BOOL ParseBool(LPCWSTR value) {
    if (!value) return FALSE;
    if (wcscmp(value, L"true") == 0) return TRUE;
    // The word is case-sensitive: "TRUE" has no digits, parses as 0 and gives FALSE.
    return ParseDecimal(value) > 0 ? TRUE : FALSE;
}
