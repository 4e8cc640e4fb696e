#include "tests/support/MessagePump.h"
#include "platform/CWnd.h"

namespace testpump {

namespace {

// Milliseconds left until end; never negative, so a passed deadline reads as 0.
DWORD Left(DWORD end) {
    const LONG left = static_cast<LONG>(end - GetTickCount());
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

}  // namespace

void Drain(Route route) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (route == Route::Dialogs && CWnd::WalkPreTranslateTree(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Pump(DWORD ms, Route route) {
    PumpUntil([] { return false; }, ms, route);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, Route route) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        Drain(route);
        if (done()) return true;
        const DWORD left = Left(end);
        if (left == 0) return false;
        // Wakes as soon as input, a post, a timer or a paint arrives; the cap keeps done() asked
        // often for conditions that no message announces.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
    }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    while (!done()) {
        if (Left(end) == 0) return false;
        Sleep(pollMs);
    }
    return true;
}

}  // namespace testpump
