// One row of the list control. A row owns its pictures, so records are moved, never copied: a
// copy would leave two rows deleting the same picture.
#pragma once
#include "core/drawing/OrvGdiplus.h"
#include "platform/Afx.h"
#include <cstdint>
#include <memory>

struct ListRowInfo {
    ListRowInfo() = default;
    ListRowInfo(ListRowInfo&&) noexcept = default;
    ListRowInfo& operator=(ListRowInfo&&) noexcept = default;
    ListRowInfo(const ListRowInfo&) = delete;
    ListRowInfo& operator=(const ListRowInfo&) = delete;

    CString strId;
    CString strTitle;
    CString strContent;
    CString strTime;
    int nCheck = -1;  // -1 no check box, 0 unchecked, 1 checked
    // Where the check box and the links were last drawn, with y counted from the row's own top:
    // a row keeps them wherever insertions and deletions move it. Empty until drawn.
    CRect rcCheck;
    int nImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;
    int nRightImageIndex = -1;
    std::unique_ptr<Gdiplus::Image> pRightImage;
    CSize sizeRightImage;
    BOOL bUseTitleColor = FALSE;
    Gdiplus::Color clrText;
    BOOL bUseBackColor = FALSE;
    Gdiplus::Color clrBack;
    CString strLink1;
    CString strLinkAction1;
    CRect rcLink1;
    CString strLink2;
    CString strLinkAction2;
    CRect rcLink2;
    int nHoverLink = -1;  // -1 none, 0 link1, 1 link2
    BOOL bTitleCut = FALSE;
    BOOL bContentCut = FALSE;
    // Unique among all rows of all lists: a link action queued for a row finds out whether that
    // row still exists when its turn comes.
    uint64_t uKey = 0;
};
