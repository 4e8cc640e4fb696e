// OrvFontInfo: one named font of the skin, as the resource index describes it.
#pragma once
#include "platform/Afx.h"

struct OrvFontInfo {
    CString name;  // the font's name in the skin
    CString face;  // face name, after the default-font rule
    int size = 0;
    int style = 0;  // bold 1, italic 2, underline 4, strikeout 8
    CString os;     // comma-separated OS names; empty = every system
};
