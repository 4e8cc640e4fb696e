// The native window control with real child windows in a real dialog: a list box kept at the
// control's rectangle, shown and hidden with it and destroyed with it; window objects owned or
// deleting themselves; Return and Escape passed to the hosted window that has the focus.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "platform/AfxWin.h"
#include "core/system/OrvSystem.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/COrvPanel.h"
#include "windows/CDlgBase.h"
#include "windows/COrvNativeWnd.h"
#include "windows/CWindowWnd.h"
#include <memory>
#include <string>
#include <vector>

using namespace testpump;

namespace {

const wchar_t kNativeXml[] =
    L"<dlg title='Native' width='320' height='240' resize='1'>"
    L" <body>"
    L"  <nativewnd name='first' pos='10,10,150,100'/>"
    L"  <nativewnd name='list' pos='20,110,-20,-20'/>"
    L" </body>"
    L"</dlg>";

// Rectangles compared as text, so a failure shows them.
std::string Text(const CRect& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// The rectangle of a child window in its parent's client coordinates.
CRect ChildRect(HWND child) {
    CRect rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

HWND MakeListBox(HWND parent) {
    HWND list =
        ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
                          0, 50, 50, parent, nullptr, nullptr, nullptr);
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
    return list;
}

// A child window that records the characters it is sent and answers them with `answer`.
class CharWnd : public CWindowWnd {
public:
    LPCTSTR GetWindowClassName() const override { return L"OrvTestCharWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_CHAR) {
            chars.push_back(static_cast<UINT>(wParam));
            lastCharParam = lParam;
            return answer;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    std::vector<UINT> chars;
    LPARAM lastCharParam = 0;
    LRESULT answer = 1;
};

// A window object that counts its deletions and may delete itself when its window ends.
class CountedWnd : public CWnd {
public:
    CountedWnd(int* deletions, bool selfDeleting) : deletions_(deletions), selfDeleting_(selfDeleting) {}
    ~CountedWnd() override { ++*deletions_; }
    void PostNcDestroy() override {
        if (selfDeleting_) delete this;
    }

private:
    int* deletions_;
    bool selfDeleting_;
};

class COrvNativeWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override {
        delete dlg;
        dlg = nullptr;
        OrvSystem::Release();
        Pump(10);
    }
    void Open() {
        dlg = new CDlgBase(102, nullptr);
        dlg->SetXmlContent(kNativeXml);
        ASSERT_TRUE(dlg->Create(102u, nullptr));
        dlg->ShowWindow(SW_SHOW);
        Pump(60);
        first = dynamic_cast<COrvNativeWnd*>(dlg->GetControl(CString(L"first")));
        list = dynamic_cast<COrvNativeWnd*>(dlg->GetControl(CString(L"list")));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(list, nullptr);
    }
    CDlgBase* dlg = nullptr;
    // Outlive the dialog, which destroys the windows they are bound to.
    CharWnd charA, charB;
    COrvNativeWnd* first = nullptr;
    COrvNativeWnd* list = nullptr;
};

}  // namespace

TEST_F(COrvNativeWndTest, ListBoxFollowsTheControlsRectangle) {
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND box = MakeListBox(dlg->GetSafeHwnd());
    ASSERT_TRUE(list->AttachNativeWnd(box));
    EXPECT_EQ(list->GetControlWnd(), box);
    EXPECT_EQ(Text(list->GetRect()), Text(CRect(20, 110, 300, 220)));
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(20, 110, 300, 220))) << "placed at the control's \"pos\" on attach";

    const CRect moves[] = {CRect(5, 5, 105, 65), CRect(40, 50, 41, 51), CRect(0, 0, 320, 240)};
    for (const CRect& rc : moves) {
        list->SetRect(rc);
        EXPECT_EQ(Text(ChildRect(box)), Text(rc));
    }

    // The dialog resized: the control's "pos" is applied again and the window goes with it.
    ::SetWindowPos(dlg->GetSafeHwnd(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(30);
    EXPECT_EQ(Text(list->GetRect()), Text(CRect(20, 110, 380, 280)));
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(20, 110, 380, 280)));
}

