// The popup menu with real windows, real mouse and keys under Xvfb: where the tray and "menu:"
// menus open, hover into a sub-menu, a choice that runs once and closes the tree, a check group,
// Escape and a click outside, and the lifetimes around handlers, message boxes opened from an item,
// the popup a "menu:" button sits in, lost activation and repetition.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CMenuItem.h"
#include "windows/COrvMenu.h"
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testpump;
using popuptest::ScreenPixel;

const char kMenuXml[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<menu name='m' width='150'>\n"
    " <menuitem name='one' title='One'/>\n"
    " <menuitem name='check1' title='Check one' select='1' group='g' value='1' check='true'/>\n"
    " <menuitem name='check2' title='Check two' select='1' group='g' value='2'/>\n"
    " <menuitem name='sep' separator='1'/>\n"
    " <menuitem name='more' title='More'>\n"
    "  <menuitem name='sub1' title='Sub one'/>\n"
    "  <menuitem name='sub2' title='Sub two'/>\n"
    " </menuitem>\n"
    " <menuitem name='last' title='Last'/>\n"
    "</menu>\n";

struct RecordingHandler : COrvHandler {
    std::vector<CString> ups;
    std::function<void(const CString&)> onUp;
    int inits = 0;
    void OnInit() override { ++inits; }
    LRESULT OnOrvMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        if (msg == MSG_BUTTON_UP) {
            ups.push_back(name);
            if (onUp) onUp(name);
        }
        return 0;
    }
};

const wchar_t kMainXml[] = L"<dlg name='dlg_main' title='Main' width='400' height='300' crbk='808080'/>";

class COrvMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(testfiles::DataFolder(L"msgboxskin"));
        new OrvSystem(nullptr, 0x0409, L"", 7, 102, L"");
        menuFile = testfiles::TempFolder(L"menus") + L"menu_test.xml";
        ASSERT_TRUE(testfiles::WriteBytes(menuFile, kMenuXml, sizeof(kMenuXml) - 1));
        handler = new RecordingHandler;
        OrvSystem::Instance()->AddOrvHandler(handler);
        main = new CDlgBase(102, nullptr);
        main->SetXmlContent(kMainXml);
        main->SetTrayMenuXml(menuFile);
        main->SetTrayHandler(handler);
        ASSERT_TRUE(main->Create(102u, nullptr));
        ::MoveWindow(main->GetSafeHwnd(), 600, 400, 400, 300, TRUE);
        Pump(60);
    }
    void TearDown() override {
        Pump(50);
        delete main;
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        Pump(10);
    }
    // The tray menu opened with the pointer at a screen point, painted.
    COrvMenu* OpenTray(POINT at) {
        SetCursorPos(at.x, at.y);
        const int before = CDlgPopup::GetLiveCount();
        ::SendMessageW(main->GetSafeHwnd(), WM_ORV_TRAY, 0, WM_RBUTTONUP);
        EXPECT_EQ(CDlgPopup::GetLiveCount(), before + 1);
        COrvMenu* menu = dynamic_cast<COrvMenu*>(CDlgPopup::FromWindow(GetForegroundWindow()));
        if (menu) PumpUntil([&] { return menu->GetPaintCount() > 0; }, 2000);
        Pump(30);
        return menu;
    }
    CMenuItem* Item(COrvMenu* menu, LPCWSTR name) { return dynamic_cast<CMenuItem*>(menu->GetControl(CString(name))); }
    POINT Centre(CMenuItem* item) { return item->GetRect().CenterPoint(); }
    // A row's face on the screen: left of its title, inside the hover background.
    COLORREF RowFace(HWND menuWnd, CMenuItem* item) {
        CRect wr;
        GetWindowRect(menuWnd, &wr);
        const CRect rc = item->GetRect();
        return ScreenPixel(wr.left + rc.left + 6, wr.top + rc.top + rc.Height() / 2);
    }

    CString menuFile;
    RecordingHandler* handler = nullptr;
    CDlgBase* main = nullptr;
};

