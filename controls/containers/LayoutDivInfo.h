// One division of a split layout: where it wants to end, its limits, its dragged size, its panel
// and the split bar after it.
#pragma once
#include "core/model/PosItem.h"
#include "platform/Afx.h"

class COrvPanel;

struct LayoutDivInfo {
    PosItem position;
    int minSize = 0;  // 0: no minimum
    int maxSize = 0;  // 0: no maximum
    int size = -1;    // -1: taken from position
    COrvPanel* panel = nullptr;
    CRect splitRect;  // window client coordinates
    CRect thumbRect;
};
