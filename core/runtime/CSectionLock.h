// CSectionLock: holds a critical section for as long as it stands. Lasting() makes a section that is
// never destroyed, for a lock that code running during static destruction still takes.
#pragma once
#include "platform/Afx.h"

class CSectionLock {
public:
    explicit CSectionLock(CRITICAL_SECTION& section) : section(section) { EnterCriticalSection(&section); }
    ~CSectionLock() { LeaveCriticalSection(&section); }
    CSectionLock(const CSectionLock&) = delete;
    CSectionLock& operator=(const CSectionLock&) = delete;

    // A critical section of its own for each call, initialised and never deleted.
    static CRITICAL_SECTION& Lasting();

private:
    CRITICAL_SECTION& section;
};
