// List controls in real dialogs under the display server, driven by real mouse and key input:
// rows show, the wheel scrolls, a press selects and reports, a check toggles on release, a link
// reports at once and carries its action out once later, and Up and Down move the selection.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvListCtrl.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/items/ListTestSkin.h"
#include "tests/items/RowProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TooltipProbe.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <vector>

namespace {

using testpump::PumpUntil;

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
        LPARAM lParam;
    };
    LRESULT OnOrvMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({msg, wParam, lParam});
        if (onMessage) onMessage(msg, wParam, lParam);
        return 0;
    }
    std::vector<Seen> seen;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

std::vector<CString> g_links;
void RecordLink(const CString& target) { g_links.push_back(target); }

// Row i's own back colour.
COLORREF RowColour(int i) { return RGB(20 + (i * 37) % 200, 200 - (i * 23) % 180, (i * 53) % 250); }

CString Rows(int count, LPCWSTR extra = L"") {
    CString out;
    for (int i = 0; i < count; ++i) {
        const COLORREF c = RowColour(i);
        CString one;
        one.Format(L"<row id='r%d' crback='%02X%02X%02X' %s/>", i, GetRValue(c), GetGValue(c), GetBValue(c), extra);
        out += one;
    }
    return out;
}

// The list lies at (10, 10) in the dialog, 200 x 100 pixels (192 of rows and the bar).
const int kLeft = 10, kTop = 10;

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ListTestSkin::Ensure();
        g_links.clear();
        OrvSystem::openLinkHook = RecordLink;
    }
    // beside: more controls in the dialog, right of the list; inPanel: the list lies in a panel
    // "holder" that covers the dialog, so it can be taken away.
    void Open(const CString& attributes, const CString& rows, const CString& beside = CString(), bool inPanel = false) {
        dialog = new CDlgBase(ListTestSkin::kTemplate, nullptr);
        CString xml = L"<dlg width='300' height='200' crbk='202020'><body>";
        if (inPanel) xml += L"<div name='holder' pos='0,0,300,200'>";
        xml += L"<listctrl id='60' name='list' pos='10,10,210,110' ";
        xml += attributes;
        xml += L">";
        xml += rows;
        xml += L"</listctrl>";
        if (inPanel) xml += L"</div>";
        xml += beside + L"</body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(ListTestSkin::kTemplate, nullptr));
        // Listed, so that queued actions find it again.
        OrvSystem::Instance()->AddOrvDialog(dialog);
        hwnd = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        list = dynamic_cast<COrvListCtrl*>(dialog->GetControl(60u));
        ASSERT_NE(list, nullptr);
        list->SetHandler(&handler);
    }
    void TearDown() override {
        OrvSystem::openLinkHook = nullptr;
        Close();
    }
    // The dialog goes, with what the handler and the links saw, so a test can open another.
    void Close() {
        if (list) list->SetHandler(nullptr);
        if (dialog) OrvSystem::Instance()->RemoveOrvDialog(dialog);
        testpump::Pump(20);
        dialog = nullptr;
        list = nullptr;
        handler.seen.clear();
        handler.onMessage = nullptr;
        g_links.clear();
    }
    bool Shows(int x, int y, COLORREF c) {
        return PumpUntil([&] { return WindowPixel(hwnd, x, y) == c; });
    }
    realinput::Approach How() {
        realinput::Approach how;
        how.waitMs = 1000;
        return how;
    }
    void ClickAt(int x, int y) { realinput::Click(hwnd, POINT{x, y}, How()); }
    // Moves onto the point from beside it, so the list sees the pointer arrive.
    void HoverAt(int x, int y) {
        realinput::MoveTo(hwnd, POINT{x + 3, y + 3}, How());
        realinput::MoveTo(hwnd, POINT{x, y}, How());
        testpump::Pump(30);
    }
    // The bar's thumb pressed in its middle and dragged down 10 pixels a step.
    void DragThumbDown(COrvScroll* bar, int steps) {
        const CRect thumb = bar->GetThumbRect();
        const POINT from = {thumb.CenterPoint().x, thumb.CenterPoint().y};
        realinput::MoveTo(hwnd, from, How());
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
        testpump::Pump(30);
        for (int step = 1; step <= steps; ++step) {
            realinput::MoveTo(hwnd, POINT{from.x, from.y + 10 * step}, How());
            testpump::Pump(20);
        }
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
    }
    void PressKey(WORD vk) {
        realinput::Key(vk, false);
        realinput::Key(vk, true);
        testpump::Pump(60);
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvListCtrl* list = nullptr;
    RecordingHandler handler;
};

