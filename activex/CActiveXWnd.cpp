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

HWND CActiveXWnd::Init(CActiveXCtrl* owner, HWND parent) {
    m_pOwner = owner;
    static const bool registered = RegisterActiveXClass();
    if (!registered) return nullptr;
    if (!CreateEx(0, GetWindowClassName(), L"OrvActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                  0, 0, 0, parent, nullptr))
        return nullptr;
    return m_hWnd;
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