// Its bottom edge at the pointer; off the right edge it opens to the left; off the top it comes down to 10.
TEST_F(COrvMenuTest, TrayMenuOpensAtPointerInsideTheScreen) {
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    struct Case {
        POINT at;
        bool leftOfPointer;
        bool topAtTen;
    } cases[] = {{{300, 600}, false, false}, {{cx - 20, 600}, true, false}, {{5, 5}, false, true}};
    for (const Case& c : cases) {
        COrvMenu* menu = OpenTray(c.at);
        ASSERT_NE(menu, nullptr);
        HWND h = menu->GetSafeHwnd();
        CRect rc;
        GetWindowRect(h, &rc);
        EXPECT_EQ(rc.Width(), 150);
        EXPECT_EQ(rc.left, c.leftOfPointer ? c.at.x - 150 : c.at.x);
        EXPECT_LE(rc.right, cx);
        if (c.topAtTen)
            EXPECT_EQ(rc.top, 10);
        else
            EXPECT_EQ(rc.bottom, c.at.y);
        // The face is on the screen (pixels pushed through UpdateLayeredWindow).
        EXPECT_EQ(ScreenPixel(rc.left + 100, rc.top + 1), RGB(255, 255, 255));
        realinput::Key(VK_ESCAPE, false);
        realinput::Key(VK_ESCAPE, true);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    }
}

// Hover opens the sub-menu; a click on its item runs the handler once and closes both menus.
// A row's picture of each state is drawn the first time the row shows that state; going back to
// a state shows the picture drawn before, and each row keeps its own.
TEST_F(COrvMenuTest, RowsShowTheirHoverAndPlainFacesAsThePointerMoves) {
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    CMenuItem* one = Item(menu, L"one");
    CMenuItem* last = Item(menu, L"last");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(last, nullptr);
    auto face = [&](CMenuItem* item) { return RowFace(h, item); };
    const COLORREF plain = RGB(255, 255, 255);
    EXPECT_EQ(face(one), plain);
    EXPECT_EQ(face(last), plain);
    const struct {
        CMenuItem* at;
        CMenuItem* other;
    } steps[] = {{one, last}, {last, one}, {one, last}};
    for (const auto& step : steps) {
        pumpedinput::MoveTo(h, Centre(step.at));
        EXPECT_TRUE(PumpUntil([&] { return face(step.at) != plain && face(step.other) == plain; }, 2000))
            << step.at->GetName().ToUtf8();
        EXPECT_TRUE(step.at->IsHover());
    }
    realinput::Key(VK_ESCAPE, false);
    realinput::Key(VK_ESCAPE, true);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
}

// Regression: replacing the row-hover image on an open menu deleted the image its items kept a
// pointer to, and the next hover face was drawn from the freed image. The items share the menu's
// images now and are given the new ones (none: the hover colour) when they change.
TEST_F(COrvMenuTest, RowHoverImageReplacedOnAnOpenMenuIsTheOneItsRowsDraw) {
    const CString folder = testfiles::TempFolder(L"menuimg");
    ASSERT_TRUE(
        testfiles::WriteBytes(folder + L"red.bmp", testimages::Bmp(150, 24, [](int, int) { return RGB(220, 0, 0); })));
    ASSERT_TRUE(testfiles::WriteBytes(folder + L"green.bmp",
                                      testimages::Bmp(150, 24, [](int, int) { return RGB(0, 200, 0); })));
    const std::string xml = "<?xml version='1.0' encoding='utf-8'?>\n<menu name='m' width='150' img-rowhover='" +
                            std::string((folder + L"red.bmp").ToUtf8()) +
                            "'><menuitem name='one' title='One'/><menuitem name='last' title='Last'/></menu>\n";
    const CString file = folder + L"pictured.xml";
    ASSERT_TRUE(testfiles::WriteBytes(file, xml));
    COrvMenu* menu = COrvMenu::Open(file, main, main->GetSafeHwnd(), CPoint(300, 300), nullptr, nullptr, nullptr);
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    PumpUntil([&] { return menu->GetPaintCount() > 0; }, 2000);
    CMenuItem* one = Item(menu, L"one");
    CMenuItem* last = Item(menu, L"last");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(last, nullptr);
    auto face = [&](CMenuItem* item) { return RowFace(h, item); };
    // Over "one" and back to it from "last", so that its hover face is drawn again.
    auto hoverOne = [&] {
        pumpedinput::MoveTo(h, Centre(last));
        PumpUntil([&] { return last->IsHover(); }, 1000);
        pumpedinput::MoveTo(h, Centre(one));
        PumpUntil([&] { return one->IsHover(); }, 1000);
        Pump(60);
    };
    const COLORREF red = RGB(220, 0, 0), green = RGB(0, 200, 0), plain = RGB(255, 255, 255);
    hoverOne();
    ASSERT_TRUE(PumpUntil([&] { return face(one) == red; }, 2000)) << std::hex << face(one);

    // A file that does not load: no image, the rows fall back to the hover colour.
    EXPECT_FALSE(menu->SetRowHoverImage(folder + L"missing.bmp"));
    hoverOne();
    EXPECT_TRUE(PumpUntil([&] { return face(one) != red && face(one) != plain; }, 2000)) << std::hex << face(one);
    // A file that loads: the rows draw it.
    EXPECT_TRUE(menu->SetRowHoverImage(folder + L"green.bmp"));
    hoverOne();
    EXPECT_TRUE(PumpUntil([&] { return face(one) == green; }, 2000)) << std::hex << face(one);
    menu->ClosePopup();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
}

