// One column of a grid: its place on the content axis, header text, width rule and cell alignment.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"

struct GridColumnInfo {
    // Left and right on the content x axis; top 0, bottom the row height of the last column layout.
    CRect rect;
    CString title;
    // Kept with the column; header text takes the grid's own header colour.
    Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    // -1: the rest of the control's width.
    int width = -1;
    // 0xFFFF: the grid's own alignment.
    UINT align = 0xFFFF;
    UINT valign = 0xFFFF;
};
