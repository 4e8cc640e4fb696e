// The vertical scroll bar ("scrollv"): up and down arrows, a strip of 4 columns x 3 rows.
#pragma once
#include "controls/basic/COrvScroll.h"

// Gives the shared bar its vertical form and holds no data itself, so the range, position and
// thumb rectangle live in COrvScroll. The overrides only choose the direction, the strip's cut and
// the arrow attribute names. Code that works with a COrvScroll pointer therefore moves and
// measures this bar along y.
class COrvScrollVertical : public COrvScroll {
public:
    COrvScrollVertical(HWND hWnd, COrvObject* pParent);
    COrvScrollVertical(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scrollv"; }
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
