// One item (column cell) of a tree node: its title, colours and flags, with the rarer parts (second
// line, link, image, hosted controls) in an extra part made when one of them is first set.
// Move-only, so that an image is never owned twice.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"
#include "controls/items/TreeItemExtra.h"
#include "controls/items/ItemText.h"
#include <memory>

class TreeItemInfo {
public:
    TreeItemInfo() = default;
    TreeItemInfo(TreeItemInfo&&) noexcept = default;
    TreeItemInfo& operator=(TreeItemInfo&&) noexcept = default;
    TreeItemInfo(const TreeItemInfo&) = delete;
    TreeItemInfo& operator=(const TreeItemInfo&) = delete;

    Gdiplus::Image* GetImage() const { return m_more ? m_more->pImage.get() : nullptr; }
    // Takes ownership; the image held before is released.
    void SetImage(Gdiplus::Image* image) {
        if (image || m_more) Edit().pImage.reset(image);
    }

    // The rarer parts for reading: an empty extra part when the item has none.
    const TreeItemExtra& More() const { return m_more ? *m_more : Empty(); }
    // The rarer parts for writing, made on first use.
    TreeItemExtra& Edit() {
        if (!m_more) m_more.reset(new TreeItemExtra());
        return *m_more;
    }
    bool HasMore() const { return m_more != nullptr; }

    CRect rc;  // content coordinates
    ItemText strTitle;
    int nImageIndex = -1;                                 // cell of the control's strip, -1 none
    Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0);  // ARGB 0: none
    BOOL bTitleCut = FALSE;
    BOOL bContentCut = FALSE;
    BOOL bUseTitleFont = FALSE;
    BOOL bImageItem = FALSE;  // the image is its node's expand/collapse button

private:
    static const TreeItemExtra& Empty() {
        static const TreeItemExtra none;
        return none;
    }

    std::unique_ptr<TreeItemExtra> m_more;
};
