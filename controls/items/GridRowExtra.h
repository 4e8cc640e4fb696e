// What few grid rows carry: their own left and right images with the sizes they are drawn in, the
// strip cells they draw instead, where their check box was last drawn and the column the pointer
// last hit in them. Kept apart from the row so that a grid of a hundred thousand
// plain text rows does not carry room for them in every row. Owns its images, so it moves and is
// never copied.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>

struct GridRowExtra {
    GridRowExtra() = default;
    GridRowExtra(GridRowExtra&&) noexcept = default;
    GridRowExtra& operator=(GridRowExtra&&) noexcept = default;
    GridRowExtra(const GridRowExtra&) = delete;
    GridRowExtra& operator=(const GridRowExtra&) = delete;

    std::unique_ptr<Gdiplus::Image> image;
    std::unique_ptr<Gdiplus::Image> rightImage;
    // Of the own image, or of the grid's strip cell when the row's index draws one; 0 x 0 for none.
    CSize imageSize;
    CSize rightImageSize;
    // Where the check box was last drawn, in content coordinates; it counts only while checkLayout
    // equals the grid's row layout number, so a new layout empties every row's at once.
    CRect checkRect;
    unsigned checkLayout = 0;
    // Cells of the grid's image strip, -1 for none.
    int imageIndex = -1;
    int rightImageIndex = -1;
    // The column under the pointer when the row was last hit; reported with the row's messages.
    int hoveredColumn = -1;
};
