// The pauses are long enough for Wine's input queue to reach the window under Xvfb.
#include "tests/support/PumpedInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"

namespace pumpedinput {

void MoveTo(HWND hwnd, POINT client) {
    realinput::MoveTo(hwnd, client);
    testpump::Pump(40);
}

void ClickAt(HWND hwnd, POINT client) {
    MoveTo(hwnd, client);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    testpump::Pump(30);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    testpump::Pump(30);
}

}  // namespace pumpedinput
