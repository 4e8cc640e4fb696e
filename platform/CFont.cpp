// CFont: one call per method over the GDI font functions.
#include "platform/CFont.h"
#include <wchar.h>

// Builds a GDI font from a LOGFONTW, from separate values or from a point size, and hands the new
// handle to the inherited Attach, which turns a failed creation into FALSE.
BOOL CFont::CreateFontIndirect(const LOGFONTW* logFont) {
    return logFont ? Attach(::CreateFontIndirectW(logFont)) : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCWSTR faceName) {
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName) {
    LOGFONTW lf = {};
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    // Tenths of a point over 720 give pixels: 90 (9 points) at 96 dpi is 12, stored as -12 because
    // a negative height means character height, not cell height.
    lf.lfHeight = -::MulDiv(pointSize, dpi, 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName) wcsncpy_s(lf.lfFaceName, LF_FACESIZE, faceName, _TRUNCATE);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* out) const { return out ? ::GetObjectW(m_hObject, sizeof(LOGFONTW), out) : 0; }
