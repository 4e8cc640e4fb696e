// Generic control made for any built-in element name until that element's own class exists.
#pragma once
#include "core/model/CControlBase.h"

class CStandInControl : public CControlBase {
public:
    CStandInControl(HWND hWnd, COrvObject* pParent, LPCTSTR elementName);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return m_pszElement; }
    void DrawControl(CDC& dc, CRect rcUpdate) override;

private:
    LPCTSTR m_pszElement;  // static text of the factory record
};
