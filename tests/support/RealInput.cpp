/*
 * Turns client points into screen points and injects mouse and key events with SendInput. Click
 * and Wheel go through MoveTo first and send their own events even when it returns false, so the
 * caller has to look at the result.
 */
#include "tests/support/RealInput.h"
#include "tests/support/MessagePump.h"
#include <vector>

namespace realinput {

namespace {

POINT ToScreen(HWND wnd, POINT client) {
    POINT p = client;
    if (wnd) ClientToScreen(wnd, &p);
    return p;
}

}  // namespace

LONG AbsoluteCoordinate(int position, int extent, Rounding rounding) {
    // An extent of 1 would make steps 0 and the division fail.
    if (extent < 2) return 0;
    // Widened before the product: from position 32769 on, it no longer fits a signed 32-bit int.
    const long long scaled = static_cast<long long>(position) * 65535;
    const long long steps = extent - 1;
    // Position 960 on 1920 pixels gives 32784 with Down and 32785 with Nearest.
    return static_cast<LONG>(rounding == Rounding::Nearest ? (scaled + extent / 2) / steps : scaled / steps);
}

void PlacePointer(HWND wnd, POINT client) {
    const POINT p = ToScreen(wnd, client);
    SetCursorPos(p.x, p.y);
}

bool MoveTo(HWND wnd, POINT client, const Approach& how) {
    const POINT p = ToScreen(wnd, client);
    if (how.place) SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = AbsoluteCoordinate(p.x, GetSystemMetrics(SM_CXSCREEN), how.rounding);
    in.mi.dy = AbsoluteCoordinate(p.y, GetSystemMetrics(SM_CYSCREEN), how.rounding);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    // Without a wait the result is true, though nothing has checked where the pointer is.
    if (how.waitMs == 0) return true;
    return testpump::WaitUntil(
        [&] {
            POINT at;
            return GetCursorPos(&at) && at.x == p.x && at.y == p.y;
        },
        how.waitMs, 2);
}

void Buttons(std::initializer_list<DWORD> flags) {
    // The elements start zeroed, so no movement goes along with the button flags.
    std::vector<INPUT> in(flags.size());
    size_t i = 0;
    for (DWORD f : flags) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dwFlags = f;
        ++i;
    }
    if (!in.empty()) SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

bool Click(HWND wnd, POINT client, const Approach& how) {
    const bool there = MoveTo(wnd, client, how);
    Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    return there;
}

bool Wheel(HWND wnd, POINT client, int delta, const Approach& how) {
    const bool there = MoveTo(wnd, client, how);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // A turn of -120 travels as 0xFFFFFF88 in this unsigned field and is read back as signed.
    in.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &in, sizeof(in));
    return there;
}

void Key(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

void Tap(WORD vk, bool shift) {
    // Shift goes down first and up last, so both events of the key fall inside it and it is not
    // left held.
    if (shift) Key(VK_SHIFT, false);
    Key(vk, false);
    Key(vk, true);
    if (shift) Key(VK_SHIFT, true);
}

}  // namespace realinput
