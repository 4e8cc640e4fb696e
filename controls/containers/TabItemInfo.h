// One tab of a tab control: its looks, its place in the strip, its text, its action and its page.
#pragma once
#include "controls/containers/COrvPanel.h"
#include "core/drawing/OrvGdiplus.h"

struct TabItemInfo {
    BOOL bVisible = TRUE;
    Gdiplus::Image* pImage = nullptr;  // owned by the tab control; copies share it
    CSize sizeImage;                   // one cell of the tab's picture, or of the shared tab image
    int nImageCount = 3;
    int nImageIndex = -1;  // cell of the shared tab image; -1 none
    CRect rc;              // window coordinates; empty while hidden
    CString strText;
    CString strAction;
    int nItemID = 0;
    CString strName;
    BOOL bOutLink = FALSE;
    CRect rcButton;  // relative to the control's top-left corner
    int buttonState = 0;
    BOOL bNeedTip = FALSE;          // the caption is wider than its box
    COrvPanel* pControl = nullptr;  // the page: a child control of the tab control
    // The tab's own width, so a tab hidden and shown again finds its size again
    // although its rectangle was emptied.
    int nOwnWidth = 0;
};
