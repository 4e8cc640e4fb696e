// Edit controls in a real dialog under the display server, driven by real pointer and key input:
// a click starts editing in a native edit over the text area, typed text lands in the title when
// Tab, a click elsewhere or Return ends editing, the hint shows only while the text is empty, the
// small picture button reports its click, and no native edit outlives its control or dialog.
#include "tests/containers/EditDialogFixture.h"
#include "controls/containers/CColorEdit.h"
#include "controls/containers/COrvComboBox.h"
#include "controls/containers/COrvEdit.h"
#include "controls/containers/COrvPanel.h"
#include "controls/containers/COrvRichEdit.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/containers/EditTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgPopup.h"
#include "windows/COrvMenu.h"
#include <cstdio>
#include <string>

namespace {

// The account edit's text area is (26, 24, 217, 46); the secret edit's small button (198, 75, 218, 95).
const wchar_t kTwoEdits[] =
    L"<edit name='account' id='61' pos='20,20,220,50' tip='Account' crtip='FF0000' crtext='0000FF' crback='FFFFFF' "
    L"autohscroll='1'/>"
    L"<edit name='secret' id='62' pos='20,70,220,100' password='1' small-image='skin:edit_btn' autohscroll='1'/>"
    L"<button name='other' id='63' pos='20,200,100,230' title='Go'/>";

class EditWindowTest : public EditDialogFixture {
protected:
    void SetUp() override {
        Open(kTwoEdits);
        account = Control<COrvEdit>(L"account");
        secret = Control<COrvEdit>(L"secret");
        ASSERT_NE(account, nullptr);
        ASSERT_NE(secret, nullptr);
    }
    HWND NativeOf(COrvEdit* e) { return e->GetEditWnd() ? e->GetEditWnd()->GetSafeHwnd() : nullptr; }
    bool Editing(COrvEdit* e) {
        HWND h = NativeOf(e);
        return h && IsWindowVisible(h) && GetFocus() == h;
    }
    std::wstring NativeText(COrvEdit* e) {
        wchar_t buf[256] = {};
        GetWindowTextW(NativeOf(e), buf, 256);
        return buf;
    }
    COrvEdit* account = nullptr;
    COrvEdit* secret = nullptr;
};

TEST_F(EditWindowTest, ClickStartsEditingOverTheTextAreaAndTabPutsTheTypedTextInTheTitle) {
    EXPECT_EQ(account->GetEditWnd(), nullptr);  // nothing native before the first edit
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    CRect native;
    GetWindowRect(NativeOf(account), &native);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&native), 2);
    const CRect text = account->GetTextRect();
    EXPECT_EQ(native.left, text.left);
    EXPECT_EQ(native.right, text.right);
    EXPECT_GE(native.top, account->GetRect().top);
    EXPECT_LE(native.bottom, account->GetRect().bottom);

    Type(L"kes");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"kes"; })) << CString(NativeText(account).c_str()).ToUtf8();
    Press(VK_TAB);
    ASSERT_TRUE(Until([&] { return Editing(secret); }));
    EXPECT_FALSE(IsWindowVisible(NativeOf(account)));
    EXPECT_EQ(dialog->GetFocusControl(), secret);
    account->DestroyEditWnd();
    EXPECT_EQ(account->GetTitle(), CString(L"kes"));

    // The password edit takes keys too and shows stars once editing ends.
    Type(L"pw1");
    ASSERT_TRUE(Until([&] { return GetWindowTextLengthW(NativeOf(secret)) == 3; }));
    EXPECT_EQ(static_cast<WCHAR>(SendMessageW(NativeOf(secret), EM_GETPASSWORDCHAR, 0, 0)), L'*');
    Press(VK_TAB);
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(NativeOf(secret)); }));
    EXPECT_EQ(secret->GetTitle(), CString(L"pw1"));
    EXPECT_EQ(secret->GetShownText(), CString(L"***"));
}

