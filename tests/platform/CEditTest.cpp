/*
 * Takes one edit control through creation under a parent, text, selection, limits, styles and
 * font, and finally destruction, reading each setting back from the control. The steps build on
 * each other: the selection checks rely on the eleven characters set before them.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"

TEST(CEdit, CreateTextSelectionLimitAndFont) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CEdit edit;
    EXPECT_FALSE(edit.Create(WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 1));  // a child needs a parent
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(5, 5, 150, 30), &parent, 42));
    EXPECT_EQ(edit.GetDlgCtrlID(), 42);
    EXPECT_EQ(edit.GetParent(), &parent);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    edit.SetWindowText(L"héllo wörld");
    EXPECT_EQ(edit.GetWindowText(), L"héllo wörld");
    EXPECT_EQ(edit.GetWindowTextLength(), 11);
    // An end of -1 means the end of the text, so with 11 characters this is an empty selection
    // behind the last one.
    edit.SetSel(11, -1);
    int s = -1, e = -1;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(e, 11);
    edit.SetSel(0, 5);
    edit.ReplaceSel(L"HELLO");
    EXPECT_EQ(edit.GetWindowText(), L"HELLO wörld");
    edit.SetLimitText(20);
    EXPECT_EQ(edit.GetLimitText(), 20u);
    edit.SetPasswordChar(L'*');
    EXPECT_EQ(edit.GetPasswordChar(), L'*');
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    edit.SetFont(font);
    EXPECT_EQ(edit.GetFont(), font);
    edit.SetWindowText(nullptr);
    EXPECT_EQ(edit.GetWindowText(), L"");
    // Kept aside because DestroyWindow clears m_hWnd, and the old handle is needed to see that the
    // window is gone.
    HWND h = edit.m_hWnd;
    EXPECT_TRUE(edit.DestroyWindow());
    EXPECT_EQ(edit.m_hWnd, (HWND) nullptr);
    EXPECT_FALSE(::IsWindow(h));
}
