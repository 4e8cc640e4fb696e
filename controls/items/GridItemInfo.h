// One cell of a grid row: one or two lines of text or a link, an image, and the controls it hosts.
// A cell owns its image, so it moves and is never copied.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>
#include <vector>

class CControlBase;

struct GridItemInfo {
    GridItemInfo() = default;
    GridItemInfo(GridItemInfo&&) noexcept = default;
    GridItemInfo& operator=(GridItemInfo&&) noexcept = default;
    GridItemInfo(const GridItemInfo&) = delete;
    GridItemInfo& operator=(const GridItemInfo&) = delete;

    CString title;
    // Second line: drawn only when not empty and the cell has no link.
    CString content;
    int imageIndex = -1;
    std::unique_ptr<Gdiplus::Image> image;
    CSize imageSize;
    // ARGB 0: none.
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    // Drawn in place of the title when not empty.
    CString link;
    CString linkAction;
    // Set while drawing, so a pointer move never measures text.
    BOOL titleCut = FALSE;
    BOOL contentCut = FALSE;
    BOOL useTitleFont = FALSE;
    // Widths of the title and the content as last measured, for the fonts of that measuring;
    // -1 until measured. Setting the cell's texts forgets them.
    int titleWidth = -1;
    int contentWidth = -1;
    unsigned measuredFonts = 0;
    // Children of the grid, which owns and deletes them.
    std::vector<CControlBase*> controls;
};
