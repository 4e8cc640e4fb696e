// The check box ("chkbtn"): a click, Space while focused or the "shortcut" flips the check.
#pragma once
#include "controls/basic/CCheckBoxBase.h"

class CCheckButton : public CCheckBoxBase {
public:
    CCheckButton(HWND hWnd, COrvObject* pParent);
    CCheckButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title = CString(), BOOL bVisible = TRUE,
                 BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"chkbtn"; }

protected:
    void OnClickCheck() override;
    void OnKeyCheck() override;
};