TEST_F(EditWindowTest, ClickElsewhereAndReturnEndEditing) {
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    Type(L"ab");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"ab"; }));
    ClickAt(260, 160);  // the dialog's background
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(NativeOf(account)); }));
    EXPECT_EQ(dialog->GetFocusControl(), nullptr);
    EXPECT_EQ(account->GetTitle(), CString(L"ab"));

    // Editing again goes on after the text; Return ends a single-line edit.
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    Type(L"c");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"abc"; })) << CString(NativeText(account).c_str()).ToUtf8();
    const HWND native = NativeOf(account);
    Press(VK_RETURN);
    ASSERT_TRUE(Until([&] { return !IsWindow(native); }));
    EXPECT_EQ(account->GetTitle(), CString(L"abc"));
    EXPECT_EQ(GetFocus(), hwnd);  // the keys go to the dialog again
}

TEST_F(EditWindowTest, HintShowsOnlyWhileTheTextIsEmpty) {
    Settle();
    const CRect text = account->GetTextRect();
    EXPECT_GT(CountPixels(text, IsReddish), 10);  // "Account" in the hint colour
    EXPECT_EQ(CountPixels(text, IsBluish), 0);

    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    Type(L"mm");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"mm"; }));
    ClickAt(260, 160);
    ASSERT_TRUE(Until([&] { return !IsWindowVisible(NativeOf(account)); }));
    Settle();
    EXPECT_TRUE(Until([&] { return CountPixels(text, IsBluish) > 10; }));  // the text in its own colour
    EXPECT_EQ(CountPixels(text, IsReddish), 0);

    account->SetControlTitle(CString());
    Settle();
    EXPECT_TRUE(Until([&] { return CountPixels(text, IsReddish) > 10; }));
}

TEST_F(EditWindowTest, SmallPictureButtonReportsItsClick) {
    EditRecordingHandler handler;
    secret->SetHandler(&handler);
    ASSERT_TRUE(secret->IsSmallImageButton());
    const CRect button = secret->GetSmallImageRect();
    ClickAt(button.CenterPoint().x, button.CenterPoint().y);
    ASSERT_TRUE(Until([&] { return handler.Saw(MSG_CONTROL_BUTTON, 1, 2); }));
    EXPECT_TRUE(handler.Saw(MSG_CONTROL_BUTTON, 1, 1));
    EXPECT_FALSE(handler.Saw(MSG_CONTROL_BUTTON, 2, 1));
    EXPECT_TRUE(secret->IsActive());
    EXPECT_EQ(secret->GetButtonState(), COrvEdit::STATE_PRESSED);
    EXPECT_EQ(NativeOf(secret), nullptr);  // the button is not the text: nothing to edit
    Settle();
    const CRect inner(button.left + 5, button.top + 5, button.right - 5, button.bottom - 5);
    EXPECT_TRUE(Until([&] {
        return CountPixels(inner, [](COLORREF c) { return c == EditTestSkin::kButtonCells[2]; }) ==
               inner.Width() * inner.Height();
    }));
    // A press on the text area reports the text part.
    ClickAt(60, 85);
    EXPECT_TRUE(Until([&] { return handler.Saw(MSG_CONTROL_BUTTON, 2, 1) && handler.Saw(MSG_CONTROL_BUTTON, 2, 2); }));
    secret->SetHandler(nullptr);
}

TEST_F(EditWindowTest, ResizingWhileEditingReadsTheTextBackAndRemovesTheNativeEdit) {
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    Type(L"q");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"q"; }));
    const HWND native = NativeOf(account);
    dialog->SetControlRect(account, CRect(20, 20, 260, 54));
    EXPECT_EQ(account->GetEditWnd(), nullptr);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(account->GetTitle(), CString(L"q"));
    EXPECT_NE(GetFocus(), native);
}

