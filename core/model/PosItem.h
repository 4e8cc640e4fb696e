// One parsed token of a position value ("pos", "menupos"): plain, centre-relative '|' or percentage '%'.
#pragma once
#include "platform/Afx.h"

struct PosItem {
    int type = 0;        // 0 from the near edge, 1 from the centre, 2 percentage of the extent
    BOOL minus = FALSE;  // a '-' followed the mark
    float value = 0.0f;
};
