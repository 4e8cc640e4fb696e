// Grids in real dialogs under the display server, driven by real mouse input: rows show on screen,
// the wheel scrolls them, a click selects and reports, a check box toggles on release, a link
// reports at once and runs its action once later as a task, and a header click sorts.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvGridCtrl.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/items/GridTestSkin.h"
#include "tests/items/RowProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TooltipProbe.h"
#include "windows/CDlgBase.h"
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
        return 0;
    }
    std::vector<Seen> seen;
};

std::vector<CString> g_links;
void RecordLink(const CString& target) { g_links.push_back(target); }

// Rows of alternating colours, 20 pixels high, the first cell of row 1 a link.
CString Rows(int count) {
    CString out;
    for (int i = 0; i < count; ++i) {
        CString one;
        const LPCWSTR colour = i % 2 ? L"255,0,0" : L"0,0,255";
        if (i == 1)
            one.Format(L"<row id='%d' crback='%s'><item link='open' linkaction='link:https://example.org/'/></row>", i,
                       colour);
        else
            one.Format(L"<row id='%d' crback='%s' check='%d'><item title='%c'/></row>", i, colour, i == 2 ? 0 : -1,
                       static_cast<wchar_t>(L'z' - i));
        out += one;
    }
    return out;
}

class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        GridTestSkin::Prepare();
        g_links.clear();
        OrvSystem::openLinkHook = RecordLink;
    }
    // extraRows: row elements after the generated ones.
    void Open(const CString& gridAttributes, int rows, const CString& extraRows = CString()) {
        CString xml = L"<?xml version=\"1.0\"?><dlg width='340' height='260' crbk='000000'><body>";
        xml +=
            L"<gridctrl id='60' name='grid' pos='10,10,310,230' row-height='20' bk-transparent='0' "
            L"crrowhover='0,0,0,0' img-check='grid_check.bmp' " +
            gridAttributes + L"><column title='Name' width='150'/><column title='More' width='100'/>" + Rows(rows) +
            extraRows + L"</gridctrl>";
        xml += L"</body></dlg>";
        // Made and listed by the framework, so a queued action finds its dialog again.
        dialog = OrvSystem::CreateOrvDialog(xml, nullptr, L"grid_dialog", FALSE, 131, TRUE);
        ASSERT_NE(dialog, nullptr);
        dialog->ShowWindow(SW_SHOW);
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        grid = dynamic_cast<COrvGridCtrl*>(dialog->GetControl(60u));
        ASSERT_NE(grid, nullptr);
        grid->SetHandler(&handler);
    }
    void TearDown() override {
        Close();
        OrvSystem::openLinkHook = nullptr;
    }
    // The dialog goes, with what the handler saw, so a test can open another.
    void Close() {
        if (grid) grid->SetHandler(nullptr);
        // Unlisting deletes it.
        if (dialog) OrvSystem::Instance()->RemoveOrvDialog(dialog);
        testpump::Pump(20);
        dialog = nullptr;
        grid = nullptr;
        handler.seen.clear();
    }
    bool Shows(int x, int y, COLORREF c) {
        const bool shown = PumpUntil([&] { return WindowPixel(hwnd, x, y) == c; });
        if (!shown) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << WindowPixel(hwnd, x, y);
        return shown;
    }
    void ClickAt(int x, int y) {
        realinput::Approach how;
        how.waitMs = 1000;
        realinput::Click(hwnd, POINT{x, y}, how);
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvGridCtrl* grid = nullptr;
    RecordingHandler handler;
};

