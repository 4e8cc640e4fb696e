// ListItem: one row of the drop-down list. Copies share the image, which the list owns.
#pragma once
#include "platform/AfxWin.h"
#include "core/drawing/OrvGdiplus.h"

struct ListItem {
    UINT resourceId = 0;
    CString imageFile;
    Gdiplus::Image* image = nullptr;
    CSize imageSize;
    CString name;
    CString desc;
    CString value;
    CRect rect;  // content coordinates, before scrolling
    Gdiplus::Color nameColour;
    Gdiplus::Color descColour;
};
