// CDoorLock: held while a thread goes through one of the service object's doors, and by the
// object's own thread while it changes what the doors read (the list of objects, the newest live
// one, each object's doors and the handlers it holds back). Process-wide, never destroyed, so a
// door stays safe after every object and static destruction has gone.
#pragma once
#include "core/runtime/CSectionLock.h"

class CDoorLock {
public:
    CDoorLock();
    CDoorLock(const CDoorLock&) = delete;
    CDoorLock& operator=(const CDoorLock&) = delete;

private:
    CSectionLock hold;
};
