// What the check box and the radio button share: the check, the six looks rendered side by side
// (unchecked, unchecked under the pointer, checked, unchecked disabled, checked under the pointer,
// checked disabled), pointer, press, Space and "shortcut" handling. The kinds decide what a click
// and a key do to the check.
#pragma once
#include "core/model/CControlBaseFont.h"

class CCheckBoxBase : public CControlBaseFont {
    friend class CCheckBoxBaseTestApi;

public:
    enum {
        CELL_UNCHECKED = 0,
        CELL_UNCHECKED_HOVER = 1,
        CELL_CHECKED = 2,
        CELL_UNCHECKED_DISABLED = 3,
        CELL_CHECKED_HOVER = 4,
        CELL_CHECKED_DISABLED = 5,
        CELL_COUNT = 6
    };

    CCheckBoxBase(HWND hWnd, COrvObject* pParent);
    CCheckBoxBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible, BOOL bDisable);

    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL bDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // TRUE while checked.
    BOOL GetCheck() const { return m_bCheck; }
    // Ignored while disabled (the current check is returned); sends no message.
    virtual BOOL SetCheck(BOOL bCheck);

    int GetImageState() const { return m_nImageState; }
    BOOL IsFocused() const { return m_bIsFocus; }
    BOOL GetShowFocus() const { return m_bShowFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }

protected:
    // A completed click inside the control.
    virtual void OnClickCheck() = 0;
    // Space while focused, or the "shortcut".
    virtual void OnKeyCheck() = 0;
    // Stores the check and picks the plain look for it; TRUE when the check changed.
    BOOL StoreCheck(BOOL bCheck);
    int InsideState() const { return m_bCheck ? CELL_CHECKED_HOVER : CELL_UNCHECKED_HOVER; }
    int OutsideState() const { return m_bCheck ? CELL_CHECKED : CELL_UNCHECKED; }
    int DisabledState() const { return m_bCheck ? CELL_CHECKED_DISABLED : CELL_UNCHECKED_DISABLED; }
    // Picks a cell; repaints and answers TRUE when it is another one.
    BOOL ShowState(int state);
    void RenderCells(CDC& dc, int width, int height);

    int m_nImageState = CELL_UNCHECKED;
    BOOL m_bCheck = FALSE;
    BOOL m_bPressedInside = FALSE;
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    Gdiplus::Color m_clrText = Gdiplus::Color(254, 0, 0, 0);
    BOOL m_bTooWideLogged = FALSE;
};