TEST_F(ListWindowTest, RowsShowAndTheWheelScrollsThem) {
    Open(L"row-height='20'", Rows(30));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Shows(kLeft + 150, kTop + 20 * i + 10, RowColour(i))) << i;
    ASSERT_TRUE(list->GetVScroll()->GetShow());
    // Notch by notch towards the end: the rows move up and later rows come into view.
    for (int notch = 0; notch < 40; ++notch) {
        realinput::Wheel(hwnd, POINT{kLeft + 100, kTop + 50}, -120, How());
        testpump::Pump(15);
    }
    ASSERT_TRUE(PumpUntil([&] { return list->GetScrollOffset() > 100; }));
    testpump::Pump(60);
    const int64_t offset = list->GetScrollOffset();
    const int row = static_cast<int>((offset + 50) / 20);
    EXPECT_TRUE(Shows(kLeft + 150, kTop + 50, RowColour(row))) << row;
    EXPECT_EQ(list->GetFirstViewRow(), static_cast<int>(offset / 20));
}

// Regression: the row under the pointer was found again only when the pointer moved, so after a
// wheel notch the row that had scrolled away stayed hovered, and a press where the pointer rested
// was taken as one beside the hovered row and lost.
TEST_F(ListWindowTest, AfterAWheelNotchTheRowUnderTheRestingPointerIsHoveredAndTakesTheClick) {
    Open(L"row-height='20'", Rows(30));
    // Low in row 2, so that a notch of less than a row brings row 3 under the pointer.
    const POINT at = {kLeft + 100, kTop + 55};
    HoverAt(at.x, at.y);
    ASSERT_TRUE(PumpUntil([&] { return list->GetHoverRow() == 2; }));
    realinput::Wheel(hwnd, at, -WHEEL_DELTA, How());
    ASSERT_TRUE(PumpUntil([&] { return list->GetScrollOffset() > 0; }));
    testpump::Pump(60);
    const int under = static_cast<int>((list->GetScrollOffset() + 55) / 20);
    ASSERT_NE(under, 2);
    EXPECT_EQ(list->GetHoverRow(), under);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, static_cast<WPARAM>(under));
}

TEST_F(ListWindowTest, DraggingTheBarsThumbScrollsTheRows) {
    Open(L"row-height='20'", Rows(30));
    ASSERT_TRUE(Shows(kLeft + 150, kTop + 10, RowColour(0)));
    ASSERT_FALSE(list->GetVScroll()->GetThumbRect().IsRectEmpty());
    DragThumbDown(list->GetVScroll(), 4);
    ASSERT_TRUE(PumpUntil([&] { return list->GetScrollOffset() > 40; }));
    testpump::Pump(60);
    const int row = static_cast<int>((list->GetScrollOffset() + 10) / 20);
    EXPECT_TRUE(Shows(kLeft + 150, kTop + 10, RowColour(row))) << row;
}

TEST_F(ListWindowTest, APressSelectsTheRowAndReportsIt) {
    Open(L"row-height='20' down-row='1' crrowcurrent='0,0,255' crrowhover='0,255,0'", Rows(5));
    HoverAt(kLeft + 100, kTop + 50);  // row 2
    EXPECT_TRUE(Shows(kLeft + 150, kTop + 50, RGB(0, 255, 0)));
    ClickAt(kLeft + 100, kTop + 50);
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 2u);
    EXPECT_EQ(handler.seen[0].lParam, -1);
    EXPECT_EQ(list->GetSelectRow(), 2);
    EXPECT_TRUE(Shows(kLeft + 150, kTop + 50, RGB(0, 0, 255)));
    // A double click reports the row too.
    handler.seen.clear();
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& s : handler.seen)
            if (s.msg == MSG_BUTTON_DBLCLK) return true;
        return false;
    }));
}

// Resting on a row whose title, or else whose second line, does not fit the list shows that text
// whole in the dialog's tooltip; the row above it, whose texts fit, shows none of its own.
TEST_F(ListWindowTest, ARowThatDoesNotFitShowsItsTextInTheDialogsTooltip) {
    const CString longText = L"A text far too long to fit in a list of two hundred pixels";
    const struct {
        CString texts;
        CString shown;
    } cases[] = {{L"title='" + longText + L"'", longText}, {L"title='Short' content='" + longText + L"'", longText}};
    for (const auto& c : cases) {
        Open(L"row-height='30'", L"<row id='fits' title='Fits'/><row id='cut' " + c.texts + L"/>");
        EXPECT_TRUE(tooltipprobe::Shows(hwnd, POINT{kLeft + 60, kTop + 45}, c.shown));
        Close();
    }
}

