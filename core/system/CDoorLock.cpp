#include "core/system/CDoorLock.h"

namespace {

CRITICAL_SECTION& DoorSection() {
    static CRITICAL_SECTION* section = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return *section;
}

}  // namespace

CDoorLock::CDoorLock() { EnterCriticalSection(&DoorSection()); }

CDoorLock::~CDoorLock() { LeaveCriticalSection(&DoorSection()); }
