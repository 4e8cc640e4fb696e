// The push button with the hover fade switched on and ten fade steps ("imgbtn").
#pragma once
#include "controls/basic/COrvButton.h"

class CImageButton : public COrvButton {
public:
    CImageButton(HWND hWnd, COrvObject* pParent);
    CImageButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bAnimate = TRUE, CString title = CString(),
                 BOOL bVisible = TRUE, BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"imgbtn"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
};
