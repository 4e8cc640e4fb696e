// The area ("area"): a colour laid over what lies behind it, its transparency running linearly
// from one edge to the other. Containers keep areas in their own list and give them no input.
#pragma once
#include "core/model/CControlBase.h"

class CArea : public CControlBase {
public:
    enum { FADE_HORIZONTAL = 0, FADE_VERTICAL = 1 };

    CArea(HWND hWnd, COrvObject* pParent);
    CArea(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int beginTransparent, int endTransparent, COLORREF colour,
          BOOL bVisible = TRUE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"area"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // A current cache is copied whole over the rectangle.
    BOOL DrawsOpaqueCache() const override { return HasCurrentCache(); }

    int GetFadeDirection() const { return m_nTransparentType; }
    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    COLORREF GetColor() const { return m_clr; }

    // Shared with the rectangle: "horizontal" 0, "vertical" 1, anything else -1.
    static int ParseFadeDirection(const CString& value);
    // A transparency kept within 0..100 percent; what lay outside is logged.
    static int ClampPercent(int percent, const CString& owner);

protected:
    int m_nTransparentType = FADE_VERTICAL;
    int m_nBeginTransparent = 50;
    int m_nEndTransparent = 50;
    COLORREF m_clr = RGB(255, 255, 255);
};