TEST_F(ListWindowTest, ACheckToggleIsReportedOnReleaseNotOnPress) {
    CString extra;
    extra.Format(L"check='0' title='' ");
    CString attributes;
    attributes.Format(L"row-height='20' img-check='%s'", ListTestSkin::Picture(L"check.bmp").GetString());
    Open(attributes, Rows(4, extra));
    // Row 1's box: cell 10 x 10, centred: top gap (20 - 10) / 2 + 1 = 6.
    const int bx = kLeft + 5, by = kTop + 20 + 6 + 5;
    EXPECT_TRUE(Shows(bx, by, ListTestSkin::kCheckCells[0]));
    HoverAt(bx, by);
    EXPECT_TRUE(Shows(bx, by, ListTestSkin::kCheckCells[1]));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    testpump::Pump(80);
    EXPECT_TRUE(handler.seen.empty());
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_CHECK));
    EXPECT_EQ(handler.seen[0].wParam, 1u);
    EXPECT_EQ(handler.seen[0].lParam, 1);
    EXPECT_EQ(list->GetItemCheck(1), 1);
    EXPECT_TRUE(Shows(bx, by, ListTestSkin::kCheckCells[4]));
}

TEST_F(ListWindowTest, ALinkReportsAtOnceAndItsActionRunsOnceLater) {
    Open(L"row-height='20'", Rows(4, L"title='' link2='Open' linkaction2='link:http://example.invalid/x'"));
    // Rendering placed the links; the second row's link is where it was drawn.
    ASSERT_TRUE(PumpUntil([&] { return !list->GetItemLinkRect(1, 1).IsRectEmpty(); }));
    const CRect link = list->GetItemLinkRect(1, 1);
    const int x = kLeft + link.CenterPoint().x, y = kTop + link.CenterPoint().y;
    size_t linksWhenReported = 99;
    handler.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == MSG_BUTTON_DOWN) linksWhenReported = g_links.size();
    };
    HoverAt(x, y);
    ClickAt(x, y);
    ASSERT_TRUE(PumpUntil([&] { return g_links.size() == 1; }));
    ASSERT_FALSE(handler.seen.empty());
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 1u);
    EXPECT_EQ(handler.seen[0].lParam, 1);
    EXPECT_EQ(linksWhenReported, 0u);  // the action waits for its task
    EXPECT_TRUE(g_links[0] == L"http://example.invalid/x");
    testpump::Pump(200);
    EXPECT_EQ(g_links.size(), 1u);
}

// The action text was taken at the press: a handler that deletes the row does not stop it; one
// that takes the list itself away does.
TEST_F(ListWindowTest, LinkActionRunsAfterItsRowIsDeletedButNotAfterItsListIsGone) {
    const struct {
        const char* what;
        bool removeList;
        size_t runs;
    } cases[] = {{"row deleted", false, 1u}, {"list removed", true, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(L"row-height='20'", Rows(4, L"title='' link1='Open' linkaction1='link:http://example.invalid/y'"),
             CString(), true);
        ASSERT_TRUE(PumpUntil([&] { return !list->GetItemLinkRect(2, 0).IsRectEmpty(); }));
        const CRect link = list->GetItemLinkRect(2, 0);
        int countAfter = -1;
        handler.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) {
            if (msg != MSG_BUTTON_DOWN) return;
            if (c.removeList) {
                list->SetHandler(nullptr);
                dialog->GetControl(CString(L"holder"))->RemoveControl(list);
                list = nullptr;
            } else {
                list->DeleteItem(static_cast<int>(wParam));
                countAfter = list->GetItemCount();
            }
        };
        const int x = kLeft + link.CenterPoint().x, y = kTop + link.CenterPoint().y;
        HoverAt(x, y);
        ClickAt(x, y);
        ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
        if (!c.removeList) EXPECT_EQ(countAfter, 3);
        if (c.runs) ASSERT_TRUE(PumpUntil([&] { return g_links.size() == c.runs; }));
        testpump::Pump(300);
        EXPECT_EQ(g_links.size(), c.runs);
        if (!g_links.empty()) EXPECT_TRUE(g_links[0] == L"http://example.invalid/y");
        Close();
    }
}

