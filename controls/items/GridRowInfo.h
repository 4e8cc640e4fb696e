// One row of a grid: its id, check state, left and right images, colours and cells; the images and
// the check box's place only when it has them, in a part of its own made on first use. A row owns
// its images, so it moves and is never copied. Its rectangle follows from its index and is not stored.
#pragma once
#include "controls/items/GridItemList.h"
#include "controls/items/GridRowExtra.h"

struct GridRowInfo {
    GridRowInfo() = default;
    GridRowInfo(GridRowInfo&&) noexcept = default;
    GridRowInfo& operator=(GridRowInfo&&) noexcept = default;
    GridRowInfo(const GridRowInfo&) = delete;
    GridRowInfo& operator=(const GridRowInfo&) = delete;

    // The rarer parts, read as if they were fields: none, 0 x 0 or empty when the row has none.
    Gdiplus::Image* image() const { return extra ? extra->image.get() : nullptr; }
    Gdiplus::Image* rightImage() const { return extra ? extra->rightImage.get() : nullptr; }
    CSize imageSize() const { return extra ? extra->imageSize : CSize(0, 0); }
    CSize rightImageSize() const { return extra ? extra->rightImageSize : CSize(0, 0); }
    CRect checkRect() const { return extra ? extra->checkRect : CRect(); }
    unsigned checkLayout() const { return extra ? extra->checkLayout : 0; }
    // The rarer parts to write, made on first use.
    GridRowExtra& Extra() {
        if (!extra) extra.reset(new GridRowExtra());
        return *extra;
    }

    // Not required to be unique.
    CString id;
    std::unique_ptr<GridRowExtra> extra;
    // -1 no check box, 0 unchecked, 1 checked.
    int check = -1;
    int imageIndex = -1;
    int rightImageIndex = -1;
    BOOL hasTextColor = FALSE;
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    BOOL hasBackColor = FALSE;
    Gdiplus::Color backColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    // The column under the pointer when the row was last hit; reported with the row's messages.
    int hoveredColumn = -1;
    // By column index; never more cells than columns, maybe fewer.
    GridItemList items;
};
