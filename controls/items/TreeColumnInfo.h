// One column of a tree control: where it lies on the content x axis, its title and width.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"

struct TreeColumnInfo {
    CRect rc;                // left and right on the content axis; top 0, bottom the row height at the last layout
    CString strTitle;        // kept: the tree draws no header
    Gdiplus::Color clrText;  // kept with the column, not drawn
    int nWidth = -1;         // -1: the rest of the control width
};
