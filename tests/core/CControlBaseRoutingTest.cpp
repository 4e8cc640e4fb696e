// Control routers: mouse, keys, wheel, drop and timer through a small tree; "orvmsg" reports; Tab order;
// shortcuts against the real key state.
#include <gtest/gtest.h>
#include "tests/core/CControlBaseTestApi.h"
#include "tests/core/CProbeControl.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {
typedef CControlBaseTestApi Api;
// Comparing a whole vector checks the number and order of the reports as well as their codes, so a
// missing or extra report fails too.
typedef std::vector<UINT> Codes;

// root (0,0,300,200) with a (10,10,110,110) and b (150,10,250,110), under a recording parent.
struct Tree {
    // Members are built in this order and destroyed in reverse, so top exists before root takes
    // its address and is still there while root goes away.
    CRecordingParent top{CRect(0, 0, 300, 200)};
    std::unique_ptr<CProbeControl> root{new CProbeControl(&top, CRect(0, 0, 300, 200))};
    // Passing the parent to the constructor puts the control in root's child list. Tree itself
    // does not delete a or b, and b must come after a, because the tests rely on list order.
    CProbeControl* a = new CProbeControl(root.get(), CRect(10, 10, 110, 110));
    CProbeControl* b = new CProbeControl(root.get(), CRect(150, 10, 250, 110));
};

// Sets the thread's key state so GetKeyState sees exactly these keys held; restores it after.
class HeldKeys {
public:
    // Saves the real state first, since the destructor puts it back. Each entry in keys is used as
    // an index, so it must lie in 0..255.
    explicit HeldKeys(const std::vector<int>& keys) {
        GetKeyboardState(m_saved);
        // Starting from zeros releases every key that is not listed, so a key really held while
        // the test runs cannot change the outcome. 0x80 is the "down" bit of a key's entry.
        BYTE state[256] = {};
        for (int vk : keys) state[vk] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(m_saved); }
    // The modifier code the window computes: the OR of the held modifiers' codes.
    static UINT Code() {
        // GetKeyState returns a signed SHORT whose top bit means "down", hence the tests for below
        // zero. Ctrl with Alt gives 0x11|0x12 = 0x13, a code of its own, but the bit of 0x10 is
        // already in both of the others, so adding Shift to either leaves the code unchanged.
        UINT code = 0;
        if (GetKeyState(VK_CONTROL) < 0) code |= 0x11;
        if (GetKeyState(VK_SHIFT) < 0) code |= 0x10;
        if (GetKeyState(VK_MENU) < 0) code |= 0x12;
        return code;
    }

private:
    BYTE m_saved[256];
};
}  // namespace

TEST(CControlBaseRoutingTest, MoveMakesTheChildUnderThePointerCurrent) {
    Tree t;
    EXPECT_TRUE(t.root->OnMouseMove(0, CPoint(20, 20)));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.a);
    EXPECT_EQ(t.a->Count("move"), 1);
    EXPECT_EQ(t.b->Count("move"), 1);  // every child sees the move so it can leave its hover state

    // The current child still under the pointer takes the move alone.
    EXPECT_TRUE(t.root->OnMouseMove(0, CPoint(30, 30)));
    EXPECT_EQ(t.a->Count("move"), 2);
    EXPECT_EQ(t.b->Count("move"), 1);
    // Still 1 after two moves: the root's own hook ran for the first move, and the second was
    // settled by a before reaching it.
    EXPECT_EQ(t.root->Count("move"), 1);

    // (160,20) is outside a (10..110) and inside b (150..250), so the shortcut to the current
    // child no longer applies and the children are searched again.
    EXPECT_TRUE(t.root->OnMouseMove(0, CPoint(160, 20)));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.b);
    EXPECT_EQ(t.a->Count("move"), 3);  // a saw the pointer leave

    // Nothing under the pointer: the previous hover still counts as a change, then nothing does.
    EXPECT_TRUE(t.root->OnMouseMove(0, CPoint(280, 150)));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), nullptr);
    // x = 350 is beyond the root's width of 300 and there is no current child left to leave, so
    // nothing changes and the result is FALSE.
    EXPECT_FALSE(t.root->OnMouseMove(0, CPoint(350, 150)));
}

TEST(CControlBaseRoutingTest, OverlappingChildrenTheLaterOneWins) {
    Tree t;
    // (60,60) lies both in a (10..110) and in this control (50..120), which was added last.
    CProbeControl* over = new CProbeControl(t.root.get(), CRect(50, 50, 120, 120));
    t.root->OnMouseMove(0, CPoint(60, 60));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), over);
    // Without this the press could simply follow the current child set by the move. Clearing it
    // makes the press find its own target among the overlapping children.
    Api::SetCurrentChild(t.root.get(), nullptr);
    EXPECT_TRUE(t.root->OnLButtonDown(0, CPoint(60, 60)));
    EXPECT_EQ(over->Count("ldown"), 1);
    EXPECT_EQ(t.a->Count("ldown"), 0);
}

TEST(CControlBaseRoutingTest, MouseMoveAndLeaveAreReportedOncePerLeave) {
    Tree t;
    t.a->EnableEvent(L"mousemove");
    const CPoint path[] = {{20, 20}, {30, 30}, {200, 150}, {210, 150}, {25, 25}, {200, 150}};
    // Two points inside a give two moves, (200,150) gives the leave, (210,150) is still outside
    // and gives nothing, (25,25) gives a move and the last point a second leave: six points, five
    // reports.
    for (const CPoint& p : path) t.root->OnMouseMove(7, p);
    EXPECT_EQ(t.root->Codes(),
              (Codes{MSG_MOUSE_MOVE, MSG_MOUSE_MOVE, MSG_MOUSE_LEAVE, MSG_MOUSE_MOVE, MSG_MOUSE_LEAVE}));
    EXPECT_EQ(t.root->messages[0].id, t.a->GetID());
    // The flags passed to OnMouseMove arrive unchanged as the report's wParam.
    EXPECT_EQ(t.root->messages[0].wParam, 7u);
    EXPECT_EQ(t.root->messages[0].point, CPoint(20, 20));
    // A leave carries the point the pointer went to, which is outside the control, not the last
    // point inside it.
    EXPECT_EQ(t.root->messages[2].point, CPoint(200, 150));
    EXPECT_TRUE(Api::MouseOutside(t.a));
}