// Text read back used to go through a buffer of a fixed size, which cut long texts short.
TEST_F(EditWindowTest, LongTextIsReadBackWhole) {
    dialog->SetFocusControl(account);
    ASSERT_NE(NativeOf(account), nullptr);
    const std::wstring longText(5000, L'x');
    SetWindowTextW(NativeOf(account), (longText + L"end").c_str());
    dialog->SetFocusControl(nullptr);
    account->DestroyEditWnd();
    EXPECT_EQ(account->GetTitle().GetLength(), 5003);
    EXPECT_EQ(account->GetTitle().Right(3), CString(L"end"));
}

TEST_F(EditWindowTest, ClosingTheDialogWhileEditingLeavesNoNativeWindow) {
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return Editing(account); }));
    Type(L"zz");
    ASSERT_TRUE(Until([&] { return NativeText(account) == L"zz"; }));
    const HWND native = NativeOf(account);
    CloseWindow();
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(account->GetEditWnd(), nullptr);
    EXPECT_EQ(account->GetTitle(), CString(L"zz"));  // read back while the window still was there
}

// A read-only edit never shows a native edit, by click or by focus.
TEST_F(EditWindowTest, ReadOnlyEditNeverShowsANativeEdit) {
    account->SetReadOnly(TRUE);
    ClickAt(100, 35);
    dialog->SetFocusControl(nullptr);
    dialog->SetFocusControl(account);
    testpump::Pump(50);
    EXPECT_EQ(account->GetEditWnd(), nullptr);
}

// Regression: the native edit stayed where it was made when the panel around it scrolled while
// editing, so it covered other content and typed text showed away from its control. It now goes
// with the content, and editing ends once it is scrolled out of sight.
TEST_F(EditDialogFixture, EditingInAScrollingPanelTheNativeEditGoesWithTheContent) {
    Open(
        L"<div name='panel' id='50' pos='20,20,300,200' img-scroll='skin:scroll_v' scroll-width='12'>"
        L"<rect name='tall' pos='0,0,260,900' color='FFFFFF'/>"
        L"<edit name='inner' id='64' pos='20,20,220,50' autohscroll='1'/></div>");
    auto* edit = Control<COrvEdit>(L"inner");
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(50u));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(panel, nullptr);
    auto native = [&]() -> HWND { return edit->GetEditWnd() ? edit->GetEditWnd()->GetSafeHwnd() : nullptr; };
    auto topOf = [&](HWND h) {
        CRect rc;
        GetWindowRect(h, &rc);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc.top;
    };
    ClickAt(140, 55);
    ASSERT_TRUE(Until([&] { return native() && GetFocus() == native(); }));
    Type(L"ab");
    ASSERT_TRUE(Until([&] { return GetWindowTextLengthW(native()) == 2; }));
    const int madeAt = topOf(native());

    realinput::Wheel(hwnd, POINT{150, 150}, -120);
    ASSERT_TRUE(Until([&] { return panel->GetOffsetY() > 0; }));
    const int offset = panel->GetOffsetY();
    ASSERT_LT(offset, 30);  // the edit is still in sight
    ASSERT_NE(native(), nullptr);
    EXPECT_EQ(topOf(native()), madeAt - offset);

    // Scrolled out of sight: editing ends with the typed text kept.
    for (int i = 0; i < 20 && panel->GetOffsetY() < 60; ++i) {
        const int before = panel->GetOffsetY();
        realinput::Wheel(hwnd, POINT{150, 150}, -120);
        Until([&] { return panel->GetOffsetY() > before; }, 500);
    }
    ASSERT_GE(panel->GetOffsetY(), 60);
    EXPECT_TRUE(Until([&] { return native() == nullptr; }));
    EXPECT_EQ(edit->GetTitle(), CString(L"ab"));
}

// Which native edit the colours ask for: a plain one for opaque black text without a back colour,
// a coloured one otherwise, transparent for a back colour of alpha 0.
class EditColourTest : public EditDialogFixture {};

