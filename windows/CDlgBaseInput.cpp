// CDlgBase: mouse, key, focus and wheel routing into the control lists, and the tooltip.
#include "windows/CDlgBase.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/COrvHandler.h"
#include "core/drawing/CImageDecodeScope.h"
#include "core/xml/CXmlDocument.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgPopup.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <algorithm>

namespace {

UINT ModifierCode() {
    UINT code = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000) code |= 0x11;
    if (GetKeyState(VK_SHIFT) & 0x8000) code |= 0x10;
    if (GetKeyState(VK_MENU) & 0x8000) code |= 0x12;
    return code;
}

bool CanTakeFocus(CControlBase* c) { return c->IsVisible() && !c->GetDisable() && c->GetTabStop(); }

// Walks a list by index, so a handler that removes a control mid-walk cannot leave the
// iteration on freed memory; stops at the first call returning true.
template <class Fn>
bool AnyOf(std::vector<CControlBase*>& list, Fn fn) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && fn(list[i])) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- input

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    // A focus control that edits text sees its keys before the dialog's own key handling; a key it
    // takes is translated here, so the characters the keyboard layout makes of it follow as WM_CHAR.
    if (m_pFocusControl && msg->hwnd == m_hWnd &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        LRESULT result = 0;
        if (m_pFocusControl->OnControlTextInput(msg->message, msg->wParam, msg->lParam, &result)) {
            if (msg->message == WM_KEYDOWN) ::TranslateMessage(msg);
            return TRUE;
        }
    }
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const UINT mod = ModifierCode();
            const UINT key = static_cast<UINT>(msg->wParam);
            if (key == VK_TAB && (mod == 0 || mod == 0x10)) {
                CControlBase* next = (mod == 0) ? GetNextFocusControl() : GetPrevFocusControl();
                if (next != m_pFocusControl) {
                    SetFocusControl(next);
                    return TRUE;
                }
            }
            if (m_pControl && m_pControl->OnKeyDown(key, 1, mod)) return TRUE;
            auto take = [&](CControlBase* c) { return c->OnKeyDown(key, 1, mod) != FALSE; };
            if (AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) return TRUE;
            if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const UINT mod = ModifierCode();
            const UINT key = static_cast<UINT>(msg->wParam);
            if (m_pControl && m_pControl->OnKeyUp(key, 1, mod)) return TRUE;
            auto take = [&](CControlBase* c) { return c->OnKeyUp(key, 1, mod) != FALSE; };
            if (AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) return TRUE;
            break;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            if (m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(msg);
            break;
        default:
            break;
    }
    return CDialog::PreTranslateMessage(msg);
}

CControlBase* CDlgBase::GetNextFocusControl() {
    bool passed = false;
    for (CControlBase* c : m_vecControl) {
        if (passed && CanTakeFocus(c)) return c;
        if (c == m_pFocusControl) passed = true;
    }
    for (CControlBase* c : m_vecControl) {
        if (!m_pControl) m_pControl = c;
        if (CanTakeFocus(c) && (passed || !m_pFocusControl)) return c;
        if (c == m_pControl) {
            if (CControlBase* inner = c->GetNextFocusControl(m_pFocusControl)) return inner;
        }
    }
    return nullptr;
}

CControlBase* CDlgBase::GetPrevFocusControl() {
    bool passed = false;
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        if (passed && CanTakeFocus(*it)) return *it;
        if (*it == m_pFocusControl) passed = true;
    }
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* c = *it;
        if (!m_pControl) m_pControl = c;
        if (CanTakeFocus(c) && (passed || !m_pFocusControl)) return c;
        if (c == m_pControl) {
            if (CControlBase* inner = c->GetPrevFocusControl(m_pFocusControl)) return inner;
        }
    }
    return nullptr;
}

void CDlgBase::RefreshHover() {
    if (!m_hWnd) return;
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CDlgBase::OnMouseMove(0, pt);
}

BOOL CDlgBase::IsEligible(CControlBase* c, UINT flags, CPoint point) {
    return c && c->IsVisible() && c->GetResponse() && c->PtInRect(point) && c->OnCheckMouseResponse(flags, point);
}

void CDlgBase::StartAutoCloseTimer() { m_uTimerAutoClose = StartTimer(m_uAutoCloseDelayTime, CString(), FALSE); }

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bTracking && m_hWnd) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&tme);
        if (m_bTracking && m_uTimerAutoClose) {
            StopTimer(m_uTimerAutoClose);
            m_uTimerAutoClose = 0;
        }
    }
    if (m_pControl && m_bTracking &&
        (m_bIsLButtonDown || (m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point)))) {
        m_pControl->OnMouseMove(flags, point);
        return;
    }
    if (m_bIsLButtonDown || !m_bTracking) return;
    CControlBase* hover = nullptr;
    bool baseWon = false;
    for (size_t i = 0; i < m_vecBaseControl.size(); ++i) {
        CControlBase* c = m_vecBaseControl[i];
        c->OnMouseMove(flags, point);
        if (i < m_vecBaseControl.size() && c == m_vecBaseControl[i] && c->PtInRect(point) && c->GetResponse()) {
            hover = c;
            baseWon = true;
        }
    }
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* c = m_vecControl[i];
        c->OnMouseMove(flags, point);
        if (!baseWon && i < m_vecControl.size() && c == m_vecControl[i] && c->PtInRect(point) && c->GetResponse())
            hover = c;
    }
    m_pControl = hover;
}

