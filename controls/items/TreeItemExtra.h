// The parts of a tree item that few items have: a second line, a link and its action, an image of
// its own and the controls hosted in it. Kept apart from the item and made on first use, so that a
// plain titled item stays small: a tree of a hundred thousand nodes touched tens of megabytes of
// fresh memory for fields nearly every node left empty.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include "controls/items/ItemText.h"
#include <memory>
#include <vector>

class CControlBase;

class TreeItemExtra {
public:
    TreeItemExtra() = default;
    TreeItemExtra(const TreeItemExtra&) = delete;
    TreeItemExtra& operator=(const TreeItemExtra&) = delete;

    ItemText strContent;  // second line, drawn when not empty and there is no link
    ItemText strLink;
    ItemText strLinkAction;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;  // one frame for an image item, else the image's size or the strip's cell
    int nFrameCount = 0;
    std::vector<CControlBase*> vecControls;  // children of the tree, which owns them
};