TEST(CControlBaseRoutingTest, PressInsideCapturesMovesUntilRelease) {
    Tree t;
    t.a->EnableEvent(L"mouseldown");
    t.a->EnableEvent(L"mouselup");
    // The move makes a the current child before the press, as it would be with a real pointer.
    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_TRUE(t.root->OnLButtonDown(MK_LBUTTON, CPoint(20, 20)));
    EXPECT_TRUE(Api::PressedInside(t.root.get()));
    EXPECT_TRUE(Api::PressedInside(t.a));
    // b has already seen the first move, so the check below compares with this count instead of
    // with zero.
    const int bMoves = t.b->Count("move");

    // Held press, pointer over b: a keeps the moves, b sees none.
    t.root->OnMouseMove(MK_LBUTTON, CPoint(160, 20));
    EXPECT_EQ(t.b->Count("move"), bMoves);
    EXPECT_EQ(t.a->calls.back().hook, "move");
    EXPECT_EQ(t.a->calls.back().point, CPoint(160, 20));
    // The current child stays fixed while the button is held, which is how the release over b
    // still ends up at a.
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.a);

    EXPECT_TRUE(t.root->OnLButtonUp(0, CPoint(160, 20)));
    EXPECT_EQ(t.a->Count("lup"), 1);
    EXPECT_EQ(t.b->Count("lup"), 0);
    EXPECT_FALSE(Api::PressedInside(t.root.get()));
    // The down report needs the point inside; the up report is sent wherever the release is.
    EXPECT_EQ(t.root->Codes(), (Codes{MSG_MOUSE_LDOWN, MSG_MOUSE_LUP}));
    EXPECT_EQ(t.root->messages[0].point, CPoint(20, 20));
    EXPECT_EQ(t.root->messages[1].point, CPoint(160, 20));
    EXPECT_EQ(t.root->Count("ldown"), 0);  // the parent neither handles nor reports a child's press

    // With the press over, the same point that a was keeping is looked up afresh and goes to b.
    t.root->OnMouseMove(0, CPoint(160, 20));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.b);
}

TEST(CControlBaseRoutingTest, PressOnNoChildGoesToTheControlAndMakesItTheDialogsFocus) {
    // A real dialog replaces the recording parent, because the dialog is what remembers the focus
    // control. It is declared before root so that it outlives it.
    CDlgBase dlg;
    CProbeControl root(&dlg, CRect(0, 0, 300, 200));
    CProbeControl* a = new CProbeControl(&root, CRect(10, 10, 110, 110));
    EXPECT_TRUE(root.OnLButtonDown(0, CPoint(200, 150)));
    EXPECT_EQ(root.Count("ldown"), 1);
    EXPECT_EQ(dlg.GetFocusControl(), &root);
    EXPECT_TRUE(root.IsFocusControl());
    EXPECT_FALSE(a->IsFocusControl());

    // A press on the child moves the dialog's focus straight from root to a, with no release
    // needed in between.
    EXPECT_TRUE(root.OnLButtonDown(0, CPoint(20, 20)));
    EXPECT_EQ(dlg.GetFocusControl(), a);
}

TEST(CControlBaseRoutingTest, HiddenDisabledAndUnresponsiveControlsAreSkipped) {
    Tree t;
    t.b->SetVisible(FALSE);
    t.root->OnMouseMove(0, CPoint(160, 20));
    EXPECT_EQ(t.b->Count("move"), 0);
    EXPECT_EQ(Api::CurrentChild(t.root.get()), nullptr);
    t.root->OnLButtonDown(0, CPoint(160, 20));
    EXPECT_EQ(t.b->Count("ldown"), 0);
    EXPECT_EQ(t.root->Count("ldown"), 1);
    // Ends the press, so that the next step starts from a tree without a held button.
    t.root->OnLButtonUp(0, CPoint(160, 20));

    // A disabled child may hover, but never takes the press; the parent does.
    t.a->SetDisable(TRUE);
    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.a);
    t.root->OnLButtonDown(0, CPoint(20, 20));
    EXPECT_EQ(t.a->Count("ldown"), 0);
    EXPECT_EQ(t.root->Count("ldown"), 2);
    t.root->OnLButtonUp(0, CPoint(20, 20));
    // Enables a again, so that only "response" can explain the refusals that follow.
    t.a->SetDisable(FALSE);

    // "response" 0 shuts the whole subtree off.
    t.root->SetAttribute(L"response", L"0", TRUE);
    EXPECT_FALSE(t.root->OnMouseMove(0, CPoint(20, 20)));
    EXPECT_FALSE(t.root->OnLButtonDown(0, CPoint(20, 20)));
    EXPECT_FALSE(t.root->OnKeyDown('A', 1, 0));
    EXPECT_FALSE(t.root->OnScroll(TRUE, 1, CPoint(20, 20)));
    EXPECT_EQ(t.a->Count("ldown"), 0);

    // A child without "response" never becomes current.
    t.root->SetAttribute(L"response", L"1", TRUE);
    t.a->SetAttribute(L"response", L"0", TRUE);
    // a became current while it was hovered earlier. Clearing that makes the check below show that
    // this move does not choose it, rather than find an old value.
    Api::SetCurrentChild(t.root.get(), nullptr);
    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_EQ(Api::CurrentChild(t.root.get()), nullptr);
    t.root->OnLButtonDown(0, CPoint(20, 20));
    EXPECT_EQ(t.a->Count("ldown"), 0);
}

