// Message pumping for tests that drive real windows: every wait has a deadline, and messages reach
// their windows either straight or through the dialogs' pre-translation, like in the framework's loop.
#pragma once
#include <windows.h>
#include <functional>

namespace testpump {

// How a served message reaches its window.
enum class Route {
    Dialogs,  // CWnd::WalkPreTranslateTree first, as the framework's own loop serves a dialog
    Direct,   // only translated and dispatched, as a bare Win32 loop does
};

// Serves the messages already queued. A quit message is dropped by every pump here, so a loop
// under test that posts one again does not end the test.
void Drain(Route route = Route::Direct);
// Serves the thread's messages for ms milliseconds.
void Pump(DWORD ms, Route route = Route::Dialogs);
// Serves what is queued, then more as it comes, until done() holds or the deadline passes; false
// on time-out. done() is asked after each serving, so what was queued counts before it is asked.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000, Route route = Route::Dialogs);
// Asks done() every pollMs milliseconds until it holds or the deadline passes, serving no message:
// for waits on another thread or process, or on a message that has to stay queued.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs = 1);

}  // namespace testpump
