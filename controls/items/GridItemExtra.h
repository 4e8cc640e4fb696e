// What few cells of a grid carry: a second line, a link and its action, an image file of their own
// and hosted controls. Kept apart from the cell so that a grid of a hundred thousand plain text rows
// does not carry room for them in every cell. Owns its image, so it moves and is never copied.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>
#include <vector>

class CControlBase;

struct GridItemExtra {
    GridItemExtra() = default;
    GridItemExtra(GridItemExtra&&) noexcept = default;
    GridItemExtra& operator=(GridItemExtra&&) noexcept = default;
    GridItemExtra(const GridItemExtra&) = delete;
    GridItemExtra& operator=(const GridItemExtra&) = delete;

    // Second line: drawn only when not empty and the cell has no link.
    CString content;
    // Drawn in place of the title when not empty.
    CString link;
    CString linkAction;
    std::unique_ptr<Gdiplus::Image> image;
    // Children of the grid, which owns and deletes them.
    std::vector<CControlBase*> controls;
};