TEST(CControlBaseRoutingTest, DoubleClicks) {
    Tree t;
    t.a->EnableEvent(L"mouseldblclk");
    t.b->EnableEvent(L"mouseldblclk");
    t.a->EnableEvent(L"mouserdblclk");
    // Only a is switched to take double clicks. b has the report enabled but not this flag, and
    // the second half of the test depends on that difference.
    Api::SetDblClk(t.a, TRUE);

    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_TRUE(t.root->OnLButtonDblClk(3, CPoint(20, 20)));
    EXPECT_EQ(t.a->Count("ldbl"), 1);
    EXPECT_TRUE(t.root->OnRButtonDblClk(4, CPoint(21, 21)));
    EXPECT_EQ(t.a->Count("rdbl"), 1);
    ASSERT_EQ(t.root->Codes(), (Codes{MSG_BUTTON_DBLCLK, MSG_MOUSE_RDBLCLK}));
    EXPECT_EQ(t.root->messages[0].wParam, 3u);
    EXPECT_EQ(t.root->messages[0].point, CPoint(20, 20));

    // b does not take double clicks: the second click is a press, with no double-click report.
    t.root->OnMouseMove(0, CPoint(160, 20));
    EXPECT_TRUE(t.root->OnLButtonDblClk(0, CPoint(160, 20)));
    EXPECT_EQ(t.b->Count("ldown"), 1);
    EXPECT_EQ(t.b->Count("ldbl"), 0);
    // The count is still the two reports from a: enabling "mouseldblclk" on b is not enough to get
    // a report when the click is handled as a press.
    EXPECT_EQ(t.root->messages.size(), 2u);
    // No release was sent, yet the press that came from a double click must not leave the root in
    // its pressed state, or later moves would be held by b.
    EXPECT_FALSE(Api::PressedInside(t.root.get()));
}

TEST(CControlBaseRoutingTest, RightButtonReports) {
    Tree t;
    t.a->EnableEvent(L"mouserdown");
    t.a->EnableEvent(L"mouserup");
    // Right-button events follow the same path as left ones: the move picks the child, then the
    // child's hook runs and its report goes to the parent with the button flags as wParam.
    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_TRUE(t.root->OnRButtonDown(MK_RBUTTON, CPoint(20, 20)));
    EXPECT_TRUE(t.root->OnRButtonUp(0, CPoint(20, 20)));
    EXPECT_EQ(t.root->Codes(), (Codes{MSG_MOUSE_RDOWN, MSG_MOUSE_RUP}));
    EXPECT_EQ(t.root->messages[0].wParam, static_cast<WPARAM>(MK_RBUTTON));
    EXPECT_EQ(t.a->Count("rdown"), 1);
    EXPECT_EQ(t.a->Count("rup"), 1);
}

TEST(CControlBaseRoutingTest, OwnScrollBarsGetTheRawPoint) {
    CRecordingParent top(CRect(0, 0, 300, 300));
    CProbeControl panel(&top, CRect(0, 0, 300, 300));
    // Child rectangles are in content coordinates, so the panel adds this offset to the pointer
    // before it looks for ordinary children.
    panel.offset = CPoint(0, 100);  // content scrolled by 100 pixels
    CProbeControl* bar = new CProbeControl(&panel, CRect(280, 0, 300, 300));
    CProbeControl* item = new CProbeControl(&panel, CRect(0, 100, 200, 200));
    // Apart from its rectangle, this id is all that sets bar apart from item, a child of the same
    // class.
    bar->SetAttribute(L"id", L"1", TRUE);

    // With the offset added the point would be (290,150), which is still inside bar. So the hit
    // alone proves nothing, and the recorded point has to be compared as well.
    panel.OnMouseMove(0, CPoint(290, 50));
    EXPECT_EQ(Api::CurrentChild(&panel), bar);
    EXPECT_EQ(bar->calls.back().point, CPoint(290, 50));
    panel.OnLButtonDown(0, CPoint(290, 50));
    EXPECT_EQ(bar->calls.back().point, CPoint(290, 50));
    panel.OnLButtonUp(0, CPoint(290, 50));

    // The raw point (20,10) is above item, which starts at y = 100. Shifted by 100 it becomes
    // (20,110), which hits, and item receives the shifted point.
    panel.OnMouseMove(0, CPoint(20, 10));
    EXPECT_EQ(Api::CurrentChild(&panel), item);
    EXPECT_EQ(item->calls.back().point, CPoint(20, 110));
}

TEST(CControlBaseRoutingTest, DraggingMovesTheControlInsideItsParent) {
    CRecordingParent top(CRect(0, 0, 300, 300));
    CProbeControl c(&top, CRect(10, 10, 60, 60));
    c.SetAttribute(L"drag", L"1", TRUE);
    c.OnLButtonDown(0, CPoint(20, 20));
    // From the press at (20,20) to (50,40) the pointer travels 30 right and 20 down, and the
    // rectangle (10,10,60,60) shifts by the same amounts to (40,30,90,80).
    c.OnMouseMove(MK_LBUTTON, CPoint(50, 40));
    EXPECT_EQ(c.GetRect(), CRect(40, 30, 90, 80));
    c.OnMouseMove(MK_LBUTTON, CPoint(400, 40));  // outside the parent: it stays
    EXPECT_EQ(c.GetRect(), CRect(40, 30, 90, 80));
    c.OnLButtonUp(0, CPoint(400, 40));
    // This point is inside both the control and its parent, so the ended drag is the only reason
    // the rectangle stays where it is.
    c.OnMouseMove(0, CPoint(60, 60));
    EXPECT_EQ(c.GetRect(), CRect(40, 30, 90, 80));
    // Moving the control must ask the parent for a repaint. The assertion guards back(), which may
    // not be called on an empty vector.
    ASSERT_FALSE(top.updates.empty());
    EXPECT_TRUE(top.updates.back().bUpdate);
}

