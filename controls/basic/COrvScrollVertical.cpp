// The vertical scroll bar: its arrows, strip cut and the model's geometry along y.
#include "controls/basic/COrvScrollVertical.h"
#include "controls/basic/CImageButton.h"
#include <utility>

// Runs the scroll-bar model along y by passing true as the vertical flag to the COrvScroll helpers
// that need a direction. Arrow ids 1 and 2 go to the base constructor, and the thumb is worked out
// in the constructor body, when virtual calls already reach this class. Attributes go to the base
// first, then to the two arrow pictures.
COrvScrollVertical::COrvScrollVertical(HWND hWnd, COrvObject* pParent) : COrvScroll(hWnd, pParent, 1, 2) {
    CalcThumbRect();
}

COrvScrollVertical::COrvScrollVertical(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible)
    : COrvScroll(hWnd, pParent, id, rc, bVisible, 1, 2) {
    CalcThumbRect();
}

BOOL COrvScrollVertical::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"scrollv") == 0) return TRUE;
    return COrvScroll::IsClass(className);
}

int COrvScrollVertical::SetAttribute(CString name, CString value, BOOL bLoading) {
    // A base attribute ends here whatever the result, so both strings can be moved instead of
    // copied. Any other name is passed on by copy, because upimg and downimg are still compared
    // after the base has refused it with a negative result.
    if (IsBaseAttribute(name)) return COrvScroll::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = COrvScroll::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"upimg") return OnAttributeArrowImage(m_pBackArrow, value, bLoading);
    if (name == L"downimg") return OnAttributeArrowImage(m_pForwardArrow, value, bLoading);
    return E_FAIL;
}

void COrvScrollVertical::DrawControl(CDC& dc, CRect) { DrawAlong(dc, true); }
BOOL COrvScrollVertical::OnControlMouseMove(UINT, CPoint point) { return MouseMoveAlong(point, true); }
BOOL COrvScrollVertical::OnControlLButtonDown(UINT, CPoint point) { return LButtonDownAlong(point, true); }
BOOL COrvScrollVertical::OnControlLButtonUp(UINT, CPoint point) { return LButtonUpAlong(point); }
BOOL COrvScrollVertical::SetImageFile(CString file) { return LoadStripFile(file, 4, 3); }

BOOL COrvScrollVertical::SetImageResource(UINT resourceId, CString resourceType) {
    return LoadStripResource(resourceId, resourceType, 4, 3);
}

int COrvScrollVertical::MoveThumb(int delta) { return MoveThumbAlong(delta, true); }
int COrvScrollVertical::CalcThumbRect() { return CalcThumbAlong(true); }