TEST_F(GridWindowTest, RowsShowAndTheWheelScrollsThem) {
    Open(L"", 40);
    EXPECT_TRUE(Shows(280, 15, RGB(0, 0, 255)));   // row 0
    EXPECT_TRUE(Shows(280, 35, RGB(255, 0, 0)));   // row 1
    EXPECT_TRUE(Shows(280, 225, RGB(0, 0, 255)));  // row 10
    ASSERT_TRUE(grid->GetVScroll()->GetShow());
    realinput::Approach how;
    how.waitMs = 1000;
    // Three notches of ten: the offset is 30 x (800 - 220) / 800 = 21 pixels.
    for (int i = 0; i < 3; ++i) realinput::Wheel(hwnd, POINT{150, 100}, -WHEEL_DELTA, how);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetVScroll()->GetScrollCurrentPos() == 30; }));
    EXPECT_TRUE(Shows(280, 15, RGB(255, 0, 0)));
    EXPECT_TRUE(Shows(280, 35, RGB(0, 0, 255)));
}

// Regression: the row under the pointer was found again only when the pointer moved, so after a
// wheel notch the row that had scrolled away stayed hovered, and a press where the pointer rested
// was taken as one beside the hovered row and lost.
TEST_F(GridWindowTest, AfterAWheelNotchTheRowUnderTheRestingPointerIsHoveredAndTakesTheClick) {
    Open(L"", 40);
    realinput::Approach how;
    how.waitMs = 1000;
    // Low in row 3, so that a notch of less than a row brings row 4 under the pointer.
    const POINT at = {200, 10 + 3 * 20 + 15};
    realinput::MoveTo(hwnd, POINT{at.x + 3, at.y - 3}, how);
    realinput::MoveTo(hwnd, at, how);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetHoverRow() == 3; }));
    realinput::Wheel(hwnd, at, -WHEEL_DELTA, how);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetVerticalOffset() > 0; }));
    testpump::Pump(60);
    const int under = (grid->GetVerticalOffset() + 3 * 20 + 15) / 20;
    ASSERT_NE(under, 3);
    EXPECT_EQ(grid->GetHoverRow(), under);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, static_cast<WPARAM>(under));
}

TEST_F(GridWindowTest, ClickSelectsAndReportsAndACheckTogglesOnRelease) {
    Open(L"down-row='1'", 6);
    ClickAt(200, 10 + 3 * 20 + 10);
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 3u);
    EXPECT_EQ(handler.seen[0].lParam, -1);  // the row has no second cell
    EXPECT_EQ(grid->GetSelectedRow(), 3);

    // Row 2's check box: the press reports nothing, the release toggles it.
    handler.seen.clear();
    const int p = (20 - GridTestSkin::kCheck) / 2 + 1;
    const int cx = 10 + 5, cy = 10 + 2 * 20 + p + 5;
    EXPECT_TRUE(Shows(cx, cy, GridTestSkin::kCheckCells[0]));
    ClickAt(cx, cy);
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_CHECK));
    EXPECT_EQ(handler.seen[0].wParam, 2u);
    EXPECT_EQ(handler.seen[0].lParam, 1);
    EXPECT_EQ(grid->GetRowCheck(2), 1);
    // The pointer still rests on it: checked, in the hover row.
    EXPECT_TRUE(Shows(cx, cy, GridTestSkin::kCheckCells[4]));
}

TEST_F(GridWindowTest, LinkReportsAtOnceAndRunsItsActionOnceLater) {
    Open(L"", 6);
    ClickAt(60, 10 + 20 + 10);
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, 1u);
    EXPECT_EQ(handler.seen[0].lParam, 0);
    ASSERT_TRUE(PumpUntil([&] { return !g_links.empty(); }));
    testpump::Pump(200);
    ASSERT_EQ(g_links.size(), 1u);
    EXPECT_STREQ(g_links[0], L"https://example.org/");
}