TEST(CControlBaseRoutingTest, MoveShowsTheTooltipOnce) {
    CDlgBase dlg;
    CProbeControl c(&dlg, CRect(0, 0, 50, 50));
    CProbeControl d(&dlg, CRect(50, 0, 100, 50));
    c.SetAttribute(L"tip", L"hello", TRUE);
    d.SetAttribute(L"tip", L"world", TRUE);
    c.OnMouseMove(0, CPoint(10, 10));
    EXPECT_EQ(dlg.GetTooltipCtrlID(), c.GetID());
    EXPECT_EQ(dlg.GetTooltipText(), CString(L"hello"));
    d.OnMouseMove(0, CPoint(60, 10));
    EXPECT_EQ(dlg.GetTooltipText(), CString(L"world"));
    // Changes only the remembered id and leaves the text at "world". If the next move set the tip
    // again the text would turn into "hello", so the unchanged text shows that it was skipped.
    dlg.SetTooltipCtrlID(c.GetID());
    c.OnMouseMove(0, CPoint(11, 11));  // this control's tip counts as showing: not set again
    EXPECT_EQ(dlg.GetTooltipText(), CString(L"world"));
    // (10,10) lies in c, not in d, so the id set above has to survive the call.
    d.OnMouseMove(0, CPoint(10, 10));  // outside d: no tip
    EXPECT_EQ(dlg.GetTooltipCtrlID(), c.GetID());
}

TEST(CControlBaseRoutingTest, KeysGoToTheCurrentChildFirstThenInListOrder) {
    Tree t;
    t.root->EnableEvent(L"keydown");
    t.root->EnableEvent(L"keyup");
    t.b->takesKey = TRUE;
    Api::SetCurrentChild(t.root.get(), t.b);
    EXPECT_TRUE(t.root->OnKeyDown('A', 1, 0x11));
    EXPECT_EQ(t.a->Count("keydown"), 0);
    EXPECT_EQ(t.root->Count("keydown"), 0);
    EXPECT_TRUE(t.top.messages.empty());  // the current child took it: the root reports nothing

    // No current child: the root itself, then a, then b; the root reports in either case.
    Api::SetCurrentChild(t.root.get(), nullptr);
    // b is last to be asked and the only one that accepts, so TRUE here means that the refusals of
    // the root and a did not stop the search.
    EXPECT_TRUE(t.root->OnKeyUp('B', 1, 0x10));
    EXPECT_EQ(t.root->Count("keyup"), 1);
    EXPECT_EQ(t.a->Count("keyup"), 1);
    EXPECT_EQ(t.b->Count("keyup"), 1);
    t.b->takesKey = FALSE;
    EXPECT_FALSE(t.root->OnKeyDown('C', 1, 0));
    // The first key-down was taken by the current child and gave no report. The key-up for B and
    // the key-down for C gave one each, the second although nobody took the key. The key travels
    // in wParam and the modifier code in lParam.
    ASSERT_EQ(t.top.messages.size(), 2u);
    EXPECT_EQ(t.top.messages[0].msg, static_cast<UINT>(MSG_KEY_UP));
    EXPECT_EQ(t.top.messages[0].wParam, static_cast<WPARAM>('B'));
    EXPECT_EQ(t.top.messages[0].lParam, 0x10);
    EXPECT_EQ(t.top.messages[1].msg, static_cast<UINT>(MSG_KEY_DOWN));
}

TEST(CControlBaseRoutingTest, ShortcutMatchesOnlyItsOwnModifierByTheHeldKeys) {
    struct Case {
        LPCWSTR shortcut;
        std::vector<int> held;
        UINT key;
        bool fires;
    };
    // Each row holds the shortcut, the keys held, the key pressed and whether it fires. The held
    // modifiers must match the shortcut's exactly: with Ctrl and Alt the code is 0x13 and not
    // 0x11, and a shortcut without a modifier refuses a held Shift.
    const Case cases[] = {
        {L"ctrl+s", {VK_CONTROL}, 'S', true},
        {L"ctrl+s", {VK_CONTROL, VK_SHIFT}, 'S', false},  // code 0x11|0x10 == 0x11: the held Shift decides
        {L"ctrl+s", {VK_CONTROL, VK_MENU}, 'S', false},
        {L"ctrl+s", {}, 'S', false},
        {L"ctrl+s", {VK_CONTROL}, 'A', false},
        {L"alt+x", {VK_MENU}, 'X', true},
        {L"alt+x", {VK_MENU, VK_SHIFT}, 'X', false},  // 0x12|0x10 == 0x12
        {L"shift+tab", {VK_SHIFT}, VK_TAB, true},
        {L"f5", {}, VK_F5, true},
        {L"f5", {VK_SHIFT}, VK_F5, false},
    };
    for (const Case& c : cases) {
        // A new tree for each row starts with an empty report list, so reports from one row cannot
        // count in the next.
        Tree t;
        t.b->SetAttribute(L"shortcut", c.shortcut, TRUE);
        // Must come before the key-down, because both Code() and the shortcut check depend on the
        // key state set here. The old state returns at the end of each pass.
        HeldKeys keys(c.held);
        EXPECT_EQ(t.root->OnKeyDown(c.key, 1, HeldKeys::Code()) != FALSE, c.fires) << CString(c.shortcut).ToUtf8();
        // A shortcut acts as a full click on its control, so a match gives a button-down report
        // followed by a button-up report.
        EXPECT_EQ(t.root->Codes(), c.fires ? (Codes{MSG_BUTTON_DOWN, MSG_BUTTON_UP}) : Codes{})
            << CString(c.shortcut).ToUtf8();
        // A row that does not fire leaves the list empty, and messages[0] would then read past its
        // end.
        if (c.fires) {
            EXPECT_EQ(t.root->messages[0].id, t.b->GetID());
        }
    }
}

