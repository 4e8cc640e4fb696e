// CDC and the window DCs: one call per method over GDI and MSIMG32.
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CFont.h"
#include "platform/CBrush.h"
#include "platform/CRgn.h"

// Holds one device context and forwards drawing calls to GDI, with m_bOwner recording whether
// DeleteDC may destroy the handle. Memory contexts are created here and owned. The paint, client
// and window classes attach theirs as not owned, because such handles must go back through
// EndPaint or ReleaseDC; their destructors do that and detach before this base destructor runs.
CDC::~CDC() { DeleteDC(); }

// Refuses a null handle, and any handle while one is already held; ownership then stays with the
// caller.
BOOL CDC::Attach(HDC hdc, BOOL owner) {
    if (m_hDC != nullptr || hdc == nullptr) return FALSE;
    m_hDC = hdc;
    m_bOwner = owner;
    return TRUE;
}

// Releasing the handle becomes the caller's duty; the object is empty afterwards and can attach
// again.
HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    m_bOwner = FALSE;
    return hdc;
}

// A null dc is allowed: GDI then makes a memory context compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return CreateCompatibleDC(dc ? dc->m_hDC : (HDC) nullptr); }

BOOL CDC::CreateCompatibleDC(HDC dc) {
    // Tested before creating, since Attach would refuse the new context and nobody would delete
    // it.
    if (m_hDC != nullptr) return FALSE;
    HDC hdc = ::CreateCompatibleDC(dc);
    return Attach(hdc, TRUE);
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) return FALSE;
    // A context that is not owned is merely forgotten, which counts as success.
    BOOL ok = m_bOwner ? ::DeleteDC(m_hDC) : TRUE;
    m_hDC = nullptr;
    m_bOwner = FALSE;
    return ok;
}

// The typed overloads end up here. The result is the object selected before; keep it and select it
// back before deleting the new one, because a GDI object must not be deleted while selected. A
// null object leaves the selection alone.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return (m_hDC && object) ? ::SelectObject(m_hDC, object) : nullptr; }

HBITMAP CDC::SelectObject(CBitmap* bitmap) {
    return (HBITMAP)SelectObject(bitmap ? (HGDIOBJ)bitmap->m_hObject : nullptr);
}

HFONT CDC::SelectObject(CFont* font) { return (HFONT)SelectObject(font ? (HGDIOBJ)font->m_hObject : nullptr); }

HBRUSH CDC::SelectObject(CBrush* brush) { return (HBRUSH)SelectObject(brush ? (HGDIOBJ)brush->m_hObject : nullptr); }

HGDIOBJ CDC::SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }

HGDIOBJ CDC::GetCurrentObject(UINT type) const { return ::GetCurrentObject(m_hDC, type); }

// A null region, or a wrapper without one, removes the clipping. GDI works on a copy, so the
// region may be deleted afterwards.
int CDC::SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? region->m_hObject : nullptr); }

int CDC::SelectClipRgn(CRgn* region, int mode) {
    // GDI accepts a null region only with RGN_COPY, which restores the default clipping.
    return ::ExtSelectClipRgn(m_hDC, region ? region->m_hObject : nullptr, mode);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::IntersectClipRect(LPCRECT rect) {
    // ERROR is also what GDI returns on failure, so callers need a single test.
    return rect ? ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(LPCRECT rect) {
    return rect ? ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::GetClipBox(LPRECT rect) const { return rect ? ::GetClipBox(m_hDC, rect) : ERROR; }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }

// A positive number is one that SaveDC returned; a negative one counts back, so -1 restores the
// latest state. States saved after the restored one are discarded.
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    // A null source is passed on because operations such as PATCOPY and BLACKNESS need none.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                     DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                     BLENDFUNCTION blend) {
    // Blending cannot work without a source, so unlike BitBlt this stops here.
    if (src == nullptr) return FALSE;
    return ::AlphaBlend(m_hDC, x, y, width, height, src->m_hDC, srcX, srcY, srcWidth, srcHeight, blend);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                         UINT transparentColor) {
    if (src == nullptr) return FALSE;
    return ::TransparentBlt(m_hDC, x, y, width, height, src->m_hDC, srcX, srcY, srcWidth, srcHeight, transparentColor);
}

int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (rect == nullptr) return;
    // Opaque text output with no characters paints the rectangle in the background colour, which
    // saves making a brush. The old colour is put back so that later text is unaffected.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    // Right and bottom lie just outside the area: x 10 with width 30 gives right 40, and column 39
    // is the last one filled.
    RECT rc = {x, y, x + width, y + height};
    FillSolidRect(&rc, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (rect && brush) ::FillRect(m_hDC, rect, brush->m_hObject);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (rect && brush) ::FrameRect(m_hDC, rect, brush->m_hObject);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect ? ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

CPoint CDC::MoveTo(int x, int y) {
    // Stays (0, 0) if GDI fails, so the returned point is then not a real former position.
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }

COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }

COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }

int CDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    // The rectangle is required even for measuring, since DT_CALCRECT writes its result there.
    if (text == nullptr || rect == nullptr) return 0;
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) { return text ? ::TextOutW(m_hDC, x, y, text, count) : FALSE; }

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
    SIZE size = {0, 0};
    // The length must be explicit: -1, which DrawText takes for NUL-terminated text, gives 0 x 0
    // here.
    if (text && count > 0) ::GetTextExtentPoint32W(m_hDC, text, count, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const { return metrics ? ::GetTextMetricsW(m_hDC, metrics) : FALSE; }

CPoint CDC::SetViewportOrg(int x, int y) {
    // The former origin is returned so that the caller can hand it back to SetViewportOrg when
    // done.
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    // Moves relative to the current origin: (5, 5) offset by (10, -2) becomes (15, 3), and (5, 5)
    // is returned.
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
    POINT p = {0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// m_ps starts zeroed, so with a null window the destructor finds no hdc and skips EndPaint.
CPaintDC::CPaintDC(HWND hwnd) : m_hWnd(hwnd), m_ps() {
    if (hwnd) Attach(::BeginPaint(hwnd, &m_ps), FALSE);
}

CPaintDC::~CPaintDC() {
    // Tests the handle kept in m_ps, so BeginPaint is matched even if the context was detached
    // meanwhile.
    if (m_hWnd && m_ps.hdc) ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

// A null window gives the context of the whole screen, which ReleaseDC takes back with the same
// null window.
CClientDC::CClientDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::GetDC(hwnd), FALSE); }

CClientDC::~CClientDC() {
    // If the handle was detached earlier this is null, and releasing it is up to whoever took it.
    HDC hdc = Detach();
    if (hdc) ::ReleaseDC(m_hWnd, hdc);
}

// Covers the whole window including title bar and borders, with the origin at the window's top
// left corner rather than the client area's.
CWindowDC::CWindowDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::GetWindowDC(hwnd), FALSE); }

CWindowDC::~CWindowDC() {
    HDC hdc = Detach();
    if (hdc) ::ReleaseDC(m_hWnd, hdc);
}
