// Tab controls in real dialogs under the display server, driven by real mouse input: clicks on
// tabs switch the pages on screen, an outlink tab only notifies, a tab button reports itself, a
// slide runs to its end on the dialog's tick, and the vertical strip works the same way.
#include <gtest/gtest.h>
#include "controls/containers/COrvTabCtrl.h"
#include "core/system/COrvHandler.h"
#include "tests/containers/TabTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TooltipProbe.h"
#include "windows/CDlgBase.h"
#include <vector>

namespace {

using testpump::PumpUntil;

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

class RecordingHandler : public COrvHandler {
public:
    struct Seen {
        UINT msg;
        WPARAM wParam;
    };
    LRESULT OnOrvMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM) override {
        seen.push_back({msg, wParam});
        return 0;
    }
    std::vector<Seen> seen;
};

// Three pages, each one rectangle of its own colour over the whole page.
CString Pages(LPCWSTR pos) {
    CString out;
    const LPCWSTR colours[3] = {L"FF0000", L"00FF00", L"0000FF"};
    for (int i = 0; i < 3; ++i) {
        CString one;
        one.Format(L"<tab name='p%d' title='Page %d' pos='%s'><rect pos='0,0,-0,-0' color='%s'/></tab>", i, i, pos,
                   colours[i]);
        out += one;
    }
    return out;
}

class TabCtrlWindowTest : public ::testing::Test {
protected:
    void Open(const CString& body) {
        dialog = new CDlgBase(102, nullptr);
        CString xml = L"<dlg width='340' height='260' crbk='202020'><body>";
        xml += body;
        xml += L"</body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        tab = dynamic_cast<COrvTabCtrl*>(dialog->GetControl(50u));
        ASSERT_NE(tab, nullptr);
        tab->SetHandler(&handler);
    }
    void TearDown() override {
        if (tab) tab->SetHandler(nullptr);
        delete dialog;
        testpump::Pump(20);
    }
    bool Shows(int x, int y, COLORREF c) {
        return PumpUntil([&] { return WindowPixel(hwnd, x, y) == c; });
    }
    void ClickAt(int x, int y) {
        realinput::Approach how;
        how.waitMs = 1000;
        realinput::Click(hwnd, POINT{x, y}, how);
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvTabCtrl* tab = nullptr;
    RecordingHandler handler;
};

TEST_F(TabCtrlWindowTest, ClickingTabsSwitchesPagesAndOnlyTheCurrentPageShows) {
    Open(L"<tabctrl id='50' name='tabs' pos='10,10,330,250' tab-height='30' item-width='90' crtext='FFFFFF'>" +
         Pages(L"0,30,-0,-0") + L"</tabctrl>");
    EXPECT_TRUE(Shows(170, 150, kRed));
    ClickAt(135, 25);  // the second tab
    ASSERT_TRUE(PumpUntil([&] { return tab->GetSelectItem() == 1; }));
    EXPECT_TRUE(Shows(170, 150, kGreen));
    EXPECT_TRUE(Shows(15, 245, kGreen));
    ClickAt(225, 25);
    ASSERT_TRUE(PumpUntil([&] { return tab->GetSelectItem() == 2; }));
    EXPECT_TRUE(Shows(170, 150, kBlue));
    EXPECT_TRUE(Shows(325, 245, kBlue));
    ASSERT_EQ(handler.seen.size(), 2u);
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 1u);
    EXPECT_EQ(handler.seen[1].wParam, 2u);
    // The current tab once more: nothing.
    ClickAt(225, 25);
    testpump::Pump(100);
    EXPECT_EQ(handler.seen.size(), 2u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tab->GetItem(i)->pControl->IsVisible(), i == 2) << i;
}

