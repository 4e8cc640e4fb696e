// One row of a grid: its id, check state, left and right images, colours and cells; the images, the
// check box's place and the column last hit only when it has them, in a part of its own made on
// first use. A row owns its images, so it moves and is never copied. Its rectangle follows from its
// index and is not stored.
#pragma once
#include "controls/items/GridItemList.h"
#include "controls/items/GridRowExtra.h"
#include "controls/items/SparseText.h"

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
    int imageIndex() const { return extra ? extra->imageIndex : -1; }
    int rightImageIndex() const { return extra ? extra->rightImageIndex : -1; }
    int hoveredColumn() const { return extra ? extra->hoveredColumn : -1; }
    // None on a row without the part makes no part for it.
    void SetHoveredColumn(int column) {
        if (column != -1 || extra) Extra().hoveredColumn = column;
    }
    // The rarer parts to write, made on first use.
    GridRowExtra& Extra() {
        if (!extra) extra.reset(new GridRowExtra());
        return *extra;
    }

    // Not required to be unique; most rows have none, and then it takes a pointer's room.
    SparseText id;
    std::unique_ptr<GridRowExtra> extra;
    // -1 no check box, 0 unchecked, 1 checked.
    int check = -1;
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    Gdiplus::Color backColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    bool hasTextColor = false;
    bool hasBackColor = false;
    // By column index; never more cells than columns, maybe fewer.
    GridItemList items;
};

// A load of a hundred thousand rows touches every record fresh: the id and the extra part, the
// check state and the two colours with their flags in sixteen bytes, and the cells.
static_assert(sizeof(GridRowInfo) <= 2 * sizeof(void*) + 16 + sizeof(GridItemList), "a grid row grew");