TEST_F(COrvMenuTest, HoverOpensSubMenuAndClickRunsOnceAndClosesTheTree) {
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND top = menu->GetSafeHwnd();
    CMenuItem* more = Item(menu, L"more");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->HasSubMenu());
    pumpedinput::MoveTo(top, Centre(more));
    ASSERT_TRUE(PumpUntil([&] { return more->GetSubMenu() != nullptr; }, 2000));
    COrvMenu* sub = more->GetSubMenu();
    HWND subWnd = sub->GetSafeHwnd();
    PumpUntil([&] { return sub->GetPaintCount() > 0; }, 2000);
    CRect topRc, subRc;
    GetWindowRect(top, &topRc);
    GetWindowRect(subWnd, &subRc);
    EXPECT_EQ(subRc.left, topRc.left + more->GetRect().right);  // at the item's top-right corner
    CMenuItem* sub2 = Item(sub, L"sub2");
    ASSERT_NE(sub2, nullptr);
    pumpedinput::MoveTo(subWnd, Centre(sub2));
    Pump(30);
    EXPECT_TRUE(IsWindow(top));  // moving into the sub-menu keeps both open
    pumpedinput::ClickAt(subWnd, Centre(sub2));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(top) && !IsWindow(subWnd); }, 2000));
    Pump(50);
    ASSERT_EQ(handler->ups.size(), 1u);
    EXPECT_EQ(handler->ups[0], L"sub2");
}

