/*
 * Injects mouse events into the system's input queue and serves the calling thread's messages,
 * either straight to their windows or through CWnd's pre-translation. SendWheel builds on
 * SendMouse, and PumpUntil runs Pump in short slices between checks. An injected event reaches the
 * thread's own windows only once a message loop retrieves it.
 */
#include "tests/support/MessagePump.h"
#include "platform/CWnd.h"

namespace testpump {

void SendMouse(DWORD flags, HWND hwnd, POINT client) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (hwnd) {
        POINT p = client;
        ClientToScreen(hwnd, &p);
        SetCursorPos(p.x, p.y);
        // The last pixel must land on 65535: on a 1920 pixel axis, 1919 gives 65535 and 960 gives
        // 32784.
        in.mi.dx = p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(1, &in, sizeof(in));
}

void SendWheel(int delta, HWND hwnd, POINT client) {
    SendMouse(0, hwnd, client);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &in, sizeof(in));
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!CWnd::WalkPreTranslateTree(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(1);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD end = GetTickCount() + timeoutMs;
    // done() is asked before the clock, so a time-out of 0 still gets one check.
    while (!done()) {
        // The signed difference stays right when the tick count wraps to 0 before the deadline.
        if (static_cast<int>(end - GetTickCount()) <= 0) return false;
        Pump(5);
    }
    return true;
}

}  // namespace testpump
