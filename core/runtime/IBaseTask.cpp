/*
 * Drops references to a task and deletes it when the count reaches 0; the result comes from a
 * local, as the object may be gone by then.
 */
#include "core/runtime/IBaseTask.h"

namespace Orvane {

LONG IBaseTask::Release() {
    LONG left = InterlockedDecrement(&refCount);
    if (left == 0) delete this;
    return left;
}

}  // namespace Orvane