TEST(CControlBaseRoutingTest, DisabledControlsShortcutDoesNotFire) {
    Tree t;
    t.a->SetAttribute(L"shortcut", L"ctrl+s", TRUE);
    t.a->SetDisable(TRUE);
    HeldKeys keys({VK_CONTROL});
    // Key, code and held keys all match the shortcut, so the disabled state is the only thing that
    // can stop it.
    EXPECT_FALSE(t.root->OnKeyDown('S', 1, 0x11));
    EXPECT_TRUE(t.root->messages.empty());
}

TEST(CControlBaseRoutingTest, WheelGoesToTheChildUnderThePointerThatTakesIt) {
    Tree t;
    t.b->takesScroll = TRUE;
    EXPECT_TRUE(t.root->OnScroll(TRUE, 1, CPoint(160, 20)));
    EXPECT_EQ(t.b->Count("scroll"), 1);
    EXPECT_EQ(t.a->Count("scroll"), 0);
    EXPECT_FALSE(t.root->OnScroll(TRUE, 1, CPoint(20, 20)));  // a is asked and declines
    EXPECT_EQ(t.a->Count("scroll"), 1);
    EXPECT_FALSE(t.root->OnScroll(TRUE, 1, CPoint(500, 20)));  // outside the root
    // The root's own hook ran for the first two calls, where it declined before its children were
    // asked. The third point is outside the root and did not get as far as the hook.
    EXPECT_EQ(t.root->Count("scroll"), 2);

    t.root->takesScroll = TRUE;
    EXPECT_TRUE(t.root->OnScroll(FALSE, 0, CPoint(160, 20)));  // the root takes it before its children
    // Unchanged from the first call, although the pointer is over b: once the root accepts, its
    // children are not asked.
    EXPECT_EQ(t.b->Count("scroll"), 1);
    Api::SetCurrentChild(t.root.get(), t.b);
    EXPECT_TRUE(t.root->OnScroll(FALSE, 0, CPoint(160, 20)));  // the current child comes first
    EXPECT_EQ(t.b->Count("scroll"), 2);
}

TEST(CControlBaseRoutingTest, DroppedFileIsReportedByAControlWithDropfile) {
    Tree t;
    t.a->SetAttribute(L"dropfile", L"1", TRUE);
    EXPECT_FALSE(t.root->OnControlDropFile(CPoint(160, 20), L"c:\\b.txt"));  // b has no "dropfile"
    // The hover makes a the current child before the drop, as happens when the pointer arrives
    // over it.
    t.root->OnMouseMove(0, CPoint(20, 20));
    EXPECT_TRUE(t.root->OnControlDropFile(CPoint(20, 20), L"c:\\a.txt"));
    ASSERT_EQ(t.root->Codes(), (Codes{MSG_DROP_FILE}));
    EXPECT_EQ(t.root->messages[0].text, CString(L"c:\\a.txt"));
    EXPECT_EQ(t.root->messages[0].point, CPoint(20, 20));
    // The same drop that a has just accepted must fail as soon as a is hidden.
    t.a->SetVisible(FALSE);
    EXPECT_FALSE(t.root->OnControlDropFile(CPoint(20, 20), L"c:\\a.txt"));
}

TEST(CControlBaseRoutingTest, TimerReachesHiddenControls) {
    Tree t;
    t.root->SetVisible(FALSE);
    // No control wants a tick yet, so the result is FALSE, but all three hooks still run. The
    // result is TRUE once one of them accepts.
    EXPECT_FALSE(t.root->OnTimer());
    t.b->ticks = TRUE;
    EXPECT_TRUE(t.root->OnTimer());
    // Two calls and a count of two on every control: neither the hidden root nor a refusal keeps
    // the timer from going down the tree, unlike the mouse routers, which skip hidden controls.
    EXPECT_EQ(t.root->Count("tick"), 2);
    EXPECT_EQ(t.a->Count("tick"), 2);
    EXPECT_EQ(t.b->Count("tick"), 2);
}

