// One cell of a grid row: a title, a strip image cell and, only when it has any, the rarer parts
// (second line, link, own image, hosted controls) in a part of its own made on first use.
// A cell owns its image, so it moves and is never copied.
#pragma once
#include "controls/items/GridItemExtra.h"

struct GridItemInfo {
    GridItemInfo() = default;
    GridItemInfo(GridItemInfo&&) noexcept = default;
    GridItemInfo& operator=(GridItemInfo&&) noexcept = default;
    GridItemInfo(const GridItemInfo&) = delete;
    GridItemInfo& operator=(const GridItemInfo&) = delete;

    // The rarer parts, read as if they were fields: empty when the cell has none.
    const CString& content() const { return extra ? extra->content : EmptyText(); }
    const CString& link() const { return extra ? extra->link : EmptyText(); }
    const CString& linkAction() const { return extra ? extra->linkAction : EmptyText(); }
    Gdiplus::Image* image() const { return extra ? extra->image.get() : nullptr; }
    const std::vector<CControlBase*>& controls() const { return extra ? extra->controls : NoControls(); }
    // The rarer parts to write, made on first use.
    GridItemExtra& Extra() {
        if (!extra) extra.reset(new GridItemExtra());
        return *extra;
    }

    CString title;
    std::unique_ptr<GridItemExtra> extra;
    // Of the cell's own image, or of the grid's strip cell when it draws one; 0 x 0 for none.
    CSize imageSize;
    int imageIndex = -1;
    // ARGB 0: none.
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    // Set while drawing, so a pointer move never measures text.
    bool titleCut = false;
    bool contentCut = false;
    bool useTitleFont = false;

private:
    static const CString& EmptyText() {
        static const CString empty;
        return empty;
    }
    static const std::vector<CControlBase*>& NoControls() {
        static const std::vector<CControlBase*> none;
        return none;
    }
};

// Two of these live in every row record, a hundred thousand of which a load touches fresh: the title,
// the extra part, the image size, index and colour, and the flags in no more than a pointer's room.
static_assert(sizeof(GridItemInfo) <= sizeof(CString) + 2 * sizeof(void*) + sizeof(CSize) + 8, "a grid cell grew");
