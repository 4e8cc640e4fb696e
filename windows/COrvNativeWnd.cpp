#include "windows/COrvNativeWnd.h"
#include "controls/containers/COrvPanel.h"
#include "core/system/OrvSystem.h"
#include "platform/CWnd.h"

COrvNativeWnd::COrvNativeWnd(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}

COrvNativeWnd::~COrvNativeWnd() { DestroyNativeWnd(); }

BOOL COrvNativeWnd::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"nativewnd") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

int COrvNativeWnd::SetAttribute(CString name, CString value, BOOL bLoading) {
    const int result = CControlBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"delaycreate") {
        if (value.IsEmpty()) return E_FAIL;
        SetDelayCreate(value == L"true");
        return bLoading ? 1 : 0;
    }
    return E_FAIL;
}

void COrvNativeWnd::DrawControl(CDC&, CRect) {}

void COrvNativeWnd::SetDelayCreate(BOOL bDelayCreate) {
    const BYTE flag = bDelayCreate ? TRUE : FALSE;
    if (flag == m_bDelayCreate) return;
    m_bRectPending = FALSE;
    m_bDelayCreate = flag;
}

// The rectangle is in the content coordinates of the panels above; the window lives in the host
// window's, so it goes where the content shows after their scrolling, cut to what is in sight.
void COrvNativeWnd::SetControlRect(CRect rc) {
    CControlBase::SetControlRect(rc);
    if (!m_hwndControl || !::IsWindow(m_hwndControl)) return;
    const bool outOfSight = !COrvPanel::PlaceChildWindow(m_hwndControl, this, rc);
    if (outOfSight != m_bOutOfSight) {
        m_bOutOfSight = outOfSight;
        SetControlWndVisible(IsVisible());
    }
}

void COrvNativeWnd::OnViewMoved() { SetControlRect(m_rc); }

// The window follows the control's own flag and every parent's, as the control's drawing does.
void COrvNativeWnd::SetVisible(BOOL bVisible) {
    CControlBase::SetVisible(bVisible);
    SetControlWndVisible(IsVisible());
}

void COrvNativeWnd::SetControlWndVisible(BOOL bVisible) {
    if (!m_hwndControl || !::IsWindow(m_hwndControl)) return;
    // Scrolled out of every panel's view, the window shows nowhere.
    CRect visible;
    if (bVisible) COrvPanel::MapToWindow(this, m_rc, visible);
    ::ShowWindow(m_hwndControl, bVisible && !visible.IsRectEmpty() ? SW_SHOW : SW_HIDE);
}

BOOL COrvNativeWnd::HostedWndHasFocus() const {
    const HWND focus = ::GetFocus();
    return focus && (focus == m_hwndControl || ::IsChild(m_hwndControl, focus));
}

// The dialog offers every key to every control and eats Return and Escape itself: they are
// passed on as characters, but only to a hosted window that has the focus, never to a window
// the key was not typed into.
BOOL COrvNativeWnd::OnControlKeyDown(UINT nChar, UINT, UINT nFlags) {
    if (nChar != VK_RETURN && nChar != VK_ESCAPE) return FALSE;
    if (!m_hwndControl || !::IsWindow(m_hwndControl) || !HostedWndHasFocus()) return FALSE;
    return ::SendMessageW(m_hwndControl, WM_CHAR, nChar, static_cast<LPARAM>(nFlags)) != 0;
}

BOOL COrvNativeWnd::OnHostedWindowKey(MSG* msg, BOOL& taken) {
    if (!msg || !m_hwndControl || !::IsWindow(m_hwndControl)) return FALSE;
    if (msg->hwnd != m_hwndControl && !::IsChild(m_hwndControl, msg->hwnd)) return FALSE;
    taken = FALSE;
    return TRUE;
}

BOOL COrvNativeWnd::AttachNativeWnd(HWND hWnd) {
    if (!hWnd) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Native window %s: no window to attach", m_strName.GetString());
        return FALSE;
    }
    // The window held already is only placed again, not destroyed.
    if (hWnd != m_hwndControl || !::IsWindow(hWnd)) {
        DestroyNativeWnd();
        m_hwndControl = hWnd;
    }
    if (!::IsWindow(hWnd)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Native window %s: handle %p is no window", m_strName.GetString(),
                              static_cast<void*>(hWnd));
        return FALSE;
    }
    // Hidden while it moves, so it never shows at its old place.
    SetControlWndVisible(FALSE);
    if (m_strPos.IsEmpty() || OnAttributePos(m_strPos, FALSE) < 0) SetControlRect(m_rc);
    SetControlWndVisible(IsVisible());
    return TRUE;
}

BOOL COrvNativeWnd::AttachNativeCWnd(CWnd* pWnd) {
    if (!pWnd) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Native window %s: no window object to attach",
                              m_strName.GetString());
        return FALSE;
    }
    if (pWnd == m_pOwnedWnd) return AttachNativeWnd(pWnd->GetSafeHwnd());
    if (!AttachNativeWnd(pWnd->GetSafeHwnd())) return FALSE;
    m_pOwnedWnd = pWnd;
    m_bOwnedWndGone = false;
    pWnd->WatchDeletion(&m_bOwnedWndGone);
    return TRUE;
}

void COrvNativeWnd::DestroyNativeWnd() {
    const HWND hosted = m_hwndControl;
    m_hwndControl = nullptr;
    if (hosted && ::IsWindow(hosted)) ::DestroyWindow(hosted);
    CWnd* owned = m_pOwnedWnd;
    m_pOwnedWnd = nullptr;
    if (owned && !m_bOwnedWndGone) {
        owned->WatchDeletion(nullptr);
        delete owned;
    }
    m_bOwnedWndGone = false;
}
