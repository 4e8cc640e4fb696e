// Stand-in popup: a hidden plain window that WM_CLOSE destroys.
#include "windows/CDlgPopup.h"

CDlgPopup::~CDlgPopup() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

BOOL CDlgPopup::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"popup") == 0) return TRUE;
    return COrvObject::IsClass(className);
}

BOOL CDlgPopup::Create(HWND owner, CRect rect, UINT messageId) {
    if (m_hWnd && IsWindow(m_hWnd)) return FALSE;
    m_uMessageID = messageId;
    m_hWnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, rect.left, rect.top, rect.Width(),
                             rect.Height(), owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    m_bInit = m_hWnd != nullptr;
    return m_bInit;
}

void CDlgPopup::ClosePopup() {
    ++m_nCloseCount;
    if (m_hWnd) PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    m_bInit = FALSE;
}
