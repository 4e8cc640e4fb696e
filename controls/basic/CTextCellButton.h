// What the text-only buttons share: the normal, hover, pressed and disabled colours, a state, and
// their looks rendered once side by side over what lies behind the control; one cell is copied
// per paint.
#pragma once
#include "core/model/CControlBaseFont.h"
#include <memory>

class CTextCellButton : public CControlBaseFont {
public:
    enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };
    enum { CELL_COUNT = 4 };

    CTextCellButton(HWND hWnd, COrvObject* pParent, Gdiplus::Color hover);
    CTextCellButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, Gdiplus::Color normal,
                    Gdiplus::Color hover, Gdiplus::Color pushed, Gdiplus::Color disabled, BOOL bVisible, BOOL bDisable);

    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int GetState() const { return m_nState; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }
    Gdiplus::Color GetPushColor() const { return m_clrPush; }
    Gdiplus::Color GetDisableColor() const { return m_clrDisable; }
    // The render-cache cell the next draw copies.
    virtual int GetShownCell() const = 0;

protected:
    // The kind's texts into the cells, which already hold the background. graphics draws on the
    // cache; font and format (NoWrap | MeasureTrailingSpaces) are made for the title.
    virtual void RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                            int height) = 0;
    // Stores a new state; repaints and answers TRUE when it is another one.
    BOOL SetState(int state);
    // The colour of cell j: normal, hover, pressed, disabled.
    const Gdiplus::Color& CellColor(int cell) const;
    static Gdiplus::StringAlignment FormatAlignment(UINT align);
    static Gdiplus::StringAlignment FormatLineAlignment(UINT valign);

    Gdiplus::Color m_clrText;
    Gdiplus::Color m_clrHover;
    Gdiplus::Color m_clrPush;
    Gdiplus::Color m_clrDisable;
    int m_nState = STATE_NORMAL;
    BOOL m_bTooWideLogged = FALSE;
};
