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

// Packs the held modifiers into one code for the key routing. The parts are ORed together, so 0x10
// comes back only when Shift is held alone; Ctrl or Alt in any combination sets a further bit.
UINT ModifierCode() {
    UINT code = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000) code |= 0x11;
    if (GetKeyState(VK_SHIFT) & 0x8000) code |= 0x10;
    if (GetKeyState(VK_MENU) & 0x8000) code |= 0x12;
    return code;
}

}  // namespace

// ---------------------------------------------------------------- input

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    // Keys reach controls from here, outside the window procedure: this is a dispatch too.
    DispatchScope dispatch(*this);
    TakeKeysFromHiddenWindows(msg);
    switch (OfferKeyToHostedWindow(msg)) {
        case HostedKey::Taken:
            return TRUE;
        // A hosted window that passes the key gets it by normal dispatch, so neither the focus
        // control nor the dialog's own keys below see it.
        case HostedKey::Passed:
            return FALSE;
        case HostedKey::NotHosted:
            break;
    }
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
            // Tab alone goes forward and Shift+Tab back. If the search ends on the control that
            // already has the focus, Tab is routed as an ordinary key, as it is with Ctrl or Alt
            // held.
            if (key == VK_TAB && (mod == 0 || mod == 0x10)) {
                CControlBase* next = (mod == 0) ? GetNextFocusControl() : GetPrevFocusControl();
                if (next != m_pFocusControl) {
                    SetFocusControl(next);
                    return TRUE;
                }
            }
            if (RouteKey(TRUE, key, 1, mod)) return TRUE;
            // Escape and Enter stop here even when no control took them; the base class would turn
            // them into IDCANCEL and IDOK and end the dialog.
            if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const UINT mod = ModifierCode();
            const UINT key = static_cast<UINT>(msg->wParam);
            if (RouteKey(FALSE, key, 1, mod)) return TRUE;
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

// The qualified call runs this class's own handler even if a derived dialog overrides OnMouseMove.
void CDlgBase::ReplayMouseMove(CPoint point) { CDlgBase::OnMouseMove(0, point); }

// OnTimer recognises the tick by the id kept here. No earlier countdown may be pending, since
// overwriting its id would leave it running with nothing to stop it by.
void CDlgBase::StartAutoCloseTimer() { m_uTimerAutoClose = StartTimer(m_uAutoCloseDelayTime, CString(), FALSE); }

void CDlgBase::OnMouseTrackingStarted() {
    if (!m_uTimerAutoClose) return;
    StopTimer(m_uTimerAutoClose);
    // OnMouseLeave starts a new countdown only while this is zero.
    m_uTimerAutoClose = 0;
}

void CDlgBase::OnMouseMove(UINT flags, CPoint point) { RouteMouseMove(flags, point); }

void CDlgBase::OnMouseLeave() {
    RouteMouseLeave();
    // The countdown begins again in full: with a delay of 3000 ms, a pointer that entered after
    // 2900 ms and leaves again gives another 3000.
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime && !m_uTimerAutoClose) StartAutoCloseTimer();
}

BOOL CDlgBase::OnNcActivate(BOOL active) {
    m_bNCActive = active;
    if (!active) RouteDeactivate();
    InvalidateRect(nullptr, TRUE);
    // TRUE lets the activation change go ahead, and skipping the base class keeps the system from
    // drawing a standard caption over the window.
    return TRUE;
}

// A press on no control that takes it drags the window by its client area.
void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    BOOL handled = FALSE;
    const BOOL pressed = RouteLButtonDown(flags, point, handled);
    // A control's handler can destroy the window during the routing, so the handle is tested again
    // before anything more is done with it.
    if (!m_hWnd) return;
    if (!pressed || m_bIsSetCapture) {
        // Posted, so the system's move loop starts after this handler has returned.
        if (!handled) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        CDialog::OnLButtonDown(flags, point);
    } else {
        CaptureForPress();
    }
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    RouteLButtonUp(flags, point);
    if (m_hWnd) CDialog::OnLButtonUp(flags, point);
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    RouteLButtonDblClk(flags, point);
    if (!m_hWnd) return;
    CControlBase* caption = GetBaseControl(CString(L"win.caption"));
    if (!caption) caption = GetBaseControl(906u);
    if (caption && caption->PtInRect(point)) PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDblClk(flags, point);
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    RouteRButtonDown(flags, point);
    if (m_hWnd) CDialog::OnRButtonDown(flags, point);
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    RouteRButtonUp(flags, point);
    if (m_hWnd) CDialog::OnRButtonUp(flags, point);
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    RouteRButtonDblClk(flags, point);
    if (m_hWnd) CDialog::OnRButtonDblClk(flags, point);
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
    CPoint pt = screenPoint;
    // Wheel messages carry screen coordinates, unlike the other mouse messages, while the controls
    // are laid out in client ones.
    ScreenToClient(&pt);
    return RouteWheel(delta, pt);
}

LRESULT CDlgBase::OnNcHitTest(CPoint screenPoint) {
    if (!m_bChangeSize) return HTCLIENT;
    CPoint p = screenPoint;
    ScreenToClient(&p);
    // OnNcCalcSize makes the client area cover the whole window, so client coordinates can be
    // compared with the window's size.
    CRect wr;
    GetWindowRect(&wr);
    const int W = wr.Width(), H = wr.Height(), bx = m_nBorderLR, by = m_nBorderTB;
    const int x = p.x, y = p.y;
    // Corners come before edges, which would otherwise claim them. In a 400 by 300 window with
    // borders of 3, (1,1) is top left, (1,150) left, (398,298) bottom right and (200,298) bottom.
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
    // The dialog keeps a single tool, id 1, so the old one goes before the new text and rectangle
    // are added.
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Activate(FALSE);
    if (tip.IsEmpty()) return;
    // The control's width wins over maxWidth; with neither, the width set for an earlier tip stays
    // in force.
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
    // The tooltip window itself stays for the next tip, and m_uTooltipCtrlID keeps its last value.
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
}
