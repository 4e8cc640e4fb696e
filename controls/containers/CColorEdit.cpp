// CColorEdit: the colours of a skinned native edit.
#include "controls/containers/CColorEdit.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"

CColorEdit::CColorEdit(COLORREF backColor, COLORREF textColor, BOOL transparent)
    : m_clrBack(backColor), m_clrText(textColor), m_brush(backColor), m_bTransparent(transparent) {
    EnableToolTips(TRUE);
}

CColorEdit::~CColorEdit() = default;

HBRUSH CColorEdit::CtlColor(CDC* dc, UINT ctlColor) { return AnswerCtlColor(dc, ctlColor); }

// A read-only edit asks as a static control does; every other kind is not this window's question.
// A transparent back is painted with the parent's own picture under the edit: a solid brush would
// cover it, and a hollow one would leave the glyphs of deleted characters where they were (the
// parent clips its children and never paints beneath them).
HBRUSH CColorEdit::AnswerCtlColor(CDC* dc, UINT ctlColor) {
    if (!dc || (ctlColor != CTLCOLOR_EDIT && ctlColor != CTLCOLOR_STATIC)) return nullptr;
    dc->SetTextColor(m_clrText);
    if (m_bTransparent) {
        dc->SetBkMode(TRANSPARENT);
        if (HBRUSH under = UnderBrush()) return under;
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    dc->SetBkColor(m_clrBack);
    return m_brush.GetSafeHandle();
}

HBRUSH CColorEdit::UnderBrush() {
    HWND self = GetSafeHwnd();
    HWND parent = self ? ::GetParent(self) : nullptr;
    if (!parent) return nullptr;
    CRect rc;
    ::GetClientRect(self, &rc);
    ::MapWindowPoints(self, parent, reinterpret_cast<POINT*>(&rc), 2);
    if (rc.IsRectEmpty()) return nullptr;
    if (m_underBrush.GetSafeHandle() && rc == m_rcUnder) return m_underBrush.GetSafeHandle();
    m_underBrush.DeleteObject();
    m_rcUnder = rc;
    HDC screen = ::GetDC(parent);
    if (!screen) return nullptr;
    CDC memory;
    CBitmap picture;
    const BOOL made =
        memory.CreateCompatibleDC(screen) && picture.CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
    ::ReleaseDC(parent, screen);
    if (!made) return nullptr;
    HBITMAP old = memory.SelectObject(&picture);
    // The parent paints its client area as for the screen, shifted so the edit's corner is the
    // picture's; the pattern starts at the edit's own client origin, where the DC's brush origin is.
    ::SetViewportOrgEx(memory.GetSafeHdc(), -rc.left, -rc.top, nullptr);
    ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), PRF_CLIENT | PRF_ERASEBKGND);
    ::SetViewportOrgEx(memory.GetSafeHdc(), 0, 0, nullptr);
    memory.SelectObject(old);
    m_underBrush.CreatePatternBrush(&picture);
    return m_underBrush.GetSafeHandle();
}