TEST_F(COrvMenuTest, CheckGroupKeepsOneCheckedAndTheMenuOpen) {
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    CMenuItem* c1 = Item(menu, L"check1");
    CMenuItem* c2 = Item(menu, L"check2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(c1->GetCheck());
    pumpedinput::ClickAt(h, Centre(c2));
    Pump(30);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_FALSE(c1->GetCheck());
    EXPECT_TRUE(c2->GetCheck());
    EXPECT_EQ(c1->GetGroupValue(), L"2");
    pumpedinput::ClickAt(h, Centre(c2));  // a checked member of a group stays checked
    Pump(30);
    EXPECT_TRUE(c2->GetCheck());
    EXPECT_FALSE(c1->GetCheck());
    pumpedinput::ClickAt(h, Centre(c1));
    Pump(30);
    EXPECT_TRUE(c1->GetCheck());
    EXPECT_FALSE(c2->GetCheck());
    EXPECT_TRUE(handler->ups.empty());
}

TEST_F(COrvMenuTest, ClickOutsideClosesIt) {
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    // A plain window elsewhere (a press on the dialog's face would start moving the dialog).
    popuptest::OwnerWindow other;
    other.Open(100, 100, 800, 100);
    Pump(30);
    SetForegroundWindow(h);
    Pump(30);
    pumpedinput::ClickAt(other.hwnd, POINT{50, 50});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    EXPECT_TRUE(handler->ups.empty());
    other.Close();
}

// The item's handler opens a modal message box: the menu loses its activation meanwhile and its
// window goes, yet the object waits until the item's click has returned; nothing crashes, the
// handler ran once and no menu is left.

// The main window of the test that waits for a message box to show.
HWND g_boxOwner = nullptr;

// Ends every visible dialog but the main one with OK; a thread timer of the box's own loop.
void CALLBACK EndShownBox(HWND, UINT, UINT_PTR, DWORD) {
    OrvSystem* sys = OrvSystem::Instance();
    for (int i = sys->GetOrvDialogCount() - 1; i >= 0; --i) {
        CDlgBase* d = sys->GetOrvDialog(i);
        if (d && d->GetSafeHwnd() != g_boxOwner && IsWindowVisible(d->GetSafeHwnd()))
            PostMessageW(d->GetSafeHwnd(), WM_ORV_ENDDIALOG, IDOK, 0);
    }
}

TEST_F(COrvMenuTest, TrayItemWhoseHandlerOpensAModalMessageBox) {
    const int live = CDlgPopup::GetLiveCount();
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    int boxResult = -1;
    g_boxOwner = main->GetSafeHwnd();
    handler->onUp = [&](const CString&) {
        // Ends the box once it shows, from a thread timer of the box's own loop.
        UINT_PTR t = SetTimer(nullptr, 0, 100, &EndShownBox);
        boxResult = OrvSystem::OrvMessageBox(main, L"Chosen", L"Menu", MB_OK);
        KillTimer(nullptr, t);
    };
    pumpedinput::ClickAt(h, Centre(Item(menu, L"last")));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h) && CDlgPopup::GetLiveCount() == live; }, 5000));
    EXPECT_EQ(handler->ups.size(), 1u);
    EXPECT_EQ(boxResult, IDOK);
}

// A box given no parent, opened from the tray menu's item: the menu is the active window then, yet
// the box outlives the menu's closing and ends with the code of the button clicked on it.

// Thread timer state: the callback runs inside the box's modal loop.
struct BoxClicker {
    HWND exclude = nullptr;  // the main window, never the box
    HWND box = nullptr;
    bool visible = false;
    int stage = 0;
    int ticks = 0;
};
BoxClicker* g_clicker = nullptr;

void CALLBACK ClickShownBoxOk(HWND, UINT, UINT_PTR, DWORD) {
    BoxClicker& c = *g_clicker;
    OrvSystem* sys = OrvSystem::Instance();
    CDlgBase* box = nullptr;
    for (int i = sys->GetOrvDialogCount() - 1; i >= 0 && !box; --i) {
        CDlgBase* d = sys->GetOrvDialog(i);
        if (d && d->GetSafeHwnd() != c.exclude && IsWindow(d->GetSafeHwnd())) box = d;
    }
    if (++c.ticks > 250) {  // whatever happened, the box's loop ends
        if (box) PostMessageW(box->GetSafeHwnd(), WM_ORV_ENDDIALOG, 9999, 0);
        return;
    }
    if (!box || !box->IsInit() || !IsWindowVisible(box->GetSafeHwnd())) return;
    CControlBase* ok = box->GetControl(CString(L"button.ok"));
    if (!ok) return;
    if (c.stage == 0) {
        c.box = box->GetSafeHwnd();
        c.visible = true;
        SetForegroundWindow(c.box);
        realinput::MoveTo(c.box, ok->GetRect().CenterPoint());
    } else if (c.stage == 1) {
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    } else if (c.stage == 2) {
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
    }
    ++c.stage;
}

