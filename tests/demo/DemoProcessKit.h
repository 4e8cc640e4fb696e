// Helpers of the end-to-end tests that run the demo program as a child process: where the built
// program lies, finding its dialogs and clicking into them with real input.
#pragma once
#include <windows.h>
#include "tests/support/MessagePump.h"
#include <functional>
#include <string>

namespace demokit {

// How long an end-to-end step may take before it counts as failed.
const DWORD kDeadlineMs = 30000;

// Polls done until it holds or the time is up, serving no message (the windows are the demo's);
// whether it held.
inline bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = kDeadlineMs) {
    return testpump::WaitUntil(done, timeoutMs, 2);
}

// The demo program's path as the build gives it, seen from Wine (a Unix path is on the Z: drive).
std::wstring DemoExePath();
// The folder part of a path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path);
// A visible dialog window of the process whose title is exactly title (prefix false) or starts with
// it and goes on (prefix true); exclude is never returned.
HWND FindProcessDialog(DWORD pid, const std::wstring& title, bool prefix, HWND exclude = nullptr);
// A fresh folder under the temp folder (tag, process id and a counter in its name) holding a copy
// of the demo program and its skin archive, so each run's log and state are its own. Returns
// whether both files were copied; folder and exe are set in any case.
bool CopyDemo(const wchar_t* tag, std::wstring& folder, std::wstring& exe);
// A real click through the input queue at a point of the window's client area; the move is
// delivered before the press, so the control there is hovered when it is pressed.
void ClickAt(HWND wnd, POINT client);
// Whether this program runs under Wine (its ntdll exports wine_get_version).
bool UnderWine();
// Types letters and digits into the window that has the keyboard focus, as keys from outside the
// demo: under Wine from the X server (xdotool, run through a shell that leaves its result in a
// file of folder, deleted again), elsewhere through the input queue. Empty when every key was
// sent; otherwise what went wrong.
std::string TypeFromOutside(const std::wstring& folder, const std::string& text);

}  // namespace demokit
