// SelectBoxSelectInfo: the cell a select box reports as chosen (a colour or a picture index).
#pragma once
#include "platform/Afx.h"
#include <objidl.h>
#include <gdiplus.h>

struct SelectBoxSelectInfo {
    int kind = 0;           // 0 picture cell, 1 colour cell
    Gdiplus::Color colour;  // the cell's colour for kind 1
    int imageIndex = 0;     // the cell number for kind 0
};
