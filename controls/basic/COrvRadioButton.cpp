// The radio button: group and value, unchecking the rest of the group, the group's value.
#include "controls/basic/COrvRadioButton.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <utility>

// A click or a key press leads to SetCheck, which stores the new state and, if it changed, walks
// the container's control list to clear the other members. No group object exists: membership is
// worked out afresh on each walk from the shared container, the group name and whether a button is
// shown and enabled. GetGroupValue walks the same list to find the checked member.
COrvRadioButton::COrvRadioButton(HWND hWnd, COrvObject* pParent) : CCheckBoxBase(hWnd, pParent) {}

COrvRadioButton::COrvRadioButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible,
                                 BOOL bDisable)
    : CCheckBoxBase(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable) {}

BOOL COrvRadioButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"radiobtn") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int COrvRadioButton::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The check box base sees every attribute first, so "group" and "value" get here just because
    // it answers them with a negative result.
    int result = CCheckBoxBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"group") {
        // Expanded before it is stored, because members are matched by comparing the stored names.
        COrvObject::ExpandString(value);
        m_strGroup = value;
        return 1;
    }
    if (name == L"value") {
        COrvObject::ExpandString(value);
        m_strValue = value;
        return 1;
    }
    return E_FAIL;
}

BOOL COrvRadioButton::SetCheck(BOOL bCheck) {
    if (m_bDisable) return m_bCheck;
    if (StoreCheck(bCheck)) {
        UncheckGroup();
        UpdateControl(FALSE, FALSE);
    }
    return m_bCheck;
}

// The second walk matters when this button was already checked and SetCheck therefore changed
// nothing: a member shown or enabled since then may have kept its own check. After a real change
// it finds nothing left to clear.
void COrvRadioButton::OnClickCheck() {
    SetCheck(TRUE);
    UncheckGroup();
}

void COrvRadioButton::OnKeyCheck() { SetCheck(TRUE); }

// The pointer leads to the container's own live list, not a copy, and the caller doesn't own it.
// Dialogs and popups are asked for by class name first, since each needs its own cast to reach its
// controls.
std::vector<CControlBase*>* COrvRadioButton::GroupList() {
    if (!m_pParent) return nullptr;
    if (m_pParent->IsClass(L"dlg")) {
        CDlgBase* dialog = dynamic_cast<CDlgBase*>(m_pParent);
        return dialog ? &dialog->GetControls() : nullptr;
    }
    if (m_pParent->IsClass(L"popup")) {
        CDlgPopup* popup = dynamic_cast<CDlgPopup*>(m_pParent);
        return popup ? &popup->GetControls() : nullptr;
    }
    CControlBase* control = dynamic_cast<CControlBase*>(m_pParent);
    return control ? &control->GetControls() : nullptr;
}

// Group names are compared exactly, so buttons without a group name in one container form a group
// together. This button passes the test as well, which is why UncheckGroup skips it by itself.
BOOL COrvRadioButton::IsActiveMember(CControlBase* control) {
    if (!control || !control->IsClass(L"radiobtn")) return FALSE;
    COrvRadioButton* radio = dynamic_cast<COrvRadioButton*>(control);
    return radio && radio->IsVisible() && !radio->GetDisable() && radio->m_strGroup == m_strGroup;
}

void COrvRadioButton::ClearCheck() {
    // Already plain and unchecked: nothing to repaint.
    if (!m_bCheck && m_nImageState == CELL_UNCHECKED) return;
    m_bCheck = FALSE;
    m_nImageState = CELL_UNCHECKED;
    UpdateControl(FALSE, FALSE);
}

BOOL COrvRadioButton::UncheckGroup() {
    std::vector<CControlBase*>* list = GroupList();
    if (!list) return FALSE;
    // By index: unchecking repaints, and nothing here may keep an iterator across that.
    for (size_t i = 0; i < list->size(); ++i) {
        CControlBase* member = (*list)[i];
        // IsActiveMember has already proved the type with a dynamic_cast; the static_cast below
        // depends on this test coming first.
        if (member == this || !IsActiveMember(member)) continue;
        // Directly, without the member's own group walk and without a message.
        static_cast<COrvRadioButton*>(member)->ClearCheck();
    }
    return TRUE;
}

// The first checked member in list order decides. An empty answer can also mean that the checked
// member has an empty "value", or that there is no container.
CString COrvRadioButton::GetGroupValue() {
    std::vector<CControlBase*>* list = GroupList();
    if (!list) return CString();
    for (size_t i = 0; i < list->size(); ++i) {
        CControlBase* member = (*list)[i];
        if (!IsActiveMember(member)) continue;
        COrvRadioButton* radio = static_cast<COrvRadioButton*>(member);
        if (radio->m_bCheck) return radio->m_strValue;
    }
    return CString();
}
