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
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CMenuItem.h"
#include "windows/COrvMenu.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Names, titles and rectangles in failure messages as text and numbers.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }

namespace {

using namespace testpump;
using popuptest::Near;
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
    std::vector<UINT> upIds;
    std::function<void(const CString&)> onUp;
    int inits = 0;
    void OnInit() override { ++inits; }
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
        if (msg == MSG_BUTTON_UP) {
            ups.push_back(name);
            upIds.push_back(id);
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
        testfiles::RemoveFolder(testfiles::TempFolder(L"menus"));
        testfiles::RemoveFolder(testfiles::TempFolder(L"menuimg"));
    }
    // A menu file of the test's own beside the tray menu's.
    CString WriteMenu(LPCWSTR name, const std::string& xml) {
        const CString file = testfiles::TempFolder(L"menus") + name;
        EXPECT_TRUE(testfiles::WriteBytes(file, "<?xml version='1.0' encoding='utf-8'?>\n" + xml));
        return file;
    }
    // A menu file opened at a screen point the way the openers do, with presets queued before it
    // loads; painted. Its items report to the recording handler.
    COrvMenu* OpenFile(const CString& file, POINT at, const std::function<void(COrvMenu&)>& presets = {}) {
        auto* menu = new COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0);
        menu->SetParentObject(main);
        menu->SetAutoClose(FALSE);
        menu->SetHandler(handler);
        if (presets) presets(*menu);
        if (!menu->LoadXmlFile(file, main->GetSafeHwnd(), CPoint(at), 1044)) {
            ADD_FAILURE() << "menu did not load: " << file.ToUtf8();
            if (HWND h = menu->GetSafeHwnd())
                DestroyWindow(h);
            else
                delete menu;
            return nullptr;
        }
        ::ShowWindow(menu->GetSafeHwnd(), SW_SHOW);
        ::SetForegroundWindow(menu->GetSafeHwnd());
        menu->SetAutoClose(TRUE);
        PumpUntil([&] { return menu->GetPaintCount() > 0; }, 2000);
        Pump(30);
        return menu;
    }
    // Hovers an item that opens a sub-menu; the sub-menu once it is open and painted, else null.
    COrvMenu* HoverSubMenu(COrvMenu* menu, CMenuItem* item) {
        pumpedinput::MoveTo(menu->GetSafeHwnd(), Centre(item));
        if (!PumpUntil([&] { return item->GetSubMenu() != nullptr; }, 2000)) return nullptr;
        COrvMenu* sub = item->GetSubMenu();
        PumpUntil([&] { return sub->GetPaintCount() > 0; }, 2000);
        return sub;
    }
    // Closes a menu with everything it opened and waits for their windows to go.
    void CloseAll(COrvMenu* menu, const std::vector<HWND>& windows) {
        menu->ClosePopup();
        EXPECT_TRUE(PumpUntil(
            [&] { return std::none_of(windows.begin(), windows.end(), [](HWND h) { return IsWindow(h); }); }, 2000));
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

// A row that opens a sub-menu shows an arrow at its right end: the menu's arrow picture when the
// skin gives one, else one the row draws in its title's colour; a row without a sub-menu shows none,
// and a plain row of the same title and size drawn first is not what the sub-menu row copies.
TEST_F(COrvMenuTest, ARowWithASubMenuShowsAnArrowAtItsRightEnd) {
    const CString folder = testfiles::TempFolder(L"menuimg");
    const COLORREF green = RGB(0, 160, 0), ink = RGB(56, 56, 56);
    ASSERT_TRUE(testfiles::WriteBytes(folder + L"arrow.bmp", testimages::Bmp(16, 8, [&](int, int) { return green; })));
    const CString pictured = WriteMenu(
        L"arrowed.xml", "<menu name='m' width='150' img-popuparrow='" + std::string((folder + L"arrow.bmp").ToUtf8()) +
                            "'><menuitem name='one' title='One'/>"
                            "<menuitem name='more' title='More'>"
                            "<menuitem name='sub1' title='Sub one'/></menuitem></menu>\n");
    const CString plainMore =
        WriteMenu(L"plain_more.xml", "<menu name='m' width='150'><menuitem name='more' title='More'/></menu>\n");
    const struct {
        const char* what;
        CString file;
        LPCWSTR row;
        bool drawnArrow;
        bool pictureArrow;
    } cases[] = {
        {"a plain row of the sub-menu row's title", plainMore, L"more", false, false},
        {"no arrow picture: the sub-menu row", menuFile, L"more", true, false},
        {"no arrow picture: a plain row", menuFile, L"one", false, false},
        {"an arrow picture: the sub-menu row", pictured, L"more", false, true},
        {"an arrow picture: a plain row", pictured, L"one", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Away from where the menu opens, so that no row is hovered.
        realinput::MoveTo(nullptr, POINT{1200, 1000}, realinput::Approach{true, realinput::Rounding::Down, 500});
        COrvMenu* menu = OpenFile(c.file, POINT{300, 300});
        ASSERT_NE(menu, nullptr);
        HWND h = menu->GetSafeHwnd();
        CMenuItem* item = Item(menu, c.row);
        ASSERT_NE(item, nullptr);
        CRect wr;
        GetWindowRect(h, &wr);
        const CRect rc = item->GetRect();
        // The last 24 pixels of the row, clear of its title.
        int inked = 0, pictureShown = 0;
        for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
            for (int x = rc.right - 24; x < rc.right - 1; ++x) {
                const COLORREF px = ScreenPixel(wr.left + x, wr.top + y);
                inked += Near(px, ink, 40) ? 1 : 0;
                pictureShown += Near(px, green, 6) ? 1 : 0;
            }
        }
        if (c.drawnArrow)
            EXPECT_GE(inked, 8);
        else
            EXPECT_EQ(inked, 0);
        if (c.pictureArrow)
            EXPECT_EQ(pictureShown, 8 * 8);
        else
            EXPECT_EQ(pictureShown, 0);
        menu->ClosePopup();
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    }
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

// The width a menu of the default face gives a title (its measure of the items' titles).
int TitleWidth(const CString& title) {
    std::unique_ptr<Gdiplus::Font> font = CreatePixelFont(OrvSystem::GetDefaultFont(CString()), 12.0f, 0);
    if (!font) return -1;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return GetTextBounds(*font, &format, title).Width;
}

// Simple "item" rows: ids counted from 100 in document order (a given id takes the counter's turn,
// a separator takes none), separator lines between them, and a menu without "width" exactly as
// wide as its widest item title plus the title indent plus 4; a factory-made row's title, wider
// still, does not widen it. A click on a row reports the row's id.
TEST_F(COrvMenuTest, SimpleItemsTakeIdsFromHundredAndTheWidestTitleSetsTheWidth) {
    const UINT line = static_cast<UINT>(-1);
    const struct Row {
        const char* xml;
        UINT id;
        const wchar_t* title;
    } rows[] = {
        {"<item title='Open'/>", 100, L"Open"},
        {"<item type='separator'/>", line, nullptr},
        {"<item title='The widest item title'/>", 101, L"The widest item title"},
        {"<item id='7' title='Seven'/>", 7, L"Seven"},
        {"<item title='Next'/>", 103, L"Next"},
    };
    const wchar_t factoryTitle[] = L"A factory-made row whose title is wider than all";
    std::string xml =
        "<menu name='m'><menuitem name='factory' title='" + std::string(CString(factoryTitle).ToUtf8()) + "'/>";
    int widest = 0;
    for (const Row& r : rows) {
        xml += r.xml;
        if (r.title) widest = std::max(widest, TitleWidth(r.title));
    }
    xml += "</menu>";
    // The widest title lies in the middle, well ahead of the others, and the factory row's title is
    // wider still: a width taken from any other title differs.
    ASSERT_GT(TitleWidth(L"The widest item title"), TitleWidth(L"Seven") + 20) << "titles are not measured";
    ASSERT_GT(TitleWidth(factoryTitle), widest + 20);
    const int width = widest + 30 + 4;

    COrvMenu* menu = OpenFile(WriteMenu(L"items.xml", xml), POINT{610, 410});
    ASSERT_NE(menu, nullptr);
    HWND h = menu->GetSafeHwnd();
    EXPECT_EQ(menu->GetMenuWidth(), width);
    CRect wr;
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr.Size(), CSize(width, 2 + 30 + 30 + 4 + 30 + 30 + 30 + 2));

    // The factory row first, then the rows in document order, laid out top to bottom.
    const std::vector<CControlBase*>& controls = menu->GetControls();
    ASSERT_EQ(controls.size(), 1 + std::size(rows));
    EXPECT_EQ(controls[0]->GetName(), L"factory");
    int y = 2 + 30;
    CMenuItem* seven = nullptr;
    for (size_t i = 0; i < std::size(rows); ++i) {
        CControlBase* c = controls[i + 1];
        auto* item = dynamic_cast<CMenuItem*>(c);
        SCOPED_TRACE(rows[i].xml);
        EXPECT_EQ(c->GetID(), rows[i].id);
        if (rows[i].id == line) {
            EXPECT_EQ(item, nullptr);
            EXPECT_EQ(c->GetRect(), CRect(30 + 4, y + 1, width - 9, y + 2));
            // The line on the screen, the row above it plain.
            EXPECT_TRUE(Near(ScreenPixel(wr.left + 40, wr.top + y + 1), RGB(227, 229, 230), 3))
                << std::hex << ScreenPixel(wr.left + 40, wr.top + y + 1);
            EXPECT_EQ(ScreenPixel(wr.left + 40, wr.top + y - 1), RGB(255, 255, 255));
            y += 4;
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetTitle(), rows[i].title);
        EXPECT_EQ(item->GetRect(), CRect(2, y, width - 2, y + 30));
        if (rows[i].id == 7) seven = item;
        y += 30;
    }
    // The menu's face and its frame line end at its width: the dialog's grey lies beside them.
    const COLORREF grey = RGB(128, 128, 128);
    EXPECT_EQ(ScreenPixel(wr.right - 2, wr.top + 1), RGB(255, 255, 255));
    EXPECT_FALSE(Near(ScreenPixel(wr.right - 1, wr.top + 1), grey));
    EXPECT_TRUE(Near(ScreenPixel(wr.right, wr.top + 1), grey)) << std::hex << ScreenPixel(wr.right, wr.top + 1);

    ASSERT_NE(seven, nullptr);
    pumpedinput::ClickAt(h, Centre(seven));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    EXPECT_EQ(handler->upIds, std::vector<UINT>{7});
}

// Presets queued before the menu loads change its own rows, and the item that opens a sub-menu
// copies them into it, so they reach every menu of the chain; later presets of a name win.
const char kPresetMenuXml[] =
    "<menu name='m' width='150'>"
    " <menuitem name='one' title='One'/>"
    " <menuitem name='gone' title='Gone'/>"
    " <menuitem name='more' title='More'>"
    "  <menuitem name='renamed' title='Old title'/>"
    "  <menuitem name='hidden' title='Hidden'/>"
    "  <menuitem name='off' title='Off'/>"
    "  <menuitem name='ticked' title='Ticked' select='1'/>"
    "  <menuitem name='deeper' title='Deeper'>"
    "   <menuitem name='deep' title='Deep'/>"
    "  </menuitem>"
    " </menuitem>"
    "</menu>";

TEST_F(COrvMenuTest, PresetsChangeTheMenuAndReachEverySubMenuItOpens) {
    const int live = CDlgPopup::GetLiveCount();
    COrvMenu* menu = OpenFile(WriteMenu(L"presets.xml", kPresetMenuXml), POINT{300, 300}, [](COrvMenu& m) {
        m.SetItemVisible(L"gone", FALSE);
        m.SetItemTitle(L"renamed", L"First title");
        m.SetItemTitle(L"renamed", L"New title");
        m.SetItemVisible(L"hidden", FALSE);
        m.SetItemDisable(L"off", TRUE);
        m.SetItemCheck(L"ticked", 1);
        m.SetItemTitle(L"deep", L"Deep title");
        m.SetItemTitle(L"nosuch", L"Nothing");
    });
    ASSERT_NE(menu, nullptr);
    HWND top = menu->GetSafeHwnd();
    ASSERT_TRUE(Item(menu, L"gone") && Item(menu, L"one") && Item(menu, L"more"));
    CRect rc;
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.Height(), 2 + 30 + 30 + 2);  // "gone" takes no space
    EXPECT_EQ(Item(menu, L"gone")->GetRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(Item(menu, L"one")->GetTitle(), L"One");

    COrvMenu* sub = HoverSubMenu(menu, Item(menu, L"more"));
    ASSERT_NE(sub, nullptr);
    HWND subWnd = sub->GetSafeHwnd();
    CMenuItem* renamed = Item(sub, L"renamed");
    CMenuItem* off = Item(sub, L"off");
    ASSERT_TRUE(renamed && off && Item(sub, L"hidden") && Item(sub, L"ticked"));
    EXPECT_EQ(renamed->GetTitle(), L"New title");
    EXPECT_FALSE(Item(sub, L"hidden")->IsVisible());
    EXPECT_TRUE(Item(sub, L"ticked")->GetCheck());
    EXPECT_TRUE(off->GetDisable());
    GetWindowRect(subWnd, &rc);
    EXPECT_EQ(rc.Height(), 2 + 4 * 30 + 2);  // "hidden" takes no space
    // The pointer on the disabled row leaves it plain; on a row beside it, that row hovers.
    const COLORREF plain = RGB(255, 255, 255);
    pumpedinput::MoveTo(subWnd, Centre(renamed));
    EXPECT_TRUE(PumpUntil([&] { return RowFace(subWnd, renamed) != plain; }, 2000));
    pumpedinput::MoveTo(subWnd, Centre(off));
    EXPECT_TRUE(PumpUntil([&] { return RowFace(subWnd, renamed) == plain; }, 2000));
    EXPECT_EQ(RowFace(subWnd, off), plain);
    EXPECT_FALSE(off->IsHover());

    COrvMenu* deeper = HoverSubMenu(sub, Item(sub, L"deeper"));
    ASSERT_NE(deeper, nullptr);
    ASSERT_NE(Item(deeper, L"deep"), nullptr);
    EXPECT_EQ(Item(deeper, L"deep")->GetTitle(), L"Deep title");
    CloseAll(menu, {top, subWnd, deeper->GetSafeHwnd()});
    EXPECT_TRUE(PumpUntil([&] { return CDlgPopup::GetLiveCount() == live; }, 2000));
}

// A "menuitem" that names another menu file stands for that file's rows, in its place; each row
// so added keeps the file, so its sub-menu is read from there.
TEST_F(COrvMenuTest, IncludedMenuFileSuppliesRowsAndTheirSubMenus) {
    const CString part = WriteMenu(L"part.xml",
                                   "<menu name='part'>"
                                   " <menuitem name='p1' title='Part one'/>"
                                   " <menuitem name='p2' title='Part two'>"
                                   "  <menuitem name='p2a' title='From the part'/>"
                                   " </menuitem>"
                                   "</menu>");
    const std::string xml =
        "<menu name='m' width='150'><menuitem name='one' title='One'/><menuitem name='stand' menu='" +
        std::string(part.ToUtf8()) + "'/><menuitem name='last' title='Last'/></menu>";
    COrvMenu* menu = OpenFile(WriteMenu(L"including.xml", xml), POINT{300, 300});
    ASSERT_NE(menu, nullptr);
    HWND top = menu->GetSafeHwnd();
    std::vector<CString> names;
    for (CControlBase* c : menu->GetControls()) names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<CString>{L"one", L"p1", L"p2", L"last"}));
    CRect rc;
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.Height(), 2 + 4 * 30 + 2);
    CMenuItem* p2 = Item(menu, L"p2");
    ASSERT_TRUE(p2 && Item(menu, L"p1") && Item(menu, L"one"));
    EXPECT_EQ(p2->GetRect(), CRect(2, 62, 148, 92));
    EXPECT_EQ(Item(menu, L"p1")->GetMenuXml(), part);
    EXPECT_EQ(p2->GetMenuXml(), part);
    EXPECT_TRUE(Item(menu, L"one")->GetMenuXml().IsEmpty());

    COrvMenu* sub = HoverSubMenu(menu, p2);
    ASSERT_NE(sub, nullptr);
    HWND subWnd = sub->GetSafeHwnd();
    EXPECT_EQ(sub->GetXmlFile(), part);
    CMenuItem* p2a = Item(sub, L"p2a");
    ASSERT_NE(p2a, nullptr);
    pumpedinput::ClickAt(subWnd, Centre(p2a));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(top) && !IsWindow(subWnd); }, 2000));
    EXPECT_EQ(handler->ups, std::vector<CString>{L"p2a"});
}

