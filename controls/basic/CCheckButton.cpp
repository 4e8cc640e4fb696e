// The check box: class answers and what clicks and keys do to its check.
#include "controls/basic/CCheckButton.h"
#include <utility>

CCheckButton::CCheckButton(HWND hWnd, COrvObject* pParent) : CCheckBoxBase(hWnd, pParent) {}

CCheckButton::CCheckButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible,
                           BOOL bDisable)
    : CCheckBoxBase(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable) {}

BOOL CCheckButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"chkbtn") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

void CCheckButton::OnClickCheck() { SetCheck(!m_bCheck); }

void CCheckButton::OnKeyCheck() { SetCheck(!m_bCheck); }