TEST(CControlBaseRoutingTest, FocusChangeIsReportedAndLossReachesChildren) {
    Tree t;
    t.root->EnableEvent(L"focuschange");
    t.a->EnableEvent(L"focuschange");
    // The result is FALSE even though the gain is reported, so it does not tell whether a report
    // was sent.
    EXPECT_FALSE(t.root->SetControlFocus(TRUE));
    EXPECT_TRUE(t.root->messages.empty());  // a gaining parent does not tell its children
    t.root->SetControlFocus(FALSE);
    // Reports go to the direct parent: top holds the gain and the loss of the root, while the root
    // holds the single loss that was passed down to a.
    ASSERT_EQ(t.top.messages.size(), 2u);
    EXPECT_EQ(t.top.messages[0].msg, static_cast<UINT>(MSG_FOCUS_CHANGE));
    EXPECT_EQ(t.top.messages[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(t.top.messages[1].wParam, static_cast<WPARAM>(FALSE));
    ASSERT_EQ(t.root->Codes(), (Codes{MSG_FOCUS_CHANGE}));
    EXPECT_EQ(t.root->messages[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST(CControlBaseRoutingTest, TabOrderSkipsHiddenDisabledAndNonStops) {
    CRecordingParent top(CRect(0, 0, 100, 100));
    CProbeControl root(&top, CRect(0, 0, 100, 100));
    CProbeControl* c[6];
    // The reference to the pointer is needed so that the assignment fills the array slot and not a
    // copy.
    for (auto*& p : c) p = new CProbeControl(&root, CRect(0, 0, 10, 10));
    // c[1] is left out on purpose. With c[2] disabled and c[4] hidden below, the stops that remain
    // are 0, 3 and 5.
    for (int i : {0, 2, 3, 4, 5}) c[i]->SetAttribute(L"tabstop", L"1", TRUE);
    c[2]->SetDisable(TRUE);
    c[4]->SetVisible(FALSE);

    // No current child: the first child becomes current and the first stop is the answer.
    EXPECT_EQ(root.GetNextFocusControl(nullptr), c[0]);
    EXPECT_EQ(Api::CurrentChild(&root), c[0]);
    EXPECT_EQ(root.GetNextFocusControl(c[0]), c[3]);
    EXPECT_EQ(root.GetNextFocusControl(c[3]), c[5]);
    EXPECT_EQ(root.GetNextFocusControl(c[5]), c[0]);  // wrap-around
    EXPECT_EQ(root.GetPrevFocusControl(c[3]), c[0]);
    // The backward walk wraps as well, from the first stop to the last one.
    EXPECT_EQ(root.GetPrevFocusControl(c[0]), c[5]);
    // A focus control elsewhere with a current child: only the current child is searched.
    CProbeControl stranger(&top, CRect(0, 0, 1, 1));
    EXPECT_EQ(root.GetNextFocusControl(&stranger), nullptr);
}

TEST(CControlBaseRoutingTest, TabOrderSearchesInsideTheCurrentChild) {
    CRecordingParent top(CRect(0, 0, 100, 100));
    CProbeControl root(&top, CRect(0, 0, 100, 100));
    CProbeControl* group = new CProbeControl(&root, CRect(0, 0, 50, 50));
    CProbeControl* inner1 = new CProbeControl(group, CRect(0, 0, 10, 10));
    CProbeControl* inner2 = new CProbeControl(group, CRect(10, 0, 20, 10));
    CProbeControl* after = new CProbeControl(&root, CRect(60, 0, 70, 10));
    inner1->SetAttribute(L"tabstop", L"1", TRUE);
    inner2->SetAttribute(L"tabstop", L"1", TRUE);
    Api::SetCurrentChild(&root, group);
    EXPECT_EQ(root.GetNextFocusControl(inner1), inner2);
    EXPECT_EQ(root.GetPrevFocusControl(inner2), inner1);
    // Becomes a stop only now, so that the next search has a candidate outside group and must
    // still prefer the one inside it.
    after->SetAttribute(L"tabstop", L"1", TRUE);
    EXPECT_EQ(root.GetNextFocusControl(nullptr), inner1);  // group's own walk starts without a current child
    // Nothing inside a disabled group is a stop.
    group->SetDisable(TRUE);
    // Names group as the current child again, so that the refusals below come from its disabled
    // state and not from a missing starting point.
    Api::SetCurrentChild(&root, group);
    EXPECT_EQ(root.GetNextFocusControl(inner1), nullptr);
    EXPECT_EQ(root.GetPrevFocusControl(inner2), nullptr);
}

// A disabled control may hover itself, but the routers take nothing further: no press, release,
// double click, key, wheel or drop reaches it, and nothing at all reaches what lies inside it.
TEST(CControlBaseRoutingTest, NothingInsideADisabledControlTakesInput) {
    // "ldbl" is absent because no control here is switched to take double clicks, so the double
    // click below arrives as one more press.
    const std::vector<std::string> kInnerHooks = {"move", "ldown", "lup", "rdown", "rup", "keydown", "keyup", "scroll"};
    // The enabled pass is the control run: it proves that these very events reach inner, without
    // which the silence in the disabled pass would mean nothing.
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        Tree t;
        // (30,30) lies in inner and in a, so nothing but the state of a decides whether inner is
        // reached.
        CProbeControl* inner = new CProbeControl(t.a, CRect(20, 20, 60, 60));
        inner->SetAttribute(L"dropfile", L"1", TRUE);
        t.a->SetDisable(disabled);
        const CPoint p(30, 30);
        t.root->OnMouseMove(0, p);
        t.root->OnLButtonDown(MK_LBUTTON, p);
        t.root->OnLButtonUp(0, p);
        t.root->OnRButtonDown(MK_RBUTTON, p);
        t.root->OnRButtonUp(0, p);
        t.root->OnLButtonDblClk(MK_LBUTTON, p);
        t.root->OnKeyDown('A', 1, 0);
        t.root->OnKeyUp('A', 1, 0);
        t.root->OnScroll(TRUE, 1, p);
        t.root->OnControlDropFile(p, L"c:\\a.txt");
        for (const std::string& hook : kInnerHooks) EXPECT_EQ(inner->Count(hook.c_str()) > 0, !disabled) << hook;
        // The drop is reported by inner to its direct parent, so the report is looked for on a and
        // not on the root.
        EXPECT_EQ(t.a->Codes(), disabled ? Codes{} : Codes{MSG_DROP_FILE});
        // The disabled control saw the move and nothing else; the parent took the press and the
        // double click's second press.
        if (disabled) {
            EXPECT_TRUE(inner->calls.empty());
            ASSERT_EQ(t.a->calls.size(), 1u);
            EXPECT_EQ(t.a->calls[0].hook, "move");
            EXPECT_EQ(t.root->Count("ldown"), 2);
        }
    }
}

TEST(CControlBaseRoutingTest, RemovedChildLeavesNoPointerBehind) {
    CDlgBase dlg;
    CProbeControl root(&dlg, CRect(0, 0, 300, 200));
    CProbeControl* a = new CProbeControl(&root, CRect(10, 10, 110, 110));
    // Fills every place that can hold the child: the move sets the root's current child, the press
    // sets the dialog's focus, and the next two calls set hover and capture by hand. The
    // assertions make sure that the checks after the removal do not pass on pointers that were
    // null all along.
    root.OnMouseMove(0, CPoint(20, 20));
    root.OnLButtonDown(0, CPoint(20, 20));
    dlg.SetHoverControl(a);
    dlg.SetCaptureControl(a);
    ASSERT_EQ(dlg.GetFocusControl(), a);
    ASSERT_EQ(Api::CurrentChild(&root), a);
    EXPECT_TRUE(root.RemoveControl(a));
    EXPECT_EQ(Api::CurrentChild(&root), nullptr);
    EXPECT_EQ(dlg.GetFocusControl(), nullptr);
    EXPECT_EQ(dlg.GetHoverControl(), nullptr);
    EXPECT_EQ(dlg.GetCaptureControl(), nullptr);
    // The routers go on safely after it.
    EXPECT_TRUE(root.OnLButtonUp(0, CPoint(20, 20)));
    // The press went to a, but with a gone the release falls to the root itself.
    EXPECT_EQ(root.Count("lup"), 1);
}

namespace {
// Removes itself from its parent from inside its own move hook.
class SelfRemoving : public CProbeControl {
public:
    using CProbeControl::CProbeControl;
    // Returns a constant and touches no member after the removal, because the object may no longer
    // exist by then. The cast requires the parent to be a CControlBase, so the class fits under a
    // control but not directly under a dialog or a recording parent.
    BOOL OnControlMouseMove(UINT, CPoint) override {
        static_cast<CControlBase*>(GetParent())->RemoveControl(this);
        return TRUE;
    }
};
}  // namespace

TEST(CControlBaseRoutingTest, ChildRemovedDuringAMoveIsNotTouchedAgain) {
    Tree t;
    // No pointer is kept, since the object takes itself out of the tree. The pointer in the next
    // line is over b, yet this hook still runs, because with no current child every child is told
    // of the move.
    new SelfRemoving(t.root.get(), CRect(10, 10, 110, 110));
    EXPECT_TRUE(t.root->OnMouseMove(0, CPoint(160, 20)));
    ASSERT_EQ(t.root->GetControls().size(), 2u);
    // b is still reached exactly once although the child list shrinks while the move is being
    // passed round.
    EXPECT_EQ(t.b->Count("move"), 1);
    EXPECT_EQ(Api::CurrentChild(t.root.get()), t.b);
}

namespace {
// A window that routes each key-down to a control with the modifier code the dialog computes.
CControlBase* g_keyTarget = nullptr;
// Counts key-downs of S only, not those of the modifiers. It is a running total that the test
// resets once, so the targets given to PumpKeys add up.
int g_keyDowns = 0;

LRESULT CALLBACK KeyWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // With Alt held Windows sends WM_SYSKEYDOWN in place of WM_KEYDOWN, so both are accepted. The
    // null check leaves messages that arrive while no tree is set to the default handling.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wp == 'S' && g_keyTarget) {
        ++g_keyDowns;
        // GetKeyState follows the key messages this thread has already taken from its queue. The
        // code therefore shows the modifiers as they were when S was typed, even if their releases
        // are already waiting behind it.
        g_keyTarget->OnKeyDown('S', 1, HeldKeys::Code());
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Waits for the key-downs counted so far to reach target, then lets the key-ups through too.
void PumpKeys(int target) {
    // The wait can end without reaching the target, so the caller has to look at g_keyDowns
    // afterwards.
    testpump::PumpUntil([target] { return g_keyDowns >= target; }, 2000, testpump::Route::Direct);
    // The wait ends at the key-down of S, with the releases possibly still queued. Handling them
    // here keeps an old Shift or Ctrl out of the next sequence.
    testpump::Pump(50, testpump::Route::Direct);
}
}  // namespace

TEST(CControlBaseRoutingTest, CtrlShiftSTypedForRealDoesNotFireCtrlS) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = KeyWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvKeyRouteTest";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Typed keys go to the focused window of the foreground, so the window needs both before any
    // key is sent.
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    Tree t;
    t.a->SetAttribute(L"shortcut", L"ctrl+s", TRUE);
    g_keyTarget = t.root.get();
    g_keyDowns = 0;

    // The flag is false for a press and true for a release. The modifiers go down before S and
    // come up after it, so they are held for the whole keystroke.
    realinput::Key(VK_CONTROL, false);
    realinput::Key(VK_SHIFT, false);
    realinput::Key('S', false);
    realinput::Key('S', true);
    realinput::Key(VK_SHIFT, true);
    realinput::Key(VK_CONTROL, true);
    PumpKeys(1);
    // Without any key-down the checks below would say nothing about shortcuts, so the test is
    // skipped. The window and the global pointer are cleared first, because t is destroyed on
    // leaving.
    if (g_keyDowns == 0) {
        DestroyWindow(hwnd);
        g_keyTarget = nullptr;
        GTEST_SKIP() << "no keyboard input reaches windows on this display";
    }
    EXPECT_TRUE(t.root->messages.empty());

    realinput::Key(VK_CONTROL, false);
    realinput::Key('S', false);
    realinput::Key('S', true);
    realinput::Key(VK_CONTROL, true);
    // The target is 2 because the counter still holds the S from the first sequence.
    PumpKeys(2);
    EXPECT_EQ(g_keyDowns, 2);
    // The same shortcut fires with Ctrl alone, which shows that the silence before was due to the
    // held Shift and not to a dead route.
    EXPECT_EQ(t.root->Codes(), (Codes{MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
    // The window procedure must not keep a pointer into t, which ends with this test.
    g_keyTarget = nullptr;
    DestroyWindow(hwnd);
}

namespace {
// Removes the reporting child as soon as it reports a press, as a handler closing a tab would.
class RemovesOnPress : public CProbeControl {
public:
    using CProbeControl::CProbeControl;
    // The base call comes first so that the report is recorded before the sender is removed. The
    // sender is found by its id, and its own code is still running when it goes, which is the
    // situation the test needs.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        CProbeControl::OnMessage(uID, uMsg, wParam, lParam);
        if (uMsg == MSG_MOUSE_LDOWN || uMsg == MSG_BUTTON_DOWN) RemoveControl(GetControl(uID));
        return 0;
    }
};
}  // namespace

TEST(CControlBaseRoutingTest, ControlRemovedByItsOwnReportIsNotTouchedAgain) {
    // Calls are written to a journal outside the controls, so it can still be read after a control
    // is gone. It is declared first because root holds its address.
    std::vector<CProbeControl::Call> journal;
    CRecordingParent top(CRect(0, 0, 300, 200));
    RemovesOnPress root(&top, CRect(0, 0, 300, 200), &journal);
    CProbeControl* a = new CProbeControl(&root, CRect(10, 10, 110, 110), &journal);
    a->EnableEvent(L"mouseldown");
    root.OnMouseMove(0, CPoint(20, 20));
    // Drops the entries of the move above, so that anything found later must come from the press.
    journal.clear();
    EXPECT_TRUE(root.OnLButtonDown(0, CPoint(20, 20)));
    EXPECT_TRUE(root.GetControls().empty());
    // The root's own press hook did not run either: the press counts as handled although its
    // target has vanished.
    EXPECT_TRUE(journal.empty());  // the removed control's press hook never ran
    EXPECT_EQ(Api::CurrentChild(&root), nullptr);

    // The same for a shortcut: the press report removes it before the release report.
    CProbeControl* b = new CProbeControl(&root, CRect(10, 10, 110, 110), &journal);
    b->SetAttribute(L"shortcut", L"F2", TRUE);
    EXPECT_TRUE(root.OnKeyDown(VK_F2, 1, 0));
    EXPECT_TRUE(root.GetControls().empty());
    // The first code is left over from the press above. After it there is a button-down with no
    // button-up, because the shortcut stopped once its control was gone.
    EXPECT_EQ(root.Codes(), (Codes{MSG_MOUSE_LDOWN, MSG_BUTTON_DOWN}));
}

TEST(CControlBaseRoutingTest, RandomEventsOverAChangingTreeStaySafe) {
    CDlgBase dlg;
    CProbeControl root(&dlg, CRect(0, 0, 200, 200));
    // The seed is fixed so that a failing run can be repeated.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        // Unsigned overflow wraps, which this generator relies on. The upper bits are used, and n
        // must not be zero. From 12345 the first call gives seed 3554416254, then 54236 after the
        // shift, so next(180) returns 56.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto addUnder = [&](CControlBase* parent) {
        // Corners lie in 0..179 and sides are 10 to 69 long, so controls overlap and may stick out
        // of the 200 pixel root or of their parent.
        const int x = static_cast<int>(next(180)), y = static_cast<int>(next(180));
        auto* c = new CProbeControl(
            parent, CRect(x, y, x + 10 + static_cast<int>(next(60)), y + 10 + static_cast<int>(next(60))));
        c->SetAttribute(L"orvmsg", L"mousemove|mouseldown|mouselup|keydown|focuschange", TRUE);
        c->SetAttribute(L"tabstop", next(2) ? L"1" : L"0", TRUE);
        if (next(4) == 0) Api::SetDblClk(c, TRUE);
        return c;
    };
    for (int i = 0; i < 30; ++i) {
        // The empty check comes first and keeps next() from being called with zero. After that
        // about one control in three goes directly under the root and the others under one of its
        // children.
        CControlBase* parent = root.GetControls().empty() || next(3) == 0
                                   ? static_cast<CControlBase*>(&root)
                                   : root.GetControls()[next(static_cast<unsigned>(root.GetControls().size()))];
        addUnder(parent);
    }
    for (int step = 0; step < 3000; ++step) {
        // Gives -10..209 on both axes, so some events fall just outside the root on every side.
        const CPoint p(static_cast<int>(next(220)) - 10, static_cast<int>(next(220)) - 10);
        switch (next(12)) {
            case 0:
                root.OnLButtonDown(MK_LBUTTON, p);
                break;
            case 1:
                root.OnLButtonUp(0, p);
                break;
            case 2:
                root.OnLButtonDblClk(0, p);
                break;
            case 3:
                root.OnRButtonDown(0, p);
                break;
            case 4:
                root.OnRButtonUp(0, p);
                break;
            case 5:
                root.OnKeyDown(next(256), 1, 0);
                break;
            case 6:
                root.OnScroll(TRUE, 1, p);
                break;
            case 7:
                root.GetNextFocusControl(dlg.GetFocusControl());
                break;
            case 8: {  // remove a random control somewhere in the tree
                std::vector<CControlBase*> all;
                // Walks the tree with a stack of its own instead of recursion. The root is a
                // starting point but is not put in all, so it cannot be picked for removal.
                std::vector<CControlBase*> open{&root};
                while (!open.empty()) {
                    CControlBase* c = open.back();
                    open.pop_back();
                    for (CControlBase* child : c->GetControls()) {
                        all.push_back(child);
                        open.push_back(child);
                    }
                }
                // Small trees only grow, so there is always something left to route to. The list
                // is collected anew each time, so its pointers are not used after a removal.
                if (all.size() > 5 && next(2)) {
                    CControlBase* c = all[next(static_cast<unsigned>(all.size()))];
                    static_cast<CControlBase*>(c->GetParent())->RemoveControl(c);
                } else {
                    addUnder(all.empty() ? &root : all[next(static_cast<unsigned>(all.size()))]);
                }
                break;
            }
            case 9: {
                if (!root.GetControls().empty()) {
                    CControlBase* c = root.GetControls()[next(static_cast<unsigned>(root.GetControls().size()))];
                    // Flips visibility and disables about one time in three, so controls can
                    // change state while they are current, pressed or focused.
                    c->SetVisible(!c->GetShow());
                    c->SetDisable(next(3) == 0);
                }
                break;
            }
            default:
                // Half of the moves claim a held button, whether or not a press came before. The
                // values 10 and 11 end up here, so two steps in twelve are moves.
                root.OnMouseMove(next(2) ? MK_LBUTTON : 0, p);
                break;
        }
        // Whatever the dialog points at is still in the tree.
        for (CControlBase* c : {dlg.GetFocusControl(), dlg.GetHoverControl(), dlg.GetCaptureControl()}) {
            if (c) {
                // The root is compared directly and any other control is looked up by id. The
                // lookup must return the very same object, so another control with an equal id
                // does not pass.
                ASSERT_TRUE(c == &root || root.GetControl(c->GetID()) == c);
            }
        }
    }
}