// A transparent native edit over a coloured background: characters deleted while editing leave no
// trails of their glyphs, and the background shows through around the text.
TEST_F(EditColourTest, TransparentEditLeavesNoTrailsWhenCharactersGo) {
    Open(
        L"<rect name='under' pos='10,10,260,70' color='3060C0'/>"
        L"<edit name='clear' id='65' pos='20,20,240,60' crback='0,255,255,255' crtext='000000' fontwidth='20' "
        L"autohscroll='1'/>");
    auto* edit = Control<COrvEdit>(L"clear");
    ASSERT_NE(edit, nullptr);
    ClickAt(120, 40);
    ASSERT_TRUE(Until([&] { return edit->GetEditWnd() && GetFocus() == edit->GetEditWnd()->GetSafeHwnd(); }));
    const HWND native = edit->GetEditWnd()->GetSafeHwnd();
    CRect area;
    GetWindowRect(native, &area);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&area), 2);
    auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 120; };
    auto blue = [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 90; };
    // Before typing, the edit shows what lies under it.
    EXPECT_TRUE(Until([&] { return CountPixels(area, blue) > area.Width() * area.Height() / 2; }))
        << CountPixels(area, blue) << " of " << area.Width() * area.Height();
    Type(L"wwwwww");
    ASSERT_TRUE(Until([&] { return GetWindowTextLengthW(native) == 6; }));
    ASSERT_TRUE(Until([&] { return CountPixels(area, dark) > 30; }));
    for (int i = 0; i < 6; ++i) Press(VK_BACK);
    ASSERT_TRUE(Until([&] { return GetWindowTextLengthW(native) == 0; }));
    // Only the caret may stay dark.
    EXPECT_TRUE(Until([&] { return CountPixels(area, dark) <= 2 * area.Height(); }))
        << CountPixels(area, dark) << " dark pixels left";
    EXPECT_GT(CountPixels(area, blue), area.Width() * area.Height() / 2);
}

TEST_F(EditColourTest, NativeEditClassFollowsTheColours) {
    const struct {
        LPCWSTR attributes;
        bool coloured, transparent;
        COLORREF back, text;
    } cases[] = {
        {L"crtext='000000'", false, false, 0, 0},
        {L"crtext='FF0000'", true, false, RGB(255, 255, 255), RGB(255, 0, 0)},
        {L"crback='102030'", true, false, RGB(16, 32, 48), RGB(0, 0, 0)},
        {L"crback='0,102,30,40' crtext='00FF00'", true, true, RGB(102, 30, 40), RGB(0, 255, 0)},
    };
    CString body;
    for (int i = 0; i < 4; ++i) {
        CString one;
        one.Format(L"<edit name='e%d' pos='20,%d,220,%d' %s/>", i, 20 + 40 * i, 50 + 40 * i, cases[i].attributes);
        body += one;
    }
    Open(body);
    for (int i = 0; i < 4; ++i) {
        CString name;
        name.Format(L"e%d", i);
        auto* edit = Control<COrvEdit>(name);
        ASSERT_NE(edit, nullptr);
        dialog->SetFocusControl(edit);
        ASSERT_NE(edit->GetEditWnd(), nullptr) << i;
        auto* coloured = dynamic_cast<CColorEdit*>(edit->GetEditWnd());
        EXPECT_EQ(coloured != nullptr, cases[i].coloured) << i;
        if (!coloured) continue;
        EXPECT_EQ(coloured->IsTransparent() != FALSE, cases[i].transparent) << i;
        EXPECT_EQ(coloured->GetBackColor(), cases[i].back) << i;
        EXPECT_EQ(coloured->GetTextColor(), cases[i].text) << i;
    }
}

// ---- lifetime -----------------------------------------------------------------------------------

const wchar_t kLoginLike[] =
    L"<edit name='a' id='81' pos='20,20,220,50' tip='Account'/>"
    L"<edit name='b' id='82' pos='20,60,220,90' password='1'/>"
    L"<combobox name='c' id='83' pos='20,100,220,130' small-image='skin:edit_btn'>"
    L"<item name='One' value='1'/><item name='Two' value='2'/></combobox>";

