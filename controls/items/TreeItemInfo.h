// One item (column cell) of a tree node: texts, an image it owns, an optional link and the
// controls hosted in it. Move-only, so that an image is never owned twice.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include "controls/items/TreeItemText.h"
#include <memory>
#include <vector>

class CControlBase;

class TreeItemInfo {
public:
    TreeItemInfo() = default;
    TreeItemInfo(TreeItemInfo&&) noexcept = default;
    TreeItemInfo& operator=(TreeItemInfo&&) noexcept = default;
    TreeItemInfo(const TreeItemInfo&) = delete;
    TreeItemInfo& operator=(const TreeItemInfo&) = delete;

    Gdiplus::Image* GetImage() const { return pImage.get(); }
    // Takes ownership; the image held before is released.
    void SetImage(Gdiplus::Image* image) { pImage.reset(image); }

    CRect rc;  // content coordinates
    TreeItemText strTitle;
    TreeItemText strContent;  // second line, drawn when not empty and there is no link
    int nImageIndex = -1;     // cell of the control's strip, -1 none
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;  // one frame for an image item, else the image's size or the strip's cell
    int nFrameCount = 0;
    Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0);  // ARGB 0: none
    TreeItemText strLink;
    TreeItemText strLinkAction;
    BOOL bTitleCut = FALSE;
    BOOL bContentCut = FALSE;
    BOOL bUseTitleFont = FALSE;
    BOOL bImageItem = FALSE;                 // the image is its node's expand/collapse button
    std::vector<CControlBase*> vecControls;  // children of the tree, which owns them
};
