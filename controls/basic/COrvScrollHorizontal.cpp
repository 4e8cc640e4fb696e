// The horizontal scroll bar: its arrows, strip cut and the model's geometry along x.
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/CImageButton.h"

// Runs the scroll-bar model along x: painting, pointer moves and presses and thumb geometry go to
// the COrvScroll helpers with false for their vertical flag, while a button release needs no
// direction. Both constructors hand arrow ids 3 and 4 to the base and then work out the thumb,
// because a virtual call made while the base is being built would not reach this class's override.
COrvScrollHorizontal::COrvScrollHorizontal(HWND hWnd, COrvObject* pParent) : COrvScroll(hWnd, pParent, 3, 4) {
    CalcThumbRect();
}

COrvScrollHorizontal::COrvScrollHorizontal(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible)
    : COrvScroll(hWnd, pParent, id, rc, bVisible, 3, 4) {
    CalcThumbRect();
}

BOOL COrvScrollHorizontal::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"scrollh") == 0) return TRUE;
    return COrvScroll::IsClass(className);
}

int COrvScrollHorizontal::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The base gets copies, since both strings are still needed below. A result of 0 or more means
    // it took the attribute; only a negative one lets the arrow names be tried.
    int result = COrvScroll::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"leftimg") return OnAttributeArrowImage(m_pBackArrow, value, bLoading);
    if (name == L"rightimg") return OnAttributeArrowImage(m_pForwardArrow, value, bLoading);
    return E_FAIL;
}

void COrvScrollHorizontal::DrawControl(CDC& dc, CRect) { DrawAlong(dc, false); }
BOOL COrvScrollHorizontal::OnControlMouseMove(UINT, CPoint point) { return MouseMoveAlong(point, false); }
BOOL COrvScrollHorizontal::OnControlLButtonDown(UINT, CPoint point) { return LButtonDownAlong(point, false); }
BOOL COrvScrollHorizontal::OnControlLButtonUp(UINT, CPoint point) { return LButtonUpAlong(point); }
BOOL COrvScrollHorizontal::SetImageFile(CString file) { return LoadStripFile(file, 3, 4); }

BOOL COrvScrollHorizontal::SetImageResource(UINT resourceId, CString resourceType) {
    return LoadStripResource(resourceId, resourceType, 3, 4);
}

int COrvScrollHorizontal::MoveThumb(int delta) { return MoveThumbAlong(delta, false); }
int COrvScrollHorizontal::CalcThumbRect() { return CalcThumbAlong(false); }
