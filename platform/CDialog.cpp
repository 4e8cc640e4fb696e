// CDialog: template creation, modal run and ending.
#include "platform/CDialog.h"
#include "platform/CWinApp.h"

namespace {

// The owner of a modal dialog given no parent: the active window, unless that is an owned popup
// that is no dialog (a menu, a drop-down list). Such a popup closes as soon as the dialog takes
// the activation, and its owned windows go with it: its own owner takes the dialog instead.
HWND OwnerForParentless(HWND active) {
    // Null when no window is active, and the loop then leaves it null: the dialog gets no owner.
    HWND owner = active;
    // Eight characters hold "#32770" and its terminator; a longer class name is cut to seven
    // characters and so cannot compare equal.
    wchar_t cls[8] = {};
    // Walks up the owner chain to the first dialog or to a window without an owner. For a menu
    // popup owned by a main window, the first step moves up to the main window and the second
    // stops there. The limit of 64 bounds the walk.
    for (int steps = 0; owner && steps < 64; ++steps) {
        if (::GetClassNameW(owner, cls, 8) && wcscmp(cls, L"#32770") == 0) break;
        HWND next = ::GetWindow(owner, GW_OWNER);
        if (!next) break;
        owner = next;
    }
    return owner;
}

}  // namespace

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDTemplate(0), m_pParentWnd(nullptr), m_bInDoModal(false) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)),
      m_nIDTemplate(templateId),
      m_pParentWnd(parent),
      m_bInDoModal(false) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent)
    : m_lpszTemplateName(nullptr), m_nIDTemplate(0), m_pParentWnd(parent), m_bInDoModal(false) {
    SetTemplate(templateName);
}

CDialog::~CDialog() = default;

// A real name is copied so that m_lpszTemplateName stays valid after the caller's string is gone.
// An id, or null, is no string and is kept as the pointer value itself.
void CDialog::SetTemplate(LPCWSTR templateName) {
    if (IS_INTRESOURCE(templateName)) {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName));
        m_lpszTemplateName = templateName;
    } else {
        m_strTemplateName = templateName ? templateName : L"";
        m_nIDTemplate = 0;
        m_lpszTemplateName = m_strTemplateName.GetString();
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // Our window procedure sits in front of the dialog manager and sees every message first.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

BOOL CDialog::CreateFromTemplate(LPCWSTR templateName, HWND owner) {
    if (m_hWnd || !templateName) return FALSE;
    HINSTANCE module = AfxFindResourceHandle(templateName, RT_DIALOG);
    HRSRC res = ::FindResourceW(module, templateName, RT_DIALOG);
    if (!res) {
        ::OutputDebugStringW(L"CDialog: dialog template not found\n");
        return FALSE;
    }
    HGLOBAL block = ::LoadResource(module, res);
    const void* tmpl = block ? ::LockResource(block) : nullptr;
    // The size check keeps CreateDialogIndirectParamW from reading a header out of a block too
    // small to hold one.
    if (!tmpl || ::SizeofResource(module, res) < sizeof(DLGTEMPLATE)) return FALSE;
    struct Ctx {
        HINSTANCE module;
        const void* tmpl;
        HWND owner;
    } ctx{module, tmpl, owner};
    // The lambda captures nothing, so the template, module and owner reach it through ctx, which
    // lives on this stack frame for the length of the CreateBound call.
    auto make = [](void* p) -> HWND {
        Ctx& c = *static_cast<Ctx*>(p);
        return ::CreateDialogIndirectParamW(c.module, static_cast<LPCDLGTEMPLATEW>(c.tmpl), c.owner,
                                            &CDialog::DialogProc, 0);
    };
    return CreateBound(make, &ctx) != nullptr;
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
    // The stored pointer may be passed back in; skipping SetTemplate then avoids assigning
    // m_strTemplateName from its own buffer.
    if (templateName != m_lpszTemplateName) SetTemplate(templateName);
    m_pParentWnd = parent;
    m_bEndPending = false;
    m_nModalResult = -1;
    return CreateFromTemplate(m_lpszTemplateName, parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEW(templateId), parent); }

INT_PTR CDialog::DoModal() {
    // A child window cannot own a dialog, so the loop below climbs to its top-level window. The
    // active window is used only when no parent object was given, not when the parent has no
    // window.
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    while (owner && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    if (!m_pParentWnd) owner = OwnerForParentless(::GetActiveWindow());
    bool reenable = false;
    // Only an owner that was enabled is disabled and later re-enabled; one already disabled, say
    // by an outer modal dialog, stays so.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        reenable = true;
    }
    // Reset before the window is made, because OnInitDialog runs during creation and may already
    // call EndDialog; a later reset would lose that result.
    m_bEndPending = false;
    m_nModalResult = -1;
    m_bInDoModal = true;
    if (!CreateFromTemplate(m_lpszTemplateName, owner)) {
        m_bInDoModal = false;
        if (reenable) ::EnableWindow(owner, TRUE);
        return -1;
    }
    bool gone = false;
    int result = RunLoop(MLF_SHOWONIDLE, &gone);
    // No member may be touched on this path, only locals such as owner and reenable.
    if (gone) {  // the object was deleted inside its own loop
        if (reenable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
        return -1;
    }
    m_bInDoModal = false;
    // Read before the window is hidden, since hiding can move the activation elsewhere.
    bool wasActive = m_hWnd && ::GetActiveWindow() == m_hWnd;
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The owner is enabled and activated before the dialog is destroyed; if it were still disabled
    // then, Windows would activate some other window.
    if (reenable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    if (owner && wasActive && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (m_hWnd) DestroyWindow();
    return result;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    EndModalLoop(result);
    // In a modal run DoModal does the hiding, once the loop has returned. A modeless window is
    // only hidden here, not destroyed, so its owner still has to destroy it.
    if (!m_bInDoModal && m_hWnd && ::IsWindowVisible(m_hWnd))
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

// TRUE means that IsDialogMessageW has already handled the key, so the message must not be
// dispatched again. Keys for windows outside this dialog are left alone.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Keyboard navigation of the dialog's child windows (Tab, default buttons, Escape).
    if (m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        return ::IsDialogMessageW(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Arrives while CreateDialogIndirectParamW is still running, so OnInitDialog finishes before
    // CreateFromTemplate returns.
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    // The dialog manager turns Enter and Escape into the same IDOK and IDCANCEL commands, so keys
    // and buttons both end in OnOK or OnCancel.
    if (code == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}
