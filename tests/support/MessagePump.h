// Message pumping and mouse input for tests that drive real windows: messages go through the
// dialogs' pre-translation like in the framework's own loop, and waits have deadlines.
#pragma once
#include <windows.h>
#include <functional>

namespace testpump {

// One real mouse event through the input queue; with a window, the pointer first goes to the
// given point of its client area.
void SendMouse(DWORD flags, HWND hwnd = nullptr, POINT client = POINT{0, 0});
// One real wheel turn of delta (120 a notch, negative towards the user) with the pointer at the
// given point of the window's client area.
void SendWheel(int delta, HWND hwnd, POINT client);
// Serves the messages already queued, straight to their windows (no pre-translation); a quit
// message is dropped, so a loop under test that posts one again does not end the test.
void Drain();
// Serves the thread's messages for ms milliseconds.
void Pump(DWORD ms);
// Serves messages until done() holds or the deadline passes; false on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);

}  // namespace testpump
