// A DLL that links the framework and runs its timers, as a plug-in does: the timer tests load it,
// run timers in it and free it. One owner has static storage, so it lives until the DLL is
// unloaded; another can be left on the heap, never destroyed.
#include "core/runtime/CTimer.h"

namespace {

class Owner final : public CTimer {
public:
    void OnTimer(UINT) override { ++ticks; }
    int ticks = 0;
};

Owner g_kept;
Owner* g_leaked = nullptr;
HWND g_window = nullptr;
const wchar_t kClass[] = L"OrvTimerModuleWindow";

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CTimer::WM_TIMER_TICK) {
        CTimer::DispatchTimerMessage(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&WindowProc), &module);
    return module;
}

}  // namespace

extern "C" {

// Makes the owners' window on the calling thread; with leakOwner also an owner that is never
// destroyed. FALSE when no window could be made.
__declspec(dllexport) BOOL TimerModuleOpen(BOOL leakOwner) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kClass;
    if (!RegisterClassW(&wc)) return FALSE;
    g_window = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    if (!g_window) return FALSE;
    g_kept.SetTimerWindow(g_window);
    if (leakOwner) {
        g_leaked = new Owner;
        g_leaked->SetTimerWindow(g_window);
    }
    return TRUE;
}

// Starts count timers of periodMs on each owner, serves the thread's messages for pumpMs and stops
// them; answers the ticks the owners had.
__declspec(dllexport) int TimerModuleRun(int count, UINT periodMs, DWORD pumpMs) {
    for (int i = 0; i < count; ++i) {
        g_kept.StartTimer(periodMs);
        if (g_leaked) g_leaked->StartTimer(periodMs);
    }
    const DWORD end = GetTickCount() + pumpMs;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    g_kept.StopAllTimers();
    if (g_leaked) g_leaked->StopAllTimers();
    return g_kept.ticks + (g_leaked ? g_leaked->ticks : 0);
}

// Destroys the window; the owners stay, with no timer running.
__declspec(dllexport) void TimerModuleClose() {
    if (g_window) DestroyWindow(g_window);
    g_window = nullptr;
    UnregisterClassW(kClass, ThisModule());
}

}  // extern "C"
