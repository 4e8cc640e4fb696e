// One node of a tree control: its place in the tree, its check box, images it owns, colours and
// items. Move-only, so that an image is never owned twice when the node list shifts.
#pragma once
#include "controls/items/TreeItemList.h"

class TreeNodeInfo {
public:
    TreeNodeInfo() = default;
    TreeNodeInfo(TreeNodeInfo&&) noexcept = default;
    TreeNodeInfo& operator=(TreeNodeInfo&&) noexcept = default;
    TreeNodeInfo(const TreeNodeInfo&) = delete;
    TreeNodeInfo& operator=(const TreeNodeInfo&) = delete;

    Gdiplus::Image* GetImage() const { return pImage.get(); }
    Gdiplus::Image* GetRightImage() const { return pRightImage.get(); }

    int nParentId = 0;  // 0: top level
    int nNodeId = 0;
    CRect rc;  // the row while visible, content coordinates
    CString strId;
    int nCheck = -1;  // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;
    int nImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;
    int nRightImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> pRightImage;
    CSize sizeRightImage;
    BOOL bHasTextColor = FALSE;
    Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0);
    BOOL bHasBackColor = FALSE;
    Gdiplus::Color clrBack = Gdiplus::Color(0, 0, 0, 0);
    int nHoverColumn = -1;
    BOOL bCollapsed = FALSE;
    BOOL bHidden = FALSE;
    TreeItemList vecItems;

    // Kept by the tree as nodes come and go, so no query walks the list: the depth, the number
    // of direct children and of all descendants (the subtree follows the node without gaps), and
    // the row among the visible nodes (-1 while hidden).
    int nLevel = 0;
    int nChildCount = 0;
    int nDescendants = 0;
    int nVisibleRow = -1;
};