void CDlgBase::OnMouseLeave() {
    m_bTracking = FALSE;
    if (!m_bIsLButtonDown) {
        CControlBase* hover = m_pControl;
        m_pControl = nullptr;
        if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
    }
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime && !m_uTimerAutoClose) StartAutoCloseTimer();
}

BOOL CDlgBase::OnNcActivate(BOOL active) {
    m_bNCActive = active;
    if (!active) {
        m_bTracking = FALSE;
        m_bIsSetCapture = FALSE;
        m_pCaptureControl = nullptr;
        m_bIsLButtonDblClk = FALSE;
        CControlBase* hover = m_pControl;
        m_pControl = nullptr;
        if (!m_bIsLButtonDown) {
            if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
        } else {
            m_bIsLButtonDown = FALSE;
            if (hover) hover->OnLButtonUp(0, CPoint(-1, -1));
        }
    }
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    m_bIsLButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    BOOL handled = FALSE;
    BOOL pressed = FALSE;
    if (IsEligible(m_pControl, flags, point)) {
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        handled = m_pControl->OnLButtonDown(flags, point);
        pressed = TRUE;
    }
    if (!pressed || m_bIsSetCapture) {
        if (!handled) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        CDialog::OnLButtonDown(flags, point);
    } else {
        SetCapture();
        m_bIsSetCapture = TRUE;
        m_pCaptureControl = m_pControl;
    }
}

template <class Route>
void CDlgBase::ReleaseHover(CPoint point, Route route) {
    if (!m_pControl) return;
    if (m_pControl->IsVisible() && m_pControl->GetResponse()) {
        CRect rc = m_pControl->GetRect();
        route(m_pControl);
        if (!rc.PtInRect(point)) m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bIsSetCapture) {
        m_bIsSetCapture = FALSE;
        m_pCaptureControl = nullptr;
        ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnLButtonUp(flags, point); });
    m_bIsLButtonDblClk = FALSE;
    if (m_hWnd) CDialog::OnLButtonUp(flags, point);
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    m_bIsLButtonDblClk = TRUE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnLButtonDblClk(flags, point); });
    CControlBase* caption = GetBaseControl(CString(L"win.caption"));
    if (!caption) caption = GetBaseControl(906u);
    if (caption && caption->PtInRect(point)) PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDblClk(flags, point);
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    if (IsEligible(m_pControl, flags, point)) {
        m_bIsRButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        m_pControl->OnRButtonDown(flags, point);
    }
    if (m_hWnd) CDialog::OnRButtonDown(flags, point);
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    m_bIsRButtonDown = FALSE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnRButtonUp(flags, point); });
    m_bIsRButtonDblClk = FALSE;
    if (m_hWnd) CDialog::OnRButtonUp(flags, point);
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = TRUE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnRButtonDblClk(flags, point); });
    CDialog::OnRButtonDblClk(flags, point);
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
    CPoint pt = screenPoint;
    ScreenToClient(&pt);
    const int steps = std::abs(delta / 120);
    const BOOL downward = (delta / 120 <= 0);
    BOOL any = FALSE;
    auto take = [&](CControlBase* c) { return c->OnScroll(TRUE, downward, pt) != FALSE; };
    for (int s = 0; s < steps; ++s) {
        if ((m_pControl && take(m_pControl)) || AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) any = TRUE;
    }
    return any;
}

LRESULT CDlgBase::OnNcHitTest(CPoint screenPoint) {
    if (!m_bChangeSize) return HTCLIENT;
    CPoint p = screenPoint;
    ScreenToClient(&p);
    CRect wr;
    GetWindowRect(&wr);
    const int W = wr.Width(), H = wr.Height(), bx = m_nBorderLR, by = m_nBorderTB;
    const int x = p.x, y = p.y;
    if (x < bx && y < by) return HTTOPLEFT;
    if (x <= bx && y >= H - by) return HTBOTTOMLEFT;
    if (x > W - bx && y < by) return HTTOPRIGHT;
    if (x >= W - bx && y >= H - by) return HTBOTTOMRIGHT;
    if (x < bx) return HTLEFT;
    if (x >= W - bx) return HTRIGHT;
    if (y < by) return HTTOP;
    if (y > H - by) return HTBOTTOM;
    return HTCLIENT;
}

// ---------------------------------------------------------------- tooltip

void CDlgBase::SetTooltip(CControlBase* control, CString tip, CRect rect, BOOL useControlWidth, int maxWidth) {
    m_strTooltip = tip;
    // The tooltip window is made when the first tip shows, not at start-up.
    if (!m_wndToolTip.m_hWnd && (tip.IsEmpty() || !m_hWnd || !m_wndToolTip.Create(this, 0))) return;
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Activate(FALSE);
    if (tip.IsEmpty()) return;
    if (useControlWidth && control)
        m_wndToolTip.SetMaxTipWidth(control->GetRect().Width());
    else if (maxWidth > 0)
        m_wndToolTip.SetMaxTipWidth(maxWidth);
    m_wndToolTip.AddTool(this, tip, &rect, 1);
    m_wndToolTip.Activate(TRUE);
    if (control) m_uTooltipCtrlID = control->GetID();
}

void CDlgBase::ClearTooltip() {
    m_strTooltip.Empty();
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
}
