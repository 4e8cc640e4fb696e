// One node of a tree control: its place in the tree, its check box, colours and items, with its id
// text and the images it owns in an extra part made when one of them is first set. Move-only, so
// that an image is never owned twice when the node list shifts.
#pragma once
#include "controls/items/TreeItemList.h"
#include "controls/items/TreeNodeExtra.h"
#include <memory>

class TreeNodeInfo {
public:
    TreeNodeInfo() = default;
    TreeNodeInfo(TreeNodeInfo&&) noexcept = default;
    TreeNodeInfo& operator=(TreeNodeInfo&&) noexcept = default;
    TreeNodeInfo(const TreeNodeInfo&) = delete;
    TreeNodeInfo& operator=(const TreeNodeInfo&) = delete;

    Gdiplus::Image* GetImage() const { return m_more ? m_more->pImage.get() : nullptr; }
    Gdiplus::Image* GetRightImage() const { return m_more ? m_more->pRightImage.get() : nullptr; }

    // The rarer parts for reading: an empty extra part when the node has none.
    const TreeNodeExtra& More() const { return m_more ? *m_more : Empty(); }
    // The rarer parts for writing, made on first use.
    TreeNodeExtra& Edit() {
        if (!m_more) m_more.reset(new TreeNodeExtra());
        return *m_more;
    }
    bool HasMore() const { return m_more != nullptr; }

    int nParentId = 0;  // 0: top level
    int nNodeId = 0;
    CRect rc;         // the row while visible, content coordinates
    int nCheck = -1;  // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;
    int nImageIndex = -1;
    int nRightImageIndex = -1;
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

private:
    static const TreeNodeExtra& Empty() {
        static const TreeNodeExtra none;
        return none;
    }

    std::unique_ptr<TreeNodeExtra> m_more;
};