TEST_F(COrvMenuTest, ParentlessMessageBoxFromATrayItemOutlivesTheMenuAndGivesTheClickedButton) {
    const int live = CDlgPopup::GetLiveCount();
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    BoxClicker clicker;
    clicker.exclude = main->GetSafeHwnd();
    int boxResult = 0;
    handler->onUp = [&](const CString&) {
        g_clicker = &clicker;
        UINT_PTR t = SetTimer(nullptr, 0, 20, &ClickShownBoxOk);
        boxResult = OrvSystem::OrvMessageBox(nullptr, L"Chosen", L"Tray", MB_OK);
        KillTimer(nullptr, t);
        g_clicker = nullptr;
    };
    pumpedinput::ClickAt(h, Centre(Item(menu, L"last")));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h) && CDlgPopup::GetLiveCount() == live; }, 8000));
    ASSERT_EQ(handler->ups.size(), 1u);
    EXPECT_TRUE(clicker.visible) << "the box never showed";
    EXPECT_GE(clicker.stage, 3) << "the box went before its button was clicked";
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_FALSE(IsWindow(clicker.box));
}

// The tray's handler is told OnInit with the first tray menu only; later menus still report to it.
TEST_F(COrvMenuTest, TrayHandlerIsInitialisedOnceOverSeveralTrayMenus) {
    const int before = handler->inits;
    for (int i = 0; i < 3; ++i) {
        COrvMenu* menu = OpenTray(POINT{300, 600});
        ASSERT_NE(menu, nullptr);
        HWND h = menu->GetSafeHwnd();
        if (i < 2) {
            menu->ClosePopup();
        } else {
            pumpedinput::ClickAt(h, Centre(Item(menu, L"one")));
        }
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    }
    EXPECT_EQ(handler->inits, before + 1);
    ASSERT_EQ(handler->ups.size(), 1u);
    EXPECT_EQ(handler->ups[0], L"one");
}

// A "menu:" button in a popup that closes when it loses activation: the menu takes the activation
// and the popup stays open under it; a choice in the menu, or the menu's Escape, closes both.
TEST_F(COrvMenuTest, MenuActionInAnAutoClosingPopupKeepsThePopupOpenUntilTheMenuCloses) {
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "item chosen" : "escape");
        auto* host = new CDlgPopup;
        host->SetParentObject(main);
        ASSERT_TRUE(
            host->LoadXmlText(L"<popup width='200' height='120'><button name='opener' pos='20,20,140,50' "
                              L"title='Menu' action='menu:" +
                              menuFile + L"'/></popup>"));
        ASSERT_TRUE(host->Create(main->GetSafeHwnd(), CRect(200, 200, 210, 210), 1029));
        const CPopupRef ref(host);
        const HWND hostWnd = host->GetSafeHwnd();
        ShowWindow(hostWnd, SW_SHOW);
        SetForegroundWindow(hostWnd);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hostWnd; }, 2000));
        CControlBase* opener = host->GetControl(CString(L"opener"));
        ASSERT_NE(opener, nullptr);
        const int live = CDlgPopup::GetLiveCount();
        COrvMenu* menu = nullptr;
        pumpedinput::ClickAt(hostWnd, opener->GetRect().CenterPoint());
        PumpUntil([&] {
            menu = dynamic_cast<COrvMenu*>(CDlgPopup::FromWindow(GetForegroundWindow()));
            return menu && IsWindowVisible(menu->GetSafeHwnd());
        });
        ASSERT_NE(menu, nullptr) << "no menu stayed open";
        const HWND menuWnd = menu->GetSafeHwnd();
        Pump(200);
        EXPECT_EQ(CDlgPopup::GetLiveCount(), live + 1);
        ASSERT_NE(ref.Get(), nullptr) << "the popup closed as its menu opened";
        ASSERT_TRUE(IsWindow(menuWnd)) << "the menu closed with its opener's popup";
        EXPECT_TRUE(IsWindowVisible(hostWnd));
        if (choose) {
            pumpedinput::ClickAt(menuWnd, Centre(Item(menu, L"one")));
        } else {
            realinput::Key(VK_ESCAPE, false);
            realinput::Key(VK_ESCAPE, true);
        }
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menuWnd) && !IsWindow(hostWnd); }, 2000));
        EXPECT_EQ(CDlgPopup::GetLiveCount(), live - 1);
    }
}