TEST_F(GridWindowTest, HeaderClickSortsAscendingThenDescending) {
    Open(L"header-height='20' sort-click='1'", 6);
    // Under the header the rows start 20 pixels lower.
    EXPECT_TRUE(Shows(280, 40, RGB(0, 0, 255)));
    ClickAt(60, 18);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetSortColumn() == 0; }));
    EXPECT_TRUE(grid->GetSortAscending());
    // The link row has no title: first ascending.
    EXPECT_STREQ(grid->GetRowInfo(0)->id.GetString(), L"1");
    EXPECT_STREQ(grid->GetRowInfo(1)->id.GetString(), L"5");
    EXPECT_TRUE(Shows(280, 40, RGB(255, 0, 0)));
    ClickAt(60, 18);
    ASSERT_TRUE(PumpUntil([&] { return !grid->GetSortAscending(); }));
    EXPECT_STREQ(grid->GetRowInfo(0)->id.GetString(), L"0");
    EXPECT_TRUE(Shows(280, 40, RGB(0, 0, 255)));
}

// A right press and its release on a row report the row and the column under the pointer (-1
// where the row has no cell there); in row select mode the press selects the row first.
TEST_F(GridWindowTest, RightPressAndReleaseReportTheRowAndTheColumn) {
    const struct {
        LPCWSTR attributes;
        int x, row;
        LPARAM column;
        int selected;
    } cases[] = {{L"", 60, 3, 0, -1}, {L"", 200, 3, -1, -1}, {L"down-row='1'", 60, 4, 0, 4}};
    for (const auto& c : cases) {
        Open(c.attributes, 6);
        realinput::Approach how;
        how.waitMs = 1000;
        ASSERT_TRUE(realinput::MoveTo(hwnd, POINT{c.x, 10 + c.row * 20 + 10}, how));
        realinput::Buttons({MOUSEEVENTF_RIGHTDOWN});
        ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); })) << c.attributes << " " << c.x;
        EXPECT_EQ(grid->GetSelectedRow(), c.selected);
        realinput::Buttons({MOUSEEVENTF_RIGHTUP});
        ASSERT_TRUE(PumpUntil([&] { return handler.seen.size() >= 2; })) << c.attributes << " " << c.x;
        const UINT codes[2] = {MSG_MOUSE_RDOWN, MSG_MOUSE_RUP};
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(handler.seen[k].msg, codes[k]) << c.x << " " << k;
            EXPECT_EQ(handler.seen[k].wParam, static_cast<WPARAM>(c.row)) << c.x << " " << k;
            EXPECT_EQ(handler.seen[k].lParam, c.column) << c.x << " " << k;
        }
        Close();
    }
}

// A double click reports the row and the column under the pointer, after the press of its first
// click.
TEST_F(GridWindowTest, DoubleClickReportsTheRowAndTheColumn) {
    Open(L"", 6);
    const struct {
        int x, row;
        LPARAM column;
    } cases[] = {{60, 4, 0}, {200, 5, -1}};
    for (const auto& c : cases) {
        // Far enough in time from the clicks before that they make no double click with these.
        testpump::Pump(GetDoubleClickTime() + 50);
        handler.seen.clear();
        realinput::Approach how;
        how.waitMs = 1000;
        ASSERT_TRUE(realinput::MoveTo(hwnd, POINT{c.x, 10 + c.row * 20 + 10}, how));
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
        ASSERT_TRUE(PumpUntil([&] { return handler.seen.size() >= 2; })) << c.x;
        testpump::Drain();
        ASSERT_EQ(handler.seen.size(), 2u) << c.x;
        const UINT codes[2] = {MSG_BUTTON_DOWN, MSG_BUTTON_DBLCLK};
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(handler.seen[k].msg, codes[k]) << c.x << " " << k;
            EXPECT_EQ(handler.seen[k].wParam, static_cast<WPARAM>(c.row)) << c.x << " " << k;
            EXPECT_EQ(handler.seen[k].lParam, c.column) << c.x << " " << k;
        }
    }
}

