// Start-up work of the demo that need not come before the main window's first paint: it is queued
// while the window is made and runs right after that window has painted once.
#pragma once
#include <windows.h>
#include <functional>

class DeferredStartup {
public:
    // Queues work to run after the first paint, in the order it was added.
    static void Add(std::function<void()> work);
    // Paints the window now if it has anything to paint, then runs the queued work (work added
    // meanwhile runs too). Nothing the message loop holds can come in between.
    static void RunAfterFirstPaint(HWND wnd);
    // Drops the queued work, for a program that ends before it ran.
    static void Cancel();
    static BOOL IsPending();
};
