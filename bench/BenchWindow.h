// A hidden window of a class of its own for a benchmark's posted messages, served on this thread.
#pragma once
#include <windows.h>

// Null when the class or the window cannot be made.
inline HWND MakeBenchWindow(WNDPROC proc, const wchar_t* className) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    if (!RegisterClassW(&wc)) return nullptr;
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}
