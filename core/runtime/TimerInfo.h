// One started timer of a CTimer owner.
#pragma once
#include "platform/Afx.h"

struct TimerInfo {
    UINT timerId = 0;     // unique in the process while it runs; 0 when it could not start
    CString name;         // may be empty
    BOOL notify = FALSE;  // also call CTimer::OnNamedTimer on each tick
};
