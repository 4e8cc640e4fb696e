// The text button ("textbtn"): the title in its normal, hover, pressed or disabled colour; the
// whole control reacts.
#pragma once
#include "controls/basic/CTextCellButton.h"

// Turns mouse events over the control's rectangle into a state, and that state into one of four
// looks rendered in advance. The handlers store the state through the base's SetState; the base's
// DrawControl calls RenderText when its cache must be filled and GetShownCell to choose the cell
// to copy.
class CTextButton : public CTextCellButton {
public:
    CTextButton(HWND hWnd, COrvObject* pParent);
    CTextButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, Gdiplus::Color normal,
                Gdiplus::Color hover, Gdiplus::Color pushed, Gdiplus::Color disabled, BOOL bVisible = TRUE,
                BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"textbtn"; }

    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    int GetShownCell() const override;

protected:
    void RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                    int height) override;
};
