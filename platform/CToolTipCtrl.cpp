// CToolTipCtrl over TOOLTIPS_CLASSW.
#include "platform/CToolTipCtrl.h"
#include <vector>

namespace {
// The tool record size that every comctl32 version accepts.
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;

// comctl32 is loaded with the first tooltip rather than at program start; it stays loaded.
void InitTooltipClass() {
    typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
    // The static initialiser runs once, so a failed load is remembered as null and not tried
    // again.
    static InitFn init = [] {
        HMODULE module = ::LoadLibraryW(L"comctl32.dll");
        FARPROC proc = module ? ::GetProcAddress(module, "InitCommonControlsEx") : nullptr;
        return reinterpret_cast<InitFn>(reinterpret_cast<void (*)(void)>(proc));
    }();
    if (!init) return;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    init(&icc);
}
}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    InitTooltipClass();
    return CreateEx(WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

// Builds the key by which the control finds a tool, namely window plus id. Adding, deleting,
// updating and querying must arrive at the same key, which is why they share this method. Id 0
// stands for the whole window, and the handle itself then serves as the id.
void CToolTipCtrl::FillInfo(TTTOOLINFOW& ti, CWnd* wnd, UINT_PTR toolId) const {
    ti = {};
    ti.cbSize = kToolInfoSize;
    HWND owner = wnd ? wnd->m_hWnd : nullptr;
    ti.hwnd = owner;
    ti.uId = toolId;
    if (toolId == 0 && owner) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(owner);
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect, UINT_PTR toolId) {
    if (!m_hWnd || !wnd) return FALSE;
    TTTOOLINFOW ti;
    FillInfo(ti, wnd, toolId);
    if (rect) {
        ti.uFlags &= ~TTF_IDISHWND;
        ti.uId = toolId;
        ti.rect = *rect;
    }
    ti.hinst = nullptr;
    ti.lpszText = const_cast<LPWSTR>(text ? text : L"");
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
    if (!m_hWnd || !wnd) return;
    TTTOOLINFOW ti;
    FillInfo(ti, wnd, toolId);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId) {
    if (!m_hWnd || !wnd) return;
    TTTOOLINFOW ti;
    FillInfo(ti, wnd, toolId);
    ti.lpszText = const_cast<LPWSTR>(text ? text : L"");
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const {
    // Emptied before the checks, so the caller does not keep an old text when FALSE is returned.
    text.Empty();
    if (!m_hWnd || !wnd) return FALSE;
    TTTOOLINFOW ti;
    FillInfo(ti, wnd, toolId);
    // This query only establishes that the tool exists: lpszText is still null from FillInfo, so
    // no text is asked for. An empty text from the second message can then be told from a missing
    // tool.
    if (!::SendMessageW(m_hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return FALSE;
    // TTM_GETTEXTW writes at most 80 characters unless told the buffer size (newer comctl32).
    std::vector<WCHAR> buf(1024, L'\0');
    // The control has filled in ti while answering, so the key is built afresh before the next
    // message.
    FillInfo(ti, wnd, toolId);
    ti.lpszText = buf.data();
    ::SendMessageW(m_hWnd, TTM_GETTEXTW, static_cast<WPARAM>(buf.size()), reinterpret_cast<LPARAM>(&ti));
    // Guarantees an end to the text whatever the control wrote, which limits the result to 1023
    // characters.
    buf.back() = L'\0';
    text = buf.data();
    return TRUE;
}

int CToolTipCtrl::GetToolCount() const {
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

void CToolTipCtrl::Activate(BOOL activate) {
    if (m_hWnd) SendMessage(TTM_ACTIVATE, activate, 0);
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    // Without a window the answer is -1, the value the control itself uses for no maximum width.
    return m_hWnd ? static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)) : -1;
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
    if (m_hWnd && msg) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::Pop() {
    if (m_hWnd) SendMessage(TTM_POP, 0, 0);
}
