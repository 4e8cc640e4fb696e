// The horizontal scroll bar ("scrollh"): left and right arrows, a strip of 3 columns x 4 rows.
#pragma once
#include "controls/basic/COrvScroll.h"

// Gives the shared bar its horizontal form and adds no state of its own: the range, position and
// thumb stay in COrvScroll. Calls to MoveThumb or CalcThumbRect through a COrvScroll pointer land
// here and are worked out along x. IsClass accepts "scrollh" as well as whatever the base accepts.
class COrvScrollHorizontal : public COrvScroll {
public:
    COrvScrollHorizontal(HWND hWnd, COrvObject* pParent);
    COrvScrollHorizontal(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scrollh"; }
    LPCTSTR GetBaseClassName() override { return L"scroll"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL SetImageFile(CString file) override;
    BOOL SetImageResource(UINT resourceId, CString resourceType) override;
    int MoveThumb(int delta) override;
    int CalcThumbRect() override;
};