TEST_F(COrvNativeWndTest, ShownAndHiddenWithTheControl) {
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND box = MakeListBox(dlg->GetSafeHwnd());
    ASSERT_TRUE(list->AttachNativeWnd(box));
    EXPECT_TRUE(::IsWindowVisible(box));
    list->SetControlVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(box));
    list->SetControlVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(box));
    list->SetControlWndVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(box));
    list->SetControlWndVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(box));

    // A window attached to a hidden control stays hidden until the control shows.
    first->SetControlVisible(FALSE);
    HWND other = MakeListBox(dlg->GetSafeHwnd());
    ASSERT_TRUE(first->AttachNativeWnd(other));
    EXPECT_FALSE(::IsWindowVisible(other));
    first->SetControlVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(other));
}

TEST_F(COrvNativeWndTest, DestroyedWithTheControlAndOnASecondAttach) {
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND host = dlg->GetSafeHwnd();
    auto control = std::make_unique<COrvNativeWnd>(host, nullptr);
    HWND a = MakeListBox(host);
    HWND b = MakeListBox(host);
    ASSERT_TRUE(control->AttachNativeWnd(a));
    EXPECT_TRUE(control->AttachNativeWnd(a)) << "the window held already stays";
    EXPECT_TRUE(::IsWindow(a));
    ASSERT_TRUE(control->AttachNativeWnd(b));
    EXPECT_FALSE(::IsWindow(a)) << "a second attach destroys the first window";
    control.reset();
    EXPECT_FALSE(::IsWindow(b)) << "the window goes with the control";

    // A handle that is no window: FALSE, the window held before is destroyed all the same and
    // the dead handle is kept, every use of it checked.
    HWND c = MakeListBox(host);
    ASSERT_TRUE(list->AttachNativeWnd(c));
    HWND dead = MakeListBox(host);
    ::DestroyWindow(dead);
    EXPECT_FALSE(list->AttachNativeWnd(dead));
    EXPECT_FALSE(::IsWindow(c));
    EXPECT_EQ(list->GetControlWnd(), dead);
    list->SetRect(CRect(1, 1, 20, 20));
    list->SetControlVisible(FALSE);
    EXPECT_FALSE(list->OnKeyDown(VK_RETURN, 1, 0));
    EXPECT_FALSE(list->AttachNativeWnd(nullptr));
    EXPECT_FALSE(list->AttachNativeCWnd(nullptr));
}

TEST_F(COrvNativeWndTest, SelfDeletingWindowObjectIsNotDeletedAgain) {
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* what;
        bool selfDeleting;
        bool windowGoesFirst;  // the window is destroyed before the control is deleted
    };
    const Case cases[] = {
        {"kept object, control deleted", false, false},
        {"kept object, window gone first", false, true},
        {"self-deleting object, control deleted", true, false},
        {"self-deleting object, window gone first", true, true},
    };
    for (const Case& c : cases) {
        int deletions = 0;
        auto* wnd = new CountedWnd(&deletions, c.selfDeleting);
        ASSERT_TRUE(wnd->CreateEx(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, dlg->GetSafeHwnd(), nullptr))
            << c.what;
        HWND h = wnd->GetSafeHwnd();
        auto* control = new COrvNativeWnd(dlg->GetSafeHwnd(), nullptr);
        ASSERT_TRUE(control->AttachNativeCWnd(wnd)) << c.what;
        EXPECT_EQ(control->GetOwnedWnd(), wnd);
        if (c.windowGoesFirst) ::DestroyWindow(h);
        delete control;
        EXPECT_FALSE(::IsWindow(h)) << c.what;
        EXPECT_EQ(deletions, 1) << c.what;
    }

    // A second attach deletes the first owned object once, and the new one is owned instead.
    int deletions = 0;
    auto* one = new CountedWnd(&deletions, true);
    auto* two = new CountedWnd(&deletions, false);
    ASSERT_TRUE(one->CreateEx(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 40, 40, dlg->GetSafeHwnd(), nullptr));
    ASSERT_TRUE(two->CreateEx(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 40, 40, dlg->GetSafeHwnd(), nullptr));
    ASSERT_TRUE(list->AttachNativeCWnd(one));
    ASSERT_TRUE(list->AttachNativeCWnd(two));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(list->GetOwnedWnd(), two);
    list->DestroyNativeWnd();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(list->GetOwnedWnd(), nullptr);
}

