// The parts of a tree node that few nodes have: the caller's id text and the images the node owns.
// Kept apart from the node and made on first use, so that the node list of a large tree stays small.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>

class TreeNodeExtra {
public:
    TreeNodeExtra() = default;
    TreeNodeExtra(const TreeNodeExtra&) = delete;
    TreeNodeExtra& operator=(const TreeNodeExtra&) = delete;

    CString strId;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;
    std::unique_ptr<Gdiplus::Image> pRightImage;
    CSize sizeRightImage;
};
