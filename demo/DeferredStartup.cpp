// Work queued at start-up and run once the main window has painted.
#include "demo/DeferredStartup.h"
#include "core/runtime/CStartupTrace.h"
#include <deque>
#include <utility>

namespace {

// The user-interface thread's queue; nothing else touches it.
std::deque<std::function<void()>>& Queue() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

}  // namespace

void DeferredStartup::Add(std::function<void()> work) {
    if (work) Queue().push_back(std::move(work));
}

void DeferredStartup::RunAfterFirstPaint(HWND wnd) {
    if (wnd && ::IsWindow(wnd)) ::UpdateWindow(wnd);
    // Where the start-up went, for a run that asks for it (ORV_STARTUP_TRACE).
    CStartupTrace::Write();
    std::deque<std::function<void()>>& queue = Queue();
    while (!queue.empty()) {
        std::function<void()> work = std::move(queue.front());
        queue.pop_front();
        work();
    }
}

void DeferredStartup::Cancel() { Queue().clear(); }

BOOL DeferredStartup::IsPending() { return Queue().empty() ? FALSE : TRUE; }