TEST_F(COrvNativeWndTest, ReturnAndEscapeGoOnlyToTheFocusedHostedWindow) {
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND host = dlg->GetSafeHwnd();
    CharWnd& a = charA;
    CharWnd& b = charB;
    ASSERT_NE(a.Create(host, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 10, 10), nullptr);
    ASSERT_NE(b.Create(host, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 10, 10), nullptr);
    ASSERT_TRUE(first->AttachNativeWnd(a.GetHWND()));
    ASSERT_TRUE(list->AttachNativeWnd(b.GetHWND()));

    // Straight through the control tree: the key reaches only the window with the focus.
    struct Case {
        UINT key;
        LRESULT answer;
        BOOL taken;
        bool passed;
    };
    const Case cases[] = {
        {VK_RETURN, 1, TRUE, true}, {VK_ESCAPE, 1, TRUE, true}, {VK_RETURN, 0, FALSE, true},
        {'A', 1, FALSE, false},     {VK_TAB, 1, FALSE, false},
    };
    ::SetFocus(b.GetHWND());
    ASSERT_EQ(::GetFocus(), b.GetHWND());
    for (const Case& c : cases) {
        a.chars.clear();
        b.chars.clear();
        b.answer = c.answer;
        EXPECT_EQ(first->OnKeyDown(c.key, 1, 0), FALSE) << c.key;
        EXPECT_EQ(list->OnKeyDown(c.key, 1, 0), c.taken) << c.key;
        EXPECT_TRUE(a.chars.empty()) << c.key << ": not the focused window";
        EXPECT_EQ(b.chars.size(), c.passed ? 1u : 0u) << c.key;
    }
    b.answer = 1;

    // Typed for real: the dialog offers the key to its controls in order; the first control's
    // window has no focus and gets nothing, the focused one gets the character once.
    ::SetForegroundWindow(host);
    ::SetFocus(b.GetHWND());
    a.chars.clear();
    b.chars.clear();
    realinput::Key(VK_RETURN, false);
    realinput::Key(VK_RETURN, true);
    PumpUntil([&] { return !b.chars.empty(); }, 2000, Route::Dialogs);
    Pump(30, Route::Dialogs);
    if (b.chars.empty() && a.chars.empty()) GTEST_SKIP() << "no keyboard input reaches windows on this display";
    EXPECT_TRUE(a.chars.empty());
    ASSERT_EQ(b.chars.size(), 1u) << "taken by the hosted window, so not translated into a second character";
    EXPECT_EQ(b.chars[0], static_cast<UINT>(VK_RETURN));
    // The character the window gets is the one the key made (repeat count 1), not one made up with
    // the dialog's modifier code as its parameter.
    EXPECT_EQ(b.lastCharParam & 0xFFFF, 1);
}

TEST_F(COrvNativeWndTest, AttributesAndClass) {
    COrvNativeWnd control(nullptr, nullptr);
    EXPECT_STREQ(control.GetClassName(), L"nativewnd");
    EXPECT_TRUE(control.IsClass(L"nativewnd"));
    EXPECT_FALSE(control.IsClass(L"button"));
    EXPECT_FALSE(control.IsClass(nullptr));
    EXPECT_EQ(control.GetBaseClassName(), nullptr);
    EXPECT_FALSE(control.GetDelayCreate());
    EXPECT_EQ(control.GetOwnedWnd(), nullptr);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        int result;
        BOOL delay;
    };
    const Case cases[] = {
        {L"delaycreate", L"true", TRUE, 1, TRUE},   {L"delaycreate", L"1", TRUE, 1, FALSE},
        {L"delaycreate", L"true", FALSE, 0, TRUE},  {L"delaycreate", L"TRUE", FALSE, 0, FALSE},
        {L"delaycreate", L"", TRUE, E_FAIL, FALSE}, {L"nosuchattribute", L"x", TRUE, E_FAIL, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(control.SetAttribute(c.name, c.value, c.loading), c.result) << CString(c.value).ToUtf8();
        EXPECT_EQ(control.GetDelayCreate(), c.delay) << CString(c.value).ToUtf8();
    }
    // The base attributes come first.
    EXPECT_EQ(control.SetAttribute(L"pos", L"1,2,30,40", TRUE), 1);
    EXPECT_EQ(control.GetRect(), CRect(1, 2, 30, 40));
    std::unique_ptr<CControlBase> made(OrvSystem::CreateControlByName(L"nativewnd", nullptr, nullptr));
    EXPECT_NE(dynamic_cast<COrvNativeWnd*>(made.get()), nullptr);
}

