// CFont: owns one GDI font handle (HFONT); deleted with the wrapper unless detached.
#pragma once
#include <windows.h>

class CFont {
public:
    CFont() : m_hObject(nullptr) {}
    ~CFont() { DeleteObject(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    CFont(CFont&& o) noexcept : m_hObject(o.Detach()) {}
    CFont& operator=(CFont&& o) noexcept;

    // Takes ownership of h; FALSE (and nothing taken) when a handle is already held or h is null.
    BOOL Attach(HFONT h);
    HFONT Detach() {
        HFONT h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject();
    HFONT GetSafeHandle() const { return m_hObject; }
    operator HFONT() const { return m_hObject; }

    BOOL CreateFontIndirect(const LOGFONTW* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR faceName);
    // Height in tenths of a point, converted with the screen's vertical resolution.
    BOOL CreatePointFont(int pointSize, LPCWSTR faceName);
    int GetLogFont(LOGFONTW* out) const;

    HFONT m_hObject;
};
