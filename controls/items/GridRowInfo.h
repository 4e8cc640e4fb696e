// One row of a grid: its id, check state, left and right images, colours and cells. A row owns its
// images, so it moves and is never copied. Its rectangle follows from its index and is not stored.
#pragma once
#include "controls/items/GridItemList.h"

struct GridRowInfo {
    GridRowInfo() = default;
    GridRowInfo(GridRowInfo&&) noexcept = default;
    GridRowInfo& operator=(GridRowInfo&&) noexcept = default;
    GridRowInfo(const GridRowInfo&) = delete;
    GridRowInfo& operator=(const GridRowInfo&) = delete;

    // Not required to be unique.
    CString id;
    // -1 no check box, 0 unchecked, 1 checked.
    int check = -1;
    // Where the check box was last drawn, in content coordinates; it counts only while checkLayout
    // equals the grid's row layout number, so a new layout empties every row's at once.
    CRect checkRect;
    unsigned checkLayout = 0;
    int imageIndex = -1;
    std::unique_ptr<Gdiplus::Image> image;
    CSize imageSize;
    int rightImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> rightImage;
    CSize rightImageSize;
    BOOL hasTextColor = FALSE;
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    BOOL hasBackColor = FALSE;
    Gdiplus::Color backColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    // The column under the pointer when the row was last hit; reported with the row's messages.
    int hoveredColumn = -1;
    // By column index; never more cells than columns, maybe fewer.
    GridItemList items;
};
