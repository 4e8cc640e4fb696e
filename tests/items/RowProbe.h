// Reads back from the window whether a selected row shows whole: one column of pixels through a
// view of rows, the selection's colour run in it and the rows on either side. Shared by the list,
// grid and tree window tests.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace rowprobe {

// The colours of a row in long data: unlike for any 105 rows in a row, never the selection's blue.
COLORREF RowColour(int row);
const COLORREF kSelection = RGB(0, 0, 255);

// Along column x of the view top .. bottom (window pixels, bottom exclusive): the selection's
// colour shows in one run of exactly rowHeight pixels, and where the rows before and after it
// lie in the view they show their own colours.
::testing::AssertionResult ShowsWholeRow(HWND hwnd, int x, int top, int bottom, int rowHeight, int row, int rowCount);

// What a walk through the rows needs of the control under test.
struct RowView {
    HWND hwnd = nullptr;
    int x = 0, top = 0, bottom = 0, rowHeight = 0, rowCount = 0;
    std::function<void(int row)> bringIntoView;
    std::function<int64_t()> offset;  // of the view, as last drawn
    std::function<int()> selected;
};

// From each depth: the row brought into view, a click on the lowest row whole in view and Down
// three times past the bottom edge, then a click on the highest row whole in view and Up three
// times past the top edge; after every key the selected row shows whole.
void WalkByKeys(const RowView& view, const std::vector<int>& depths);

}  // namespace rowprobe
