// CBrush: owns one GDI brush handle (HBRUSH); deleted with the wrapper unless detached.
#pragma once
#include <windows.h>

class CBitmap;

class CBrush {
public:
    CBrush() : m_hObject(nullptr) {}
    explicit CBrush(COLORREF color) : m_hObject(::CreateSolidBrush(color)) {}
    ~CBrush() { DeleteObject(); }
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;
    CBrush(CBrush&& o) noexcept : m_hObject(o.Detach()) {}
    CBrush& operator=(CBrush&& o) noexcept;

    // Takes ownership of h; FALSE (and nothing taken) when a handle is already held or h is null.
    BOOL Attach(HBRUSH h);
    HBRUSH Detach() {
        HBRUSH h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject();
    HBRUSH GetSafeHandle() const { return m_hObject; }
    operator HBRUSH() const { return m_hObject; }

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int style, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    int GetLogBrush(LOGBRUSH* out) const;

    HBRUSH m_hObject;
};
