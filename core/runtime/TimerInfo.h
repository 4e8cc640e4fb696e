// One started multimedia timer of a CTimer owner.
#pragma once
#include "platform/Afx.h"

struct TimerInfo {
    UINT timerId = 0;     // what timeSetEvent returned; 0 when it failed
    CString name;         // may be empty
    BOOL notify = FALSE;  // also call CTimer::OnNamedTimer on each tick
};