// A menu that loses its activation while its item's handler runs (the handler itself activates
// another window and serves messages) is closed and deleted only after the handler has returned.
TEST_F(COrvMenuTest, MenuThatLosesActivationWhileItsItemRuns) {
    const int live = CDlgPopup::GetLiveCount();
    COrvMenu* menu = OpenTray(POINT{300, 600});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    bool goneInside = false;
    handler->onUp = [&](const CString&) {
        SetForegroundWindow(main->GetSafeHwnd());
        PumpUntil([&] { return !IsWindow(h); }, 2000, Route::Direct);
        goneInside = !IsWindow(h);
    };
    pumpedinput::ClickAt(h, Centre(Item(menu, L"one")));
    EXPECT_TRUE(PumpUntil([&] { return CDlgPopup::GetLiveCount() == live; }, 3000));
    EXPECT_TRUE(goneInside);
    EXPECT_EQ(handler->ups.size(), 1u);
}

TEST_F(COrvMenuTest, HundredOpenCloseCyclesLeaveWindowsAndMemoryAlone) {
    auto cycle = [&] {
        COrvMenu* menu = OpenTray(POINT{300, 600});
        if (!menu) return;
        HWND h = menu->GetSafeHwnd();
        menu->ClosePopup();
        PumpUntil([&] { return !IsWindow(h); }, 2000);
    };
    for (int i = 0; i < 5; ++i) cycle();  // warm: caches, fonts and classes made once
    Pump(50);
    const int windows = popuptest::ThreadWindowCount();
    const int live = CDlgPopup::GetLiveCount();
    const size_t memory = processcounters::PrivateBytes();
    ASSERT_GT(memory, 0u);
    for (int i = 0; i < 100; ++i) cycle();
    Pump(50);
    EXPECT_EQ(popuptest::ThreadWindowCount(), windows);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live);
    EXPECT_LT(processcounters::PrivateBytes(), memory + 2 * 1024 * 1024);
}

// A menu file that does not load opens nothing, is logged and leaves no object behind.
TEST_F(COrvMenuTest, MenuThatDoesNotLoadOpensNothing) {
    const int live = CDlgPopup::GetLiveCount();
    main->SetTrayMenuXml(L"no_such_menu.xml");
    SetCursorPos(300, 600);
    ::SendMessageW(main->GetSafeHwnd(), WM_ORV_TRAY, 0, WM_RBUTTONUP);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live);
    EXPECT_EQ(COrvMenu::Open(L"no_such_menu.xml", nullptr, nullptr, CPoint(0, 0), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live);
}

// The "menu:" action opens its menu at the control: without "menupos" the top-left corner at the
// middle of its bottom edge; with four tokens and minus flags the bottom-right corner at the anchor.
TEST_F(COrvMenuTest, MenuActionOpensAtTheControlByMenuPos) {
    struct Case {
        const wchar_t* menupos;
        bool bottomRight;
    } cases[] = {{nullptr, false}, {L"100,0,-0,-0", true}};
    for (const Case& c : cases) {
        auto* button = OrvSystem::CreateControlByName(L"button", main->GetSafeHwnd(), main);
        ASSERT_NE(button, nullptr);
        main->GetControls().push_back(button);
        button->SetAttribute(L"action", L"menu:" + menuFile, TRUE);
        if (c.menupos) button->SetAttribute(L"menupos", c.menupos, TRUE);
        button->SetRect(CRect(20, 40, 120, 70));
        button->OnControlMessage(button->GetID(), MSG_BUTTON_UP, 0, 0);
        COrvMenu* menu = dynamic_cast<COrvMenu*>(CDlgPopup::FromWindow(GetForegroundWindow()));
        ASSERT_NE(menu, nullptr);
        HWND h = menu->GetSafeHwnd();
        CRect dlg, rc;
        GetWindowRect(main->GetSafeHwnd(), &dlg);
        GetWindowRect(h, &rc);
        if (c.bottomRight)
            EXPECT_EQ(rc.BottomRight(), CPoint(dlg.left + 120, dlg.top + 40));
        else
            EXPECT_EQ(rc.TopLeft(), CPoint(dlg.left + 70, dlg.top + 70));
        // Deleting the opener while its menu is open: the menu forgets it and closes.
        main->GetControls().pop_back();
        delete button;
        EXPECT_EQ(menu->GetParentObject(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    }
}

}  // namespace
