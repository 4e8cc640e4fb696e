// Real pointer input followed by a pump of the thread's messages, so the windows under test have
// served the move or click (hover, press, release) before the test looks at them.
#pragma once
#include <windows.h>

namespace pumpedinput {

// realinput::MoveTo, then 40 ms of pumping.
void MoveTo(HWND hwnd, POINT client);
// MoveTo, then a left press and a left release, each followed by 30 ms of pumping.
void ClickAt(HWND hwnd, POINT client);

}  // namespace pumpedinput
