// Stand-in control: answers with the element name it was made for and draws nothing.
#include "core/model/CStandInControl.h"

CStandInControl::CStandInControl(HWND hWnd, COrvObject* pParent, LPCTSTR elementName)
    : CControlBase(hWnd, pParent), m_pszElement(elementName ? elementName : L"") {}

BOOL CStandInControl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, m_pszElement) == 0) return TRUE;
    return CControlBase::IsClass(className);
}

void CStandInControl::DrawControl(CDC&, CRect) {}
