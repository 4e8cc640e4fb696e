// ComboListItem: one item of a combo box, copied into the drop-down list each time it opens.
#pragma once
#include "platform/Afx.h"
#include "core/drawing/OrvGdiplus.h"

struct ComboListItem {
    int imageIndex = 0;  // module resource number of the row picture; 0 none
    CString imageFile;   // the row picture as a file (empty when a resource number is used)
    CString name;
    CString desc;
    CString value;
    Gdiplus::Color nameColour = Gdiplus::Color(255, 0, 20, 35);
    Gdiplus::Color descColour = Gdiplus::Color(255, 255, 255, 255);
};