// Resting on a cell whose title, or else whose second line, does not fit its column shows that
// text whole in the dialog's tooltip.
TEST_F(GridWindowTest, ACellThatDoesNotFitShowsItsTextInTheDialogsTooltip) {
    const CString longText = L"A text far too long to fit in a column of 150 pixels";
    const struct {
        CString item;
        CString shown;
    } cases[] = {{L"<item title='" + longText + L"'/>", longText},
                 {L"<item title='Short' content='" + longText + L"'/>", longText}};
    for (const auto& c : cases) {
        Open(L"", 0, L"<row id='cut'>" + c.item + L"<item title='fits'/></row>");
        EXPECT_TRUE(tooltipprobe::Shows(hwnd, POINT{60, 10 + 10}, c.shown));
        Close();
    }
}

// Rows deleted under the selection leave it past the end: Up goes to the last row left at once.
TEST_F(GridWindowTest, UpFromASelectionPastTheEndGoesToTheLastRow) {
    Open(L"down-row='1'", 8);
    ClickAt(200, 10 + 6 * 20 + 10);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetSelectedRow() == 6; }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(grid->DeleteRow(3));
    ASSERT_EQ(grid->GetRowCount(), 3);
    realinput::Key(VK_UP, false);
    realinput::Key(VK_UP, true);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetSelectedRow() != 6; }));
    EXPECT_EQ(grid->GetSelectedRow(), 2);
    realinput::Key(VK_UP, false);
    realinput::Key(VK_UP, true);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetSelectedRow() != 2; }));
    EXPECT_EQ(grid->GetSelectedRow(), 1);
}

Gdiplus::Color Argb(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

void AppendRows(COrvGridCtrl* grid, int count) {
    for (int i = grid->GetRowCount(), end = i + count; i < end; ++i)
        grid->InsertRow(-1, CString(), -1, Gdiplus::Color(0), CString(), -1, CString(), -1,
                        Argb(rowprobe::RowColour(i)));
}

// Regression: Down onto a row below the view set the bar to row x row height, while the view maps a
// position through (total - body) / total: deep in long data the selected row stayed out of sight.
TEST_F(GridWindowTest, UpAndDownKeepTheSelectedRowWholeInViewThroughAHundredThousandRows) {
    Open(L"down-row='1' crrowcurrent='0,0,255'", 0);
    AppendRows(grid, 100000);
    dialog->SetFocusControl(grid);
    rowprobe::RowView view;
    view.hwnd = hwnd;
    view.x = 280;
    view.top = 10 + grid->GetHeaderHeight();
    view.bottom = 230;
    view.rowHeight = 20;
    view.rowCount = grid->GetRowCount();
    view.bringIntoView = [&](int row) { grid->EnsureVisible(row); };
    view.offset = [&] { return static_cast<int64_t>(grid->GetVerticalOffset()); };
    view.selected = [&] { return grid->GetSelectedRow(); };
    rowprobe::WalkByKeys(view, {5, 500, 50000, 99990});
}

// Regression: rows appended from code left the bar's maximum as it was until the next drawing, so
// a program that scrolled to the end right after landed where the old rows ended.
TEST_F(GridWindowTest, RowsAppendedFromCodeCountAtOnceForTheBarAndTheView) {
    Open(L"", 0);
    COrvScroll* bar = grid->GetVScroll();
    ASSERT_NE(bar, nullptr);
    const struct {
        int rows;
        bool byEnsureVisible;
    } cases[] = {{500, false}, {300, true}, {1, false}};
    for (const auto& c : cases) {
        AppendRows(grid, c.rows);
        const int last = grid->GetRowCount() - 1;
        EXPECT_EQ(bar->GetScrollMaxRange(), grid->GetRowCount() * 20) << last;
        if (c.byEnsureVisible)
            grid->EnsureVisible(last);
        else
            bar->SetScrollCurrentPos(bar->GetScrollMaxRange());
        // The last row at the bottom of the view, the two before it above.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(Shows(280, 229 - 20 * k, rowprobe::RowColour(last - k))) << last;
    }
}

}  // namespace
