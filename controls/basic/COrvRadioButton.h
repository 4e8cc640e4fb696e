// The radio button ("radiobtn"): checking it unchecks the other radio buttons of its group that
// share its container; the checked member's "value" is the group's value.
#pragma once
#include "controls/basic/CCheckBoxBase.h"
#include <vector>

class COrvRadioButton : public CCheckBoxBase {
public:
    COrvRadioButton(HWND hWnd, COrvObject* pParent);
    COrvRadioButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title = CString(), BOOL bVisible = TRUE,
                    BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"radiobtn"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    // As the check box's, and a check that changed also unchecks the rest of the group.
    BOOL SetCheck(BOOL bCheck) override;
    // Unchecks the other shown and enabled members of the group.
    BOOL UncheckGroup();
    // The "value" of the group's checked member; empty when none is checked.
    CString GetGroupValue();
    // The group's name ("group").
    CString GetGroup() const { return m_strGroup; }
    // This button's "value".
    CString GetValue() const { return m_strValue; }

protected:
    void OnClickCheck() override;
    void OnKeyCheck() override;
    // The one list the group lives in: the dialog's body controls or the parent control's
    // children; null when there is none.
    std::vector<CControlBase*>* GroupList();
    // A member of this group that is shown and enabled; hidden or disabled ones keep their check.
    BOOL IsActiveMember(CControlBase* control);
    void ClearCheck();

    CString m_strGroup;
    CString m_strValue;
};