// An open sub-menu closes when the pointer comes onto another row of its menu, straight from the
// opening row or back from the sub-menu; a place of the menu without a row leaves it open. The
// menu stays open and active, and the opening row opens a new sub-menu when it is hovered again.
TEST_F(COrvMenuTest, SubMenuClosesWhenThePointerMovesToAnotherRowOfItsMenu) {
    const struct Case {
        bool margin;         // first onto the top margin of the menu
        const wchar_t* via;  // then onto this row of the sub-menu, when not null
        const wchar_t* to;
    } cases[] = {{false, nullptr, L"last"}, {true, L"sub2", L"one"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.to).ToUtf8());
        COrvMenu* menu = OpenTray(POINT{300, 600});
        ASSERT_NE(menu, nullptr);
        HWND top = menu->GetSafeHwnd();
        CMenuItem* more = Item(menu, L"more");
        CMenuItem* to = Item(menu, c.to);
        ASSERT_TRUE(more && to);
        COrvMenu* sub = HoverSubMenu(menu, more);
        ASSERT_NE(sub, nullptr);
        HWND subWnd = sub->GetSafeHwnd();
        if (c.margin) {  // no row there
            pumpedinput::MoveTo(top, POINT{1, 1});
            ASSERT_TRUE(PumpUntil([&] { return !more->IsHover(); }, 2000));
            Pump(100);
            ASSERT_EQ(more->GetSubMenu(), sub);  // (sub is used below)
            EXPECT_TRUE(IsWindowVisible(subWnd));
        }
        if (c.via) {
            CMenuItem* via = Item(sub, c.via);
            ASSERT_NE(via, nullptr);
            pumpedinput::MoveTo(subWnd, Centre(via));
            ASSERT_TRUE(PumpUntil([&] { return via->IsHover(); }, 2000));
            EXPECT_TRUE(IsWindow(subWnd));
        }
        pumpedinput::MoveTo(top, Centre(to));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(subWnd); }, 2000));
        EXPECT_EQ(more->GetSubMenu(), nullptr);
        EXPECT_TRUE(IsWindowVisible(top));
        EXPECT_EQ(GetForegroundWindow(), top);
        EXPECT_TRUE(PumpUntil([&] { return RowFace(top, to) != RGB(255, 255, 255); }, 2000));
        COrvMenu* again = HoverSubMenu(menu, more);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(IsWindowVisible(again->GetSafeHwnd()));
        CloseAll(menu, {top, again->GetSafeHwnd()});
    }
    EXPECT_TRUE(handler->ups.empty());
}

