/*
 * Ties every CDoorLock to one critical section, fetched once from CSectionLock::Lasting.
 */
#include "core/system/CDoorLock.h"

namespace {

CRITICAL_SECTION& DoorSection() {
    static CRITICAL_SECTION& section = CSectionLock::Lasting();
    return section;
}

}  // namespace

CDoorLock::CDoorLock() : hold(DoorSection()) {}
