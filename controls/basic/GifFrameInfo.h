// One frame cut out of an animated GIF: its decoded picture and where and how long it shows.
#pragma once
#include "core/drawing/OrvGdiplus.h"
#include <vector>

struct GifFrameInfo {
    Gdiplus::Image* picture = nullptr;  // owned by the control; null when decoding failed or not done yet
    std::vector<BYTE> packed;           // the frame as a GIF of its own, while it is not decoded
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int delay = -1;  // 1/100 s from the graphic control extension; -1 when the frame has none
    int disposal = 0;
};
