// The pixel read-back of a selected row in view.
#include "tests/items/RowProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include <algorithm>
#include <vector>

namespace rowprobe {

// Neighbouring rows differ in red, green and blue alike, as no two consecutive numbers share a
// remainder by 7, 5 or 3; the pattern repeats after 105 rows. Row 8 gives 70, 160, 160.
COLORREF RowColour(int row) { return RGB(40 + (row % 7) * 30, 40 + (row % 5) * 40, 40 + (row % 3) * 60); }

::testing::AssertionResult ShowsWholeRow(HWND hwnd, int x, int top, int bottom, int rowHeight, int row, int rowCount) {
    std::vector<COLORREF> column;
    HDC dc = GetDC(hwnd);
    for (int y = top; y < bottom; ++y) column.push_back(GetPixel(dc, x, y));
    ReleaseDC(hwnd, dc);
    // Indices into the column count from top, so top is added back only for the failure text.
    int first = -1, count = 0, last = -1;
    for (size_t i = 0; i < column.size(); ++i) {
        if (column[i] != kSelection) continue;
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
        ++count;
    }
    // Both tests are needed: the count catches a row cut off by the view's edge, the span catches
    // a gap. At height 20, a run from 40 to 59 passes.
    if (count != rowHeight || last - first + 1 != count)
        return ::testing::AssertionFailure()
               << "row " << row << ": " << count << " selected pixels from y " << top + first << " to " << top + last
               << ", not " << rowHeight << " in one run";
    // A neighbour is compared only where the run leaves a pixel for it inside the view and the
    // list has such a row.
    if (first > 0 && row > 0 && column[first - 1] != RowColour(row - 1))
        return ::testing::AssertionFailure() << "row " << row << ": the row above is not row " << row - 1;
    if (last + 1 < static_cast<int>(column.size()) && row + 1 < rowCount && column[last + 1] != RowColour(row + 1))
        return ::testing::AssertionFailure() << "row " << row << ": the row below is not row " << row + 1;
    return ::testing::AssertionSuccess();
}

namespace {

void Settle(HWND hwnd) {
    testpump::PumpUntil([hwnd] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
}

// A click on the row, then the keys one by one; after each the selection moves on and shows whole.
void SelectAndStep(const RowView& view, int row, WORD key, int depth) {
    // Far enough in time from the click before that no double click comes of it.
    testpump::Pump(GetDoubleClickTime() + 50);
    // The row's middle in client coordinates: with top 10, height 20 and offset 40, row 5 gives 10
    // + 100 - 40 + 10 = 80.
    const int64_t y = view.top + static_cast<int64_t>(row) * view.rowHeight - view.offset() + view.rowHeight / 2;
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::Click(view.hwnd, POINT{view.x, static_cast<LONG>(y)}, how);
    ASSERT_TRUE(testpump::PumpUntil([&] { return view.selected() == row; })) << "depth " << depth << " row " << row;
    int expected = row;
    for (int k = 0; k < 3; ++k) {
        realinput::Key(key, false);
        realinput::Key(key, true);
        // Clamped to the list, so a key pressed at either end expects the selection to stay.
        expected = std::min(std::max(expected + (key == VK_DOWN ? 1 : -1), 0), view.rowCount - 1);
        ASSERT_TRUE(testpump::PumpUntil([&] { return view.selected() == expected; }))
            << "depth " << depth << " row " << expected;
        Settle(view.hwnd);
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        // The selection can change before its pixels do, so the check is repeated for up to a
        // second and the last result is reported.
        testpump::PumpUntil(
            [&] {
                shown =
                    ShowsWholeRow(view.hwnd, view.x, view.top, view.bottom, view.rowHeight, expected, view.rowCount);
                return static_cast<bool>(shown);
            },
            1000);
        EXPECT_TRUE(shown) << "depth " << depth << " key " << (key == VK_DOWN ? "Down" : "Up");
    }
}

}  // namespace

void WalkByKeys(const RowView& view, const std::vector<int>& depths) {
    const int body = view.bottom - view.top, h = view.rowHeight;
    for (int depth : depths) {
        view.bringIntoView(depth);
        Settle(view.hwnd);
        int64_t offset = view.offset();
        // The last row wholly in view, so that Down has to scroll: offset 95, body 100 and height
        // 20 give 195 / 20 - 1 = 8.
        const int lowest = static_cast<int>(std::min<int64_t>((offset + body) / h - 1, view.rowCount - 1));
        SelectAndStep(view, lowest, VK_DOWN, depth);
        // Read again, because the Down steps may have scrolled the list.
        offset = view.offset();
        // Rounded up to skip a row cut at the top: offset 95 gives 114 / 20 = 5.
        const int highest = static_cast<int>((offset + h - 1) / h);
        SelectAndStep(view, highest, VK_UP, depth);
    }
}

}  // namespace rowprobe
