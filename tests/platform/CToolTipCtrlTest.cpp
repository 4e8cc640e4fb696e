/*
 * Takes a tooltip control through its life on an owner window that is not shown: calls before
 * creation, adding a tool, reading and changing its text by owner and id, relaying a mouse
 * message, and removal.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"

TEST(CToolTipCtrl, ToolsAreAddedFoundAndRemovedById) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    EXPECT_EQ(tip.GetToolCount(), 0);  // no window yet: harmless
    EXPECT_FALSE(tip.AddTool(&owner, L"x", nullptr, 1));
    ASSERT_TRUE(tip.Create(&owner, 0));
    EXPECT_EQ(::GetWindow(tip.m_hWnd, GW_OWNER), owner.m_hWnd);
    CRect r(10, 10, 60, 40);
    EXPECT_TRUE(tip.AddTool(&owner, L"first tip", &r, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    EXPECT_TRUE(tip.GetText(text, &owner, 1));
    EXPECT_EQ(text, L"first tip");
    tip.UpdateTipText(L"changed", &owner, 1);
    EXPECT_TRUE(tip.GetText(text, &owner, 1));
    EXPECT_EQ(text, L"changed");
    EXPECT_FALSE(tip.GetText(text, &owner, 2));
    tip.SetMaxTipWidth(120);
    // The return value is the previous width, here the 120 set just before.
    EXPECT_EQ(tip.SetMaxTipWidth(80), 120);
    tip.Activate(TRUE);
    // The point (20, 20) lies inside the tool's rectangle; the step checks only that relaying
    // completes.
    MSG msg = {owner.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), ::GetTickCount(), {20, 20}};
    tip.RelayEvent(&msg);
    tip.Activate(FALSE);
    tip.DelTool(&owner, 1);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DelTool(&owner, 1);  // removing again is harmless
    EXPECT_EQ(tip.GetToolCount(), 0);
}