TEST_F(TabCtrlWindowTest, OutlinkTabOnlyNotifiesAndATabButtonReportsItsOwnMessage) {
    Open(
        L"<tabctrl id='50' name='tabs' pos='10,10,330,250' tab-height='30' item-width='90' "
        L"img-tabbtn='skin:tab_btn'>" +
        Pages(L"0,30,-0,-0") + L"<tab name='web' title='Web' outlink='true'/></tabctrl>");
    EXPECT_TRUE(Shows(170, 150, kRed));
    ClickAt(300, 35);  // the outlink tab, clear of its button
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 3u);
    EXPECT_EQ(tab->GetSelectItem(), 0);
    testpump::Pump(60);
    EXPECT_EQ(WindowPixel(hwnd, 170, 150), kRed);

    // The button of the third tab, a tab that is not current: its own message, no switch.
    handler.seen.clear();
    const CRect button = tab->GetItem(2)->rcButton;
    const int bx = 10 + button.left + 5, by = 10 + button.top + 5;
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::MoveTo(hwnd, POINT{bx - 30, by + 10}, how);
    realinput::MoveTo(hwnd, POINT{bx, by}, how);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_CONTROL_BUTTON));
    EXPECT_EQ(handler.seen[0].wParam, 2u);
    EXPECT_TRUE(Shows(bx, by, TabTestSkin::kButtonCells[2]));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    testpump::Pump(60);
    EXPECT_EQ(tab->GetSelectItem(), 0);
    EXPECT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(WindowPixel(hwnd, 170, 150), kRed);
}

// Resting on a tab shows its page's "tip" in the dialog's tooltip, on the current tab as on any
// other; a caption that does not fit its tab shows there whole instead.
TEST_F(TabCtrlWindowTest, TabsShowTheirPagesTipOrTheirCutCaptionInTheDialogsTooltip) {
    const CString longCaption = L"A caption far too long for ninety pixels";
    Open(
        L"<tabctrl id='50' name='tabs' pos='10,10,330,250' tab-height='30' item-width='90'>"
        L"<tab name='p0' title='One' tip='About page one' pos='0,30,-0,-0'/>"
        L"<tab name='p1' title='Two' tip='About page two' pos='0,30,-0,-0'/>"
        L"<tab name='p2' title='" +
        longCaption + L"' pos='0,30,-0,-0'/></tabctrl>");
    const struct {
        int x;
        CString shown;
    } cases[] = {{145, L"About page two"}, {55, L"About page one"}, {235, longCaption}};
    for (const auto& c : cases) EXPECT_TRUE(tooltipprobe::Shows(hwnd, POINT{c.x, 25}, c.shown)) << c.x;
}

TEST_F(TabCtrlWindowTest, SlideRunsToItsEndOnTheDialogsTick) {
    Open(
        L"<tabctrl id='50' name='tabs' pos='10,10,330,250' tab-height='30' item-width='90' animate='1' "
        L"animate-count='8'>" +
        Pages(L"0,30,-0,-0") + L"</tabctrl>");
    EXPECT_TRUE(Shows(170, 150, kRed));
    ClickAt(225, 25);
    ASSERT_TRUE(PumpUntil([&] { return tab->GetSelectItem() == 2; }));
    // Part way, both pages are on screen: the old one on the left, the new one on the right.
    bool both = false;
    PumpUntil(
        [&] {
            both = both || (WindowPixel(hwnd, 14, 150) == kRed && WindowPixel(hwnd, 325, 150) == kBlue);
            return !tab->IsSliding();
        },
        3000);
    EXPECT_TRUE(both);
    ASSERT_FALSE(tab->IsSliding());
    EXPECT_EQ(tab->GetSlideOffset(), 320);
    EXPECT_TRUE(Shows(14, 150, kBlue));
    EXPECT_TRUE(Shows(325, 245, kBlue));
    EXPECT_FALSE(tab->GetItem(0)->pControl->IsVisible());
}

TEST_F(TabCtrlWindowTest, VerticalStripSwitchesPagesAndDrawsItsSeparators) {
    Open(
        L"<tabctrl id='50' name='tabs' pos='10,10,330,250' tab-type='vertical' tab-width='80' item-height='40' "
        L"img-sep='skin:tab_sep' crtext='FFFFFF'>" +
        Pages(L"80,0,-0,-0") + L"</tabctrl>");
    EXPECT_TRUE(Shows(200, 130, kRed));
    EXPECT_TRUE(Shows(50, 60, TabTestSkin::kSep));  // below the first tab
    ClickAt(50, 85);                                // the second tab: 80 to 120
    ASSERT_TRUE(PumpUntil([&] { return tab->GetSelectItem() == 1; }));
    EXPECT_TRUE(Shows(200, 130, kGreen));
    EXPECT_TRUE(Shows(95, 245, kGreen));
    EXPECT_EQ(handler.seen.size(), 1u);
}

}  // namespace
