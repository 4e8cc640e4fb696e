// What the start-up baseline programs (plain_dialog, native_dialog) share: one dialog from an
// in-memory template with the demo main window's client size, centred on the screen, its own client
// area painted with one colour, and the message loop that runs until it is closed.
#pragma once
#include <windows.h>

namespace baselinedialog {

const int kClientWidth = 820;
const int kClientHeight = 600;

// WM_INITDIALOG: template sizes are in dialog units; sets the client area in pixels and centres it.
inline void Place(HWND wnd) {
    RECT r = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
    int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(wnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The messages both handle alike: the background filled with `fill` by WM_PAINT alone, closing
// ends the loop. True when `msg` was one of them.
inline bool Handle(HWND wnd, UINT msg, COLORREF fill) {
    switch (msg) {
        case WM_ERASEBKGND:
            return true;  // WM_PAINT fills everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(wnd, &ps);
            HBRUSH brush = CreateSolidBrush(fill);
            FillRect(dc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(wnd, &ps);
            return true;
        }
        case WM_CLOSE:
            DestroyWindow(wnd);
            return true;
        case WM_DESTROY:
            PostQuitMessage(0);
            return true;
        default:
            return false;
    }
}

// Makes the dialog (a popup with a caption and the given further styles) and runs its loop until
// it is closed; 0, or 1 when the dialog could not be made.
inline int Run(DLGPROC proc, const wchar_t* title, DWORD style) {
    // DLGTEMPLATE, then empty menu, default class, empty title; DWORD aligned.
    struct {
        DLGTEMPLATE dlg;
        WORD menu, cls, title;
        WORD pad;
    } tpl = {};
    tpl.dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | style;
    tpl.dlg.cdit = 0;
    tpl.dlg.cx = 400;
    tpl.dlg.cy = 280;
    HWND wnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &tpl.dlg, nullptr, proc, 0);
    if (!wnd) return 1;
    SetWindowTextW(wnd, title);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(wnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

}  // namespace baselinedialog
