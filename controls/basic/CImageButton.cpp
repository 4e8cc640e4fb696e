// The fading push button: constructors and class questions.
#include "controls/basic/CImageButton.h"

namespace {
// Sets up a push button with ten fade steps, counted from step 0, and answers class questions with
// its own name before asking the base class.
const int kImageButtonFadeCount = 10;
}

// Animation is always on here; the longer constructor leaves that choice to its caller.
CImageButton::CImageButton(HWND hWnd, COrvObject* pParent) : COrvButton(hWnd, pParent) {
    m_enButtonState = STATE_NORMAL;
    m_nAnimate = 1;
    m_nIndex = 0;
    m_nMaxIndex = kImageButtonFadeCount;
}

CImageButton::CImageButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bAnimate, CString title,
                           BOOL bVisible, BOOL bDisable)
    : COrvButton(hWnd, pParent, id, rc, title, bVisible, bDisable) {
    m_nAnimate = bAnimate;
    m_nIndex = 0;
    m_nMaxIndex = kImageButtonFadeCount;
}

BOOL CImageButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"imgbtn") == 0) return TRUE;
    return COrvButton::IsClass(className);
}
