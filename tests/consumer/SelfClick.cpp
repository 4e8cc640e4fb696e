// Test only: the program's click on its own button (SelfClick.h).
#include "SelfClick.h"
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"

namespace {

// A thread timer drives the click from the message loop, so it also runs inside DoModal. Start
// stores the two names and Tick looks both objects up afresh each time, clicking on every tick
// until Stop.
const UINT kTickMs = 250;
const int kMaxTicks = 40;

UINT_PTR timerId = 0;
int ticks = 0;
CString dialogName;
CString controlName;

void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT input[3] = {};
    for (INPUT& one : input) one.type = INPUT_MOUSE;
    // Absolute mouse input spans 0 to 65535 over the screen: x 960 of 1920 gives 960 * 65535 /
    // 1919 = 32784.
    input[0].mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input[0].mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    CDlgBase* dialog = OrvSystem::FindOrvDialog(dialogName);
    if (++ticks > kMaxTicks) {
        SelfClick::Stop();
        if (dialog) dialog->PostCloseCancel();
        return;
    }
    HWND wnd = dialog ? dialog->GetSafeHwnd() : nullptr;
    CControlBase* control = dialog ? OrvSystem::GetControlByName(dialog, controlName) : nullptr;
    if (!wnd || !control || !IsWindowVisible(wnd)) return;
    // The click waits for a later tick, so it does not land on whatever window was in front.
    if (GetForegroundWindow() != wnd) {
        SetForegroundWindow(wnd);
        return;
    }
    const CRect rect = control->GetRect();
    POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(wnd, &middle);
    ClickAt(middle);
}

}  // namespace

namespace SelfClick {

void Start(CString dialog, CString control) {
    dialogName = dialog;
    controlName = control;
    ticks = 0;
    // Without a window the system picks the timer id, which KillTimer needs later.
    if (!timerId) timerId = SetTimer(nullptr, 0, kTickMs, Tick);
}

void Stop() {
    if (timerId) KillTimer(nullptr, timerId);
    timerId = 0;
}

}  // namespace SelfClick