class EditLifetimeTest : public EditDialogFixture {
protected:
    // One dialog opened, both edits edited, the list opened, and the dialog deleted.
    void Cycle() {
        Open(kLoginLike);
        auto* a = Control<COrvEdit>(L"a");
        auto* b = Control<COrvEdit>(L"b");
        auto* c = Control<COrvComboBox>(L"c");
        ASSERT_TRUE(a && b && c);
        dialog->SetFocusControl(a);
        dialog->SetFocusControl(b);
        EXPECT_NE(b->GetEditWnd(), nullptr);
        c->OnControlMessage(83, MSG_CONTROL_BUTTON, 1, 1);
        EXPECT_NE(c->GetOpenList(), nullptr);
        testpump::Drain();
        delete dialog;
        dialog = nullptr;
        testpump::Drain();
    }
};

TEST_F(EditLifetimeTest, HundredOpenCloseCyclesLeaveTheWindowCountWhereItWas) {
    for (int i = 0; i < 3; ++i) Cycle();  // warm-up: first-use allocations of the system and GDI+
    testpump::Pump(50);
    const int windows = ThreadWindowCount();
    const int popups = CDlgPopup::GetLiveCount();
    const size_t memory = PrivateBytes();
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) Cycle();
    testpump::Pump(100);
    EXPECT_EQ(ThreadWindowCount(), windows);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), popups);
    const size_t after = PrivateBytes();
    std::printf("[ memory   ] private bytes before %zu, after 100 cycles %zu (%+lld KiB)\n", memory, after,
                (static_cast<long long>(after) - static_cast<long long>(memory)) / 1024);
}

// A dialog deleted with everything that makes windows or objects of its own in use: a menu and a
// drop-down list open, the rich edit's text services focused, and an edit's native window holding
// typed text. Counted after each deletion: a window, a dialog or a control tree left behind by a
// cycle shows in the window count or in the private bytes.
class BusyDialogLifetimeTest : public EditDialogFixture {
protected:
    void SetUp() override {
        folder = testfiles::TempFolder(L"busy_dialog");
        const CString menu = folder + L"menu.xml";
        const char xml[] =
            "<?xml version='1.0' encoding='utf-8'?>\n<menu name='m' width='150'>"
            "<menuitem name='one' title='One'/><menuitem name='two' title='Two'/></menu>\n";
        ASSERT_TRUE(testfiles::WriteBytes(menu, xml, sizeof(xml) - 1));
        body =
            L"<edit name='a' id='81' pos='20,20,220,50' tip='Account'/>"
            L"<combobox name='c' id='83' pos='20,60,220,90' small-image='skin:edit_btn'>"
            L"<item name='One' value='1'/><item name='Two' value='2'/></combobox>"
            L"<richedit name='r' id='84' pos='20,100,220,160' multiline='1'/>"
            L"<button name='m' id='85' pos='20,200,100,230' title='Menu' action='menu:" +
            menu + L"'/>";
    }
    void TearDown() override {
        EditDialogFixture::TearDown();
        testfiles::RemoveFolder(folder);
    }
    // One dialog opened, put to use and deleted with its popups still open.
    void Cycle() {
        dialog = new CDlgBase(102, nullptr);
        dialog->SetXmlContent(L"<dlg width='320' height='260' crbk='FFFFFF'><body>" + body + L"</body></dlg>");
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        auto* a = Control<COrvEdit>(L"a");
        auto* c = Control<COrvComboBox>(L"c");
        auto* r = Control<COrvRichEdit>(L"r");
        CControlBase* m = dialog->GetControl(CString(L"m"));
        ASSERT_TRUE(a && c && r && m);
        dialog->SetFocusControl(a);
        ASSERT_NE(a->GetEditWnd(), nullptr);
        const HWND native = a->GetEditWnd()->GetSafeHwnd();
        for (const wchar_t ch : {L'x', L'y', L'z'}) ::SendMessageW(native, WM_CHAR, ch, 1);
        ::SetWindowTextW(native, L"set while editing");
        dialog->SetFocusControl(r);
        ASSERT_EQ(dialog->GetFocusControl(), r);
        // Each popup takes the activation and the other one closes on losing it: turn about, each is
        // the one still open when the dialog goes.
        auto openMenu = [&] { m->OnControlMessage(85, MSG_BUTTON_UP, 0, 0); };
        auto openList = [&] { c->OnControlMessage(83, MSG_CONTROL_BUTTON, 1, 1); };
        if (++cycles % 2) {
            openList();
            openMenu();
        } else {
            openMenu();
            openList();
        }
        testpump::Drain();
        if (c->GetOpenList()) ++listsOpen;
        if (dynamic_cast<COrvMenu*>(CDlgPopup::FromWindow(GetForegroundWindow()))) ++menusOpen;
        windowsInUse = ThreadWindowCount();
        delete dialog;
        dialog = nullptr;
        testpump::Drain();
    }
    CString folder, body;
    // How many cycles deleted the dialog with its list, or its menu, still open.
    int cycles = 0, listsOpen = 0, menusOpen = 0;
    // The thread's windows just before the last deletion.
    int windowsInUse = 0;
};

