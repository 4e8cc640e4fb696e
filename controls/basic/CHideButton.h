// The hide button ("hidebtn"): a label ("text") that is always shown, followed 10 pixels further
// right by the title, which shows only while the pointer is over the control and reacts like a
// link over its measured text.
#pragma once
#include "controls/basic/CTextCellButton.h"

class CHideButton : public CTextCellButton {
public:
    CHideButton(HWND hWnd, COrvObject* pParent);
    CHideButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString label, CString title,
                Gdiplus::Color labelColor, Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pushed,
                Gdiplus::Color disabled, BOOL bVisible = TRUE, BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"hidebtn"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    int GetShownCell() const override;

    CString GetLabel() const { return m_strTip; }
    Gdiplus::Color GetLabelColor() const { return m_clrTip; }
    BOOL IsPointerInside() const { return m_bPointerInside; }
    // Where the title was last drawn, in window client coordinates; empty before the first render.
    CRect GetTitleRect() const { return m_rcTitle; }

protected:
    void RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                    int height) override;

    Gdiplus::Color m_clrTip;
    CRect m_rcTitle;
    CString m_strTip;
    BOOL m_bPointerInside = FALSE;
};