// A menu is pushed to the screen once as it opens, before it shows: Open returns with its image
// pushed (it used to be posted, and the shown window's paint and its activation pushed it twice
// more). Rows drawn again at a later opening, copied from the rows cache, are the rows drawn the
// first time, pixel for pixel.
TEST_F(COrvMenuTest, OpeningPushesTheImageOnceBeforeShowingAndReopenedRowsMatchTheFirstDrawing) {
    const CString file = WriteMenu(L"plain.xml",
                                   "<menu name='m' width='150'><item title='Alpha'/><item type='separator'/>"
                                   "<item title='Beta gamma'/><item title='Delta'/></menu>\n");
    // The rows of a menu drawn into a white image of its size.
    auto rows = [](COrvMenu* menu) {
        CRect wr;
        GetWindowRect(menu->GetSafeHwnd(), &wr);
        const CRect client(0, 0, wr.Width(), wr.Height());
        void* bits = nullptr;
        HBITMAP dib = Create32BitTopDownDib(client.Width(), client.Height(), &bits);
        CDC dc;
        dc.CreateCompatibleDC(static_cast<CDC*>(nullptr));
        HGDIOBJ old = dc.SelectObject(dib);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        for (CControlBase* c : menu->GetControls()) c->Draw(dc, client);
        ::GdiFlush();
        const DWORD* px = static_cast<const DWORD*>(bits);
        std::vector<DWORD> image(px, px + client.Width() * client.Height());
        dc.SelectObject(old);
        ::DeleteObject(dib);
        return image;
    };
    std::vector<DWORD> first;
    for (int opening = 0; opening < 2; ++opening) {
        COrvMenu* menu = COrvMenu::Open(file, main, main->GetSafeHwnd(), CPoint(300, 300), nullptr, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        HWND h = menu->GetSafeHwnd();
        EXPECT_EQ(menu->GetPaintCount(), 1) << "opening " << opening;
        Pump(100);
        EXPECT_EQ(menu->GetPaintCount(), 1) << "opening " << opening;
        EXPECT_EQ(ScreenPixel(300 + 100, 300 + 1), RGB(255, 255, 255));
        const std::vector<DWORD> drawn = rows(menu);
        if (opening == 0)
            first = drawn;
        else
            EXPECT_TRUE(drawn == first) << "the rows of the second opening differ from the first";
        menu->ClosePopup();
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }, 2000));
    }
}

}  // namespace