TEST_F(ListWindowTest, UpAndDownMoveTheSelectionAndFromPastTheEndGoToTheLastRow) {
    Open(L"row-height='20' down-row='1' crrowcurrent='0,0,255'", Rows(8));
    ClickAt(kLeft + 100, kTop + 30);  // row 1
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectRow() == 1; }));
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(list->GetSelectRow(), 3);
    EXPECT_TRUE(Shows(kLeft + 150, kTop + 70, RGB(0, 0, 255)));
    PressKey(VK_UP);
    EXPECT_EQ(list->GetSelectRow(), 2);
    // Further down than the view: the list scrolls to keep the selection in sight.
    for (int i = 0; i < 5; ++i) PressKey(VK_DOWN);
    EXPECT_EQ(list->GetSelectRow(), 7);
    ASSERT_TRUE(PumpUntil([&] { return list->GetLastViewRow() == 7; }));
    // Rows taken away under the selection: both keys go to the last row that is left.
    for (int i = 0; i < 5; ++i) list->DeleteItem(3);
    ASSERT_EQ(list->GetItemCount(), 3);
    PressKey(VK_DOWN);
    EXPECT_EQ(list->GetSelectRow(), 2);
    for (int i = 0; i < 2; ++i) list->DeleteItem(2 - i);
    PressKey(VK_UP);
    EXPECT_EQ(list->GetSelectRow(), 0);
}

// Regression: a bar forwarded its own report whenever the id matched, so the bars that lists and
// panels route back to themselves reached the dialog's handlers as ids 1 and 2 on every scroll of
// their content. A bar that the skin places in the dialog still reports.
TEST_F(ListWindowTest, AControlsOwnBarsReportToItAloneAndABarOfTheSkinToTheHandlers) {
    Open(L"row-height='20'", Rows(30),
         L"<div name='panel' pos='215,10,265,110'><rect pos='0,0,40,400' color='00FF00'/></div>"
         L"<scrollv name='bar' id='31' pos='275,10,287,190' maxrange='1000' pagerange='100'/>");
    list->SetHandler(nullptr);
    dialog->SetHandler(&handler);
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(CString(L"panel")));
    auto* standing = dynamic_cast<COrvScroll*>(dialog->GetControl(31u));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(standing, nullptr);
    auto scrollReports = [&] {
        int n = 0;
        for (const auto& s : handler.seen) n += s.msg == MSG_SCROLL_CHANGE ? 1 : 0;
        return n;
    };
    // Each bar's thumb dragged down, then the wheel over the content; only the skin's bar reports.
    const struct {
        COrvScroll* bar;
        POINT wheelAt;
        bool reports;
    } cases[] = {
        {list->GetVScroll(), {kLeft + 100, kTop + 50}, false},
        {panel->GetVScroll(), {235, 60}, false},
        {standing, {0, 0}, true},
    };
    for (const auto& c : cases) {
        handler.seen.clear();
        ASSERT_TRUE(c.bar->GetShow());
        const int before = c.bar->GetScrollCurrentPos();
        DragThumbDown(c.bar, 3);
        ASSERT_TRUE(PumpUntil([&] { return c.bar->GetScrollCurrentPos() > before; }));
        if (c.wheelAt.x != 0) {
            realinput::Wheel(hwnd, c.wheelAt, -WHEEL_DELTA, How());
            testpump::Pump(60);
        }
        testpump::Pump(60);
        if (c.reports)
            EXPECT_GT(scrollReports(), 0);
        else
            EXPECT_EQ(scrollReports(), 0);
    }
    dialog->SetHandler(nullptr);
}

// The list maps the bar the way the grid and the tree do: the selected row stays whole in view.
TEST_F(ListWindowTest, UpAndDownKeepTheSelectedRowWholeInViewThroughAHundredThousandRows) {
    Open(L"row-height='20' down-row='1' crrowcurrent='0,0,255'", CString());
    for (int i = 0; i < 100000; ++i) {
        const COLORREF c = rowprobe::RowColour(i);
        list->InsertItem(-1, CString(), -1, Gdiplus::Color(0), -1, CString(), CString(), CString(), CString(),
                         Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    dialog->SetFocusControl(list);
    rowprobe::RowView view;
    view.hwnd = hwnd;
    view.x = kLeft + 150;
    view.top = kTop;
    view.bottom = kTop + 100;
    view.rowHeight = 20;
    view.rowCount = list->GetItemCount();
    view.bringIntoView = [&](int row) { list->EnsureVisible(row); };
    view.offset = [&] { return list->GetScrollOffset(); };
    view.selected = [&] { return list->GetSelectRow(); };
    rowprobe::WalkByKeys(view, {5, 500, 50000, 99990});
}

}  // namespace
