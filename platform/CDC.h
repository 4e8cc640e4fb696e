// CDC: wrapper over one device context; CPaintDC (BeginPaint/EndPaint), CClientDC (GetDC/ReleaseDC)
// and CWindowDC (GetWindowDC/ReleaseDC) release theirs with the wrapper.
#pragma once
#include <windows.h>
#include "platform/CString.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/CRect.h"

class CBitmap;
class CFont;
class CBrush;
class CRgn;

// A DC made by CreateCompatibleDC, or attached with owner TRUE, is deleted with the wrapper;
// a DC wrapped with owner FALSE is only borrowed.
class CDC {
public:
    CDC() : m_hDC(nullptr), m_bOwner(FALSE) {}
    explicit CDC(HDC hdc, BOOL owner = FALSE) : m_hDC(hdc), m_bOwner(hdc != nullptr && owner) {}
    // Not virtual: a DC is never deleted through a pointer to this base, and controls keep one each.
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL IsOwner() const { return m_bOwner; }

    // FALSE when a DC is already held or hdc is null.
    BOOL Attach(HDC hdc, BOOL owner = TRUE);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateCompatibleDC(HDC dc);
    // Deletes an owned DC; a borrowed one is only forgotten.
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ object);
    HBITMAP SelectObject(CBitmap* bitmap);
    HFONT SelectObject(CFont* font);
    HBRUSH SelectObject(CBrush* brush);
    HGDIOBJ SelectStockObject(int index);
    HGDIOBJ GetCurrentObject(UINT type) const;
    HBITMAP GetCurrentBitmap() const { return (HBITMAP)GetCurrentObject(OBJ_BITMAP); }
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int GetClipBox(LPRECT rect) const;
    int SaveDC();
    BOOL RestoreDC(int saved);

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                    DWORD rop);
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                    BLENDFUNCTION blend);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                        UINT transparentColor);
    int SetStretchBltMode(int mode);

    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);

    int SetBkMode(int mode);
    int GetBkMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    BOOL TextOut(int x, int y, LPCWSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const;

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    int GetDeviceCaps(int index) const;

    HDC m_hDC;

protected:
    BOOL m_bOwner;
};

// The paint DC of a window inside WM_PAINT.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND hwnd);
    // Any window wrapper that answers GetSafeHwnd().
    template <class Wnd>
    explicit CPaintDC(Wnd* wnd) : CPaintDC(wnd ? wnd->GetSafeHwnd() : (HWND) nullptr) {}
    ~CPaintDC();

    HWND m_hWnd;
    PAINTSTRUCT m_ps;
};

// The client-area DC of a window (or of the screen for a null window).
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND hwnd);
    template <class Wnd>
    explicit CClientDC(Wnd* wnd) : CClientDC(wnd ? wnd->GetSafeHwnd() : (HWND) nullptr) {}
    ~CClientDC();

    HWND m_hWnd;
};

// The whole-window DC of a window, frame included.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(HWND hwnd);
    template <class Wnd>
    explicit CWindowDC(Wnd* wnd) : CWindowDC(wnd ? wnd->GetSafeHwnd() : (HWND) nullptr) {}
    ~CWindowDC();

    HWND m_hWnd;
};