TEST_F(BusyDialogLifetimeTest, TwoHundredCyclesKeepTheWindowCountAndPrivateBytesFlat) {
    const int warmUp = 10, counted = 200;
    for (int i = 0; i < warmUp && !HasFatalFailure(); ++i) Cycle();
    testpump::Pump(50);
    const int windows = ThreadWindowCount();
    const int popups = CDlgPopup::GetLiveCount();
    const size_t memory = PrivateBytes();
    ASSERT_GT(memory, 0u) << "no private bytes from " << processcounters::PrivateBytesCounter();
    int firstWindows = 0;
    size_t firstMemory = 0;
    for (int i = 0; i < counted && !HasFatalFailure(); ++i) {
        Cycle();
        if (i == 0) {
            firstWindows = ThreadWindowCount();
            firstMemory = PrivateBytes();
        }
    }
    testpump::Pump(50);
    const int lastWindows = ThreadWindowCount();
    const size_t lastMemory = PrivateBytes();
    std::printf("[ figures  ] private bytes read from %s\n", processcounters::PrivateBytesCounter());
    std::printf("[ figures  ] after %d warm-up cycles: %d windows, %zu private bytes\n", warmUp, windows, memory);
    std::printf("[ figures  ] first cycle after them: %d windows, %zu private bytes\n", firstWindows, firstMemory);
    std::printf("[ figures  ] cycle %d: %d windows, %zu private bytes (%+lld KiB)\n", counted, lastWindows, lastMemory,
                (static_cast<long long>(lastMemory) - static_cast<long long>(memory)) / 1024);
    std::printf(
        "[ figures  ] %d windows before a deletion; deleted with the list open %d times, with the menu open %d "
        "times\n",
        windowsInUse, listsOpen, menusOpen);
    EXPECT_EQ(firstWindows, windows);
    EXPECT_EQ(lastWindows, windows);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), popups);
    // The heap's own growth stays at some kilobytes; a dialog object kept with its controls adds
    // some hundred kilobytes every cycle.
    EXPECT_LT(lastMemory, memory + 4 * 1024 * 1024);
}

TEST_F(EditLifetimeTest, DialogDeletedWhileEditingLeavesNoWindowBehind) {
    const int windows = ThreadWindowCount();
    Open(kLoginLike);
    auto* a = Control<COrvEdit>(L"a");
    ASSERT_NE(a, nullptr);
    ClickAt(100, 35);
    ASSERT_TRUE(Until([&] { return a->GetEditWnd() && GetFocus() == a->GetEditWnd()->GetSafeHwnd(); }));
    Type(L"x");
    const HWND native = a->GetEditWnd()->GetSafeHwnd();
    delete dialog;
    dialog = nullptr;
    testpump::Pump(50);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(ThreadWindowCount(), windows);
}

}  // namespace
