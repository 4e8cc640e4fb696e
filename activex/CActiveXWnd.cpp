// The windowed object's child window: activation on mouse and focus, no painting of its own.
#include "activex/CActiveXWnd.h"
#include "activex/CActiveXCtrl.h"
#include "activex/COrvActiveX.h"

namespace {
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module ? module : ::GetModuleHandleW(nullptr);
}

bool RegisterActiveXClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ThisModule();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = CActiveXWnd::GetWindowClassName();
    return ::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
}  // namespace

HWND CActiveXWnd::Init(CActiveXCtrl* owner, HWND parent, const RECT& rc) {
    m_pOwner = owner;
    static const bool registered = RegisterActiveXClass();
    if (!registered) return nullptr;
    // Hidden until placed: the object makes its own window inside this one during activation,
    // and sizing windows nobody sees costs the window system no visible-region or repaint work.
    // Showing it once, where it belongs, is a single pass instead of one per window and move.
    // The class procedure is the default one and a hidden child gets nothing during creation
    // that the hooks answer, so the window is bound once made: binding through a creation hook
    // would set, run and remove a thread hook for every object.
    HWND hwnd =
        ::CreateWindowExW(0, GetWindowClassName(), L"OrvActiveX", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc.left,
                          rc.top, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, ThisModule(), nullptr);
    if (!hwnd) return nullptr;
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    return m_hWnd;
}

void CActiveXWnd::Place(const RECT& rc, bool visible) {
    if (!m_hWnd) return;
    // One call moves the window and, the first time it has a place, shows it: a separate move
    // and show would each take their own trip through the window system.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!m_bPlaced && !::IsRectEmpty(&rc)) {
        m_bPlaced = true;
        if (visible) flags |= SWP_SHOWWINDOW;
    }
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, flags);
}

LRESULT CActiveXWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL handled = TRUE;
    LRESULT result = 0;
    switch (message) {
        case WM_MOUSEACTIVATE:
            result = OnMouseActivate(message, wParam, lParam, handled);
            break;
        case WM_SETFOCUS:
            result = OnSetFocus(message, wParam, lParam, handled);
            break;
        case WM_KILLFOCUS:
            result = OnKillFocus(message, wParam, lParam, handled);
            break;
        case WM_ERASEBKGND:
            result = OnEraseBkgnd(message, wParam, lParam, handled);
            break;
        case WM_PAINT:
            result = OnPaint(message, wParam, lParam, handled);
            break;
        default:
            handled = FALSE;
    }
    if (handled) return result;
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CActiveXWnd::DoVerb(LONG verb) {
    if (!m_pOwner || !m_pOwner->GetOwner()) return;
    COrvActiveX* control = m_pOwner->GetOwner();
    IOleObject* object = nullptr;
    if (FAILED(control->GetControl(IID_IOleObject, reinterpret_cast<void**>(&object))) || !object) return;
    IOleClientSite* site = nullptr;
    m_pOwner->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&site));
    CRect rc = control->GetRect();
    object->DoVerb(verb, nullptr, site, 0, m_hWnd, &rc);
    if (site) site->Release();
    object->Release();
}

LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (!m_pOwner || !m_pOwner->GetOwner()) return 0;
    IOleObject* object = nullptr;
    if (FAILED(m_pOwner->GetOwner()->GetControl(IID_IOleObject, reinterpret_cast<void**>(&object))) || !object)
        return 0;
    DWORD status = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &status);
    object->Release();
    if ((status & OLEMISC_NOUIACTIVATE) == 0 && !m_pOwner->IsInPlace()) DoVerb(OLEIVERB_INPLACEACTIVATE);
    return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (!m_pOwner) return 0;
    m_pOwner->SetFocused(true);
    if (!m_pOwner->IsUIActive()) DoVerb(OLEIVERB_UIACTIVATE);
    return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (m_pOwner) m_pOwner->SetFocused(false);
    return 0;
}

LRESULT CActiveXWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = m_pOwner && m_pOwner->GetViewObject() != nullptr;
    return handled ? 1 : 0;
}

LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL& handled) {
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    handled = TRUE;
    return 0;
}
