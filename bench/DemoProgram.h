// What the benchmarks that open the demo's dialogs share: full paths, the demo program built beside
// them (which holds the dialog templates), and a message pump that runs for a while.
#pragma once
#include "platform/CString.h"
#include <windows.h>

namespace demoprogram {

inline CString FullPath(const CString& path) {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.GetString(), MAX_PATH * 2, buf, nullptr);
    return n && n < MAX_PATH * 2 ? CString(buf) : path;
}

// The demo program, built beside the benchmark: <build>/demo/Kestamo.exe.
inline CString DefaultTemplateModule() {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
    if (!n || n >= MAX_PATH * 2) return CString();
    CString exe(buf);
    int slash = exe.ReverseFind(L'\\');
    return FullPath(exe.Left(slash + 1) + L"..\\demo\\Kestamo.exe");
}

// Dispatches whatever arrives for ms milliseconds.
inline void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(1);
    } while (GetTickCount() - start < ms);
}

}  // namespace demoprogram
