/*
 * Allocates critical sections that remain usable until the process ends.
 */
#include "core/runtime/CSectionLock.h"

CRITICAL_SECTION& CSectionLock::Lasting() {
    auto* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    return *section;
}
