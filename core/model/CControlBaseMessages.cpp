// The control's own message handling: its action carried out at once or queued, the built-in
// dialog buttons, and delivery to the nearest handler.
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/COrvMenu.h"

namespace {

const int kMaxHandlerSteps = 256;  // parent chains are short; a cycle must not hang delivery

}  // namespace

LRESULT CControlBase::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CDlgBase* dialog = GetParentDialog(TRUE);
    if (m_nTaskMsg) {
        OrvSystem::QueueActionTask(uID, uMsg, wParam, lParam, m_strName, m_strAction, dialog);
        return 0;
    }
    const CString action = m_strAction;
    CString argument;
    if (OrvSystem::ActionArgument(action, L"dlg:", argument)) {
        if (uMsg == MSG_BUTTON_UP && !argument.IsEmpty()) OrvSystem::ShowOrvDialog(argument, dialog, CString(), TRUE);
        return 0;
    }
    if (OrvSystem::ActionArgument(action, L"popup:", argument)) return 0;
    if (OrvSystem::ActionArgument(action, L"menu:", argument)) {
        // Opened once per click: a press and its release both report, and a menu opened at the
        // press would only be closed again by the release's new one.
        if (uMsg == MSG_BUTTON_UP) OpenActionMenu(argument, dialog);
        return 0;
    }
    if (OrvSystem::ActionArgument(action, L"link:", argument)) {
        if (uMsg == MSG_BUTTON_UP) OrvSystem::OpenLinkAction(argument);
        return 0;
    }
    if (OrvSystem::ActionArgument(action, L"run:", argument)) {
        if (uMsg == MSG_BUTTON_UP && !argument.IsEmpty()) OrvSystem::RunProgramAction(argument);
        return 0;
    }
    if (OrvSystem::ActionArgument(action, L"close-window:", argument)) {
        if (uMsg != MSG_BUTTON_UP || argument.IsEmpty()) return 0;
        if (CDlgBase* target = OrvSystem::FindOrvDialog(argument)) {
            if (target->GetSafeHwnd()) ::PostMessageW(target->GetSafeHwnd(), WM_QUIT, 0, 0);
        }
        return 0;
    }
    static const struct {
        UINT id;
        LPCWSTR name;
        void (CDlgBase::*close)();
    } kBuiltin[] = {
        {910, L"button.ok", &CDlgBase::PostCloseOK},
        {911, L"button.cancel", &CDlgBase::PostCloseCancel},
        {912, L"button.yes", &CDlgBase::PostCloseYes},
        {913, L"button.no", &CDlgBase::PostCloseNo},
    };
    for (const auto& b : kBuiltin) {
        if (!IsThisObject(b.id, b.name)) continue;
        if (uMsg == MSG_BUTTON_UP && dialog && dialog->GetSafeHwnd()) (dialog->*b.close)();
        return 0;
    }
    return SendMessage(uMsg, wParam, lParam);
}

namespace {

struct MenuPlacement {
    BOOL leftOfAnchor;
    BOOL aboveAnchor;
};

void PlaceActionMenu(CRect& rc, CPoint, const void* ctx) {
    const auto* how = static_cast<const MenuPlacement*>(ctx);
    if (how->leftOfAnchor) rc.OffsetRect(-rc.Width(), 0);
    if (how->aboveAnchor) rc.OffsetRect(0, -rc.Height());
}

}  // namespace

// The menu's top-left corner at the anchor: the middle of the bottom edge, or the first two
// "menupos" tokens against the control's edges; with four, a minus on the third puts its right
// edge there and a minus on the fourth its bottom edge.
void CControlBase::OpenActionMenu(CString file, CDlgBase* dialog) {
    if (file.IsEmpty()) return;
    CPoint anchor(m_rc.left + m_rc.Width() / 2, m_rc.bottom);
    const int count = m_pMenuPos ? m_pMenuPos->count : 0;
    const PosItem* items = m_pMenuPos ? m_pMenuPos->items : nullptr;
    if (count >= 2) {
        anchor.x = GetPosValue(items[0], m_rc.left, m_rc.right);
        anchor.y = GetPosValue(items[1], m_rc.top, m_rc.bottom);
    }
    if (m_hWnd)
        ::ClientToScreen(m_hWnd, &anchor);
    else
        ClientToScreen(&anchor);
    MenuPlacement how = {count >= 4 && items[2].minus, count >= 4 && items[3].minus};
    HWND owner = dialog ? dialog->GetSafeHwnd() : m_hWnd;
    COrvMenu::Open(file, this, owner, anchor, nullptr, &PlaceActionMenu, &how);
}

// The control's own handler, else the nearest one up the chain (popups and dialogs lead on to the
// object that opened them), else every registered handler. Nothing of this control is touched
// after a handler ran: the handler may have deleted it.
LRESULT CControlBase::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const UINT id = m_uID;
    const CString name = m_strName;
    if (OrvSystem::IsHandlerUsable(m_pHandler))
        return OrvSystem::DeliverToHandler(m_pHandler, id, name, uMsg, wParam, lParam);
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxHandlerSteps; ++steps) {
        if (OrvSystem::IsHandlerUsable(p->GetHandler()))
            return OrvSystem::DeliverToHandler(p->GetHandler(), id, name, uMsg, wParam, lParam);
        if (p->IsClass(L"popup")) {
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
        } else if (p->IsClass(L"dlg")) {
            p = static_cast<CDlgBase*>(p)->GetParentObject();
        } else if (auto* control = dynamic_cast<CControlBase*>(p)) {
            p = control->GetParent();
        } else {
            p = nullptr;
        }
    }
    if (!OrvSystem::HasInstance()) return 0;
    return OrvSystem::Instance()->CallOrvHandler(id, name, uMsg, wParam, lParam);
}
