// Real mouse and key input through the system's input queue, for tests that drive windows as a
// person would. Points are a window's client coordinates; with no window they are screen points.
#pragma once
#include <windows.h>
#include <initializer_list>

namespace realinput {

// How a screen position becomes the 0..65535 coordinate of an absolute move: position * 65535 /
// (extent - 1), the division truncated or rounded to the nearest step.
enum class Rounding { Down, Nearest };

// How the pointer is brought onto a point before anything else is sent.
struct Approach {
    // SetCursorPos first, so the pointer is there before the queue has served the move.
    bool place = true;
    // Of the queued absolute move.
    Rounding rounding = Rounding::Down;
    // When not 0: how long to wait for the system to report the pointer on the point, so a press
    // sent next comes after the move.
    DWORD waitMs = 0;
};

// The absolute-move coordinate of a screen position on an axis extent pixels long.
LONG AbsoluteCoordinate(int position, int extent, Rounding rounding);

// Puts the pointer on the point at once (SetCursorPos); nothing goes through the input queue.
void PlacePointer(HWND wnd, POINT client);
// Brings the pointer onto the point with one absolute move through the queue, the way how says;
// false when a wait was asked for and the pointer did not get there in time.
bool MoveTo(HWND wnd, POINT client, const Approach& how = Approach());
// Button events (MOUSEEVENTF_LEFTDOWN and kin) where the pointer is, queued in one call so that
// nothing comes between them (two down-up pairs make a double click).
void Buttons(std::initializer_list<DWORD> flags);
// MoveTo, then a left press and release in one call.
bool Click(HWND wnd, POINT client, const Approach& how = Approach());
// MoveTo, then one wheel turn of delta (120 a notch, negative towards the user).
bool Wheel(HWND wnd, POINT client, int delta, const Approach& how = Approach());
// A key pressed, or released when up holds.
void Key(WORD vk, bool up);
// A key pressed and released, with Shift held down around it when shift holds.
void Tap(WORD vk, bool shift = false);

}  // namespace realinput
