// The rectangle ("rect"): a fill with a dashed or solid border, through which the window
// background can show with a linear gradient. The popup menu draws its separators with it.
#pragma once
#include "core/model/CControlBase.h"
#include "core/drawing/OrvGdiplus.h"

class CRectangle : public CControlBase {
public:
    CRectangle(HWND hWnd, COrvObject* pParent);
    CRectangle(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, Gdiplus::Color fill, BOOL bVisible = TRUE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"rect"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int GetFadeDirection() const { return m_nTransparentType; }
    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    int GetDashStyle() const { return m_nDashStyle; }
    Gdiplus::Color GetFillColor() const { return m_clr; }
    Gdiplus::Color GetFrameColor() const { return m_clrFrame; }

protected:
    int m_nTransparentType = 1;
    int m_nBeginTransparent = 100;
    int m_nEndTransparent = 100;
    int m_nFrameWidth = 1;
    int m_nDashStyle = 0;
    Gdiplus::Color m_clr = Gdiplus::Color(254, 255, 255, 255);
    Gdiplus::Color m_clrFrame = Gdiplus::Color(0);
};
