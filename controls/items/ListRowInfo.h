// One row of the list control. A row owns its pictures, so records are moved, never copied: a
// copy would leave two rows deleting the same picture. The links live in a part of their own, made
// when a row is first given one.
#pragma once
#include "controls/items/ItemText.h"
#include "controls/items/ListRowLinks.h"
#include "controls/items/SparseText.h"
#include "core/drawing/OrvGdiplus.h"
#include "platform/Afx.h"
#include <cstdint>
#include <memory>
#include <new>

struct ListRowInfo {
    ListRowInfo() = default;
    ListRowInfo(ListRowInfo&&) noexcept = default;
    ListRowInfo& operator=(ListRowInfo&&) noexcept = default;
    ListRowInfo(const ListRowInfo&) = delete;
    ListRowInfo& operator=(const ListRowInfo&) = delete;

    // The title in the record itself while short; the texts few rows have take a pointer's room
    // until they are set.
    SparseText strId;
    ItemText strTitle;
    SparseText strContent;
    SparseText strTime;
    int nCheck = -1;  // -1 no check box, 0 unchecked, 1 checked
    // Where the check box and the links were last drawn, with y counted from the row's own top:
    // a row keeps them wherever insertions and deletions move it. Empty until drawn.
    CRect rcCheck;
    int nImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;
    int nRightImageIndex = -1;
    // Here, where the picture pointer below would leave four bytes unused.
    int nHoverLink = -1;  // -1 none, 0 link1, 1 link2
    std::unique_ptr<Gdiplus::Image> pRightImage;
    CSize sizeRightImage;
    BOOL bUseTitleColor = FALSE;
    Gdiplus::Color clrText;
    BOOL bUseBackColor = FALSE;
    Gdiplus::Color clrBack;
    // The links for reading: empty ones when the row has none.
    const ListRowLinks& Links() const { return m_links ? *m_links : NoLinks(); }
    // The links for writing, made on first use; nullptr when there is no memory for them.
    ListRowLinks* EditLinks() {
        if (!m_links) m_links.reset(new (std::nothrow) ListRowLinks());
        return m_links.get();
    }
    bool HasLinks() const { return m_links != nullptr; }
    BOOL bTitleCut = FALSE;
    BOOL bContentCut = FALSE;

private:
    static const ListRowLinks& NoLinks() {
        static const ListRowLinks none;
        return none;
    }

    std::unique_ptr<ListRowLinks> m_links;
};