namespace {

const wchar_t kScrolledXml[] =
    L"<dlg title='Scrolled' width='320' height='240'>"
    L" <body>"
    L"  <div name='panel' pos='20,20,220,170'>"
    L"   <nativewnd name='inside' pos='20,100,180,200'/>"
    L"   <rect name='tall' pos='0,0,10,600' color='FF0000'/>"
    L"  </div>"
    L" </body>"
    L"</dlg>";

bool Shown(HWND wnd) { return (::GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// The part of a window its region leaves, in its own coordinates; the whole window without one.
CRect RegionBox(HWND wnd) {
    CRect box;
    if (::GetWindowRgnBox(wnd, &box) == ERROR) {
        ::GetWindowRect(wnd, &box);
        box.OffsetRect(-box.left, -box.top);
    }
    return box;
}

}  // namespace

// Regression: a native window inside a scrolled panel sat at its rectangle as stored, in the panel's
// content coordinates: it stood still while the content scrolled under it, over the panel's edge
// and beyond it. It goes where its content shows, cut to the panel's view, hidden outside it.
TEST(COrvNativeWndScrollTest, ListBoxInAScrolledPanelFollowsTheScrollAndIsCutToTheViewRegression) {
    OrvSystem::Release();
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    auto* dlg = new CDlgBase(102, nullptr);
    dlg->SetXmlContent(kScrolledXml);
    ASSERT_TRUE(dlg->Create(102u, nullptr));
    dlg->ShowWindow(SW_SHOW);
    Pump(60);
    const HWND hwnd = dlg->GetSafeHwnd();
    auto* inside = dynamic_cast<COrvNativeWnd*>(dlg->GetControl(CString(L"inside")));
    auto* panel = dynamic_cast<COrvPanel*>(dlg->GetControl(CString(L"panel")));
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(panel, nullptr);
    HWND box = MakeListBox(hwnd);
    ASSERT_TRUE(inside->AttachNativeWnd(box));
    // Content (40, 120) to (200, 220); the view (20, 20) to (212, 170), left of the vertical bar.
    EXPECT_EQ(Text(inside->GetRect()), Text(CRect(40, 120, 200, 220)));
    ASSERT_EQ(Text(panel->GetContentView()), Text(CRect(20, 20, 212, 170)));
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(40, 120, 200, 220)));
    EXPECT_EQ(Text(RegionBox(box)), Text(CRect(0, 0, 160, 50))) << "cut at the view's bottom";
    EXPECT_TRUE(Shown(box));

    // A real wheel turn towards the user over the panel: the content and the window go up alike.
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::Wheel(hwnd, POINT{100, 60}, -120, how);
    ASSERT_TRUE(PumpUntil([&] { return panel->GetOffsetY() > 0; }));
    Pump(30);
    int v = panel->GetOffsetY();
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(40, 120 - v, 200, 220 - v)));
    EXPECT_TRUE(Shown(box));

    // The bar moved far down (as a drag does): the window lies above the view and is hidden.
    panel->GetVScroll()->SetScrollCurrentPos(panel->GetVScroll()->GetScrollMaxRange());
    panel->GetVScroll()->UpdateControl(TRUE, FALSE);
    v = panel->GetOffsetY();
    ASSERT_GT(v, 200);
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(40, 120 - v, 200, 220 - v)));
    EXPECT_FALSE(Shown(box));

    // Back to the top: the window shows at its place again, cut as at first.
    panel->GetVScroll()->SetScrollCurrentPos(0);
    panel->GetVScroll()->UpdateControl(TRUE, FALSE);
    EXPECT_EQ(Text(ChildRect(box)), Text(CRect(40, 120, 200, 220)));
    EXPECT_EQ(Text(RegionBox(box)), Text(CRect(0, 0, 160, 50)));
    EXPECT_TRUE(Shown(box));
    // The panel hidden: so is the window; shown again, it comes back.
    panel->SetControlVisible(FALSE);
    EXPECT_FALSE(Shown(box));
    panel->SetControlVisible(TRUE);
    EXPECT_TRUE(Shown(box));

    delete dlg;
    Pump(10);
    OrvSystem::Release();
}
