// The start-up baseline: a plain Win32 program with one 820 x 600 dialog (the demo main window's
// size) from an in-memory template, painted with one solid colour, running its loop until it is closed.
#include <windows.h>

namespace {

const int kClientWidth = 820;
const int kClientHeight = 600;
const COLORREF kFill = RGB(40, 96, 160);

INT_PTR CALLBACK PlainDialogProc(HWND wnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Template sizes are in dialog units; set the client area in pixels.
            RECT r = {0, 0, kClientWidth, kClientHeight};
            AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
            int w = r.right - r.left, h = r.bottom - r.top;
            SetWindowPos(wnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                         w, h, SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT fills everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(wnd, &ps);
            HBRUSH brush = CreateSolidBrush(kFill);
            FillRect(dc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(wnd, &ps);
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(wnd);
            return TRUE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int main() {
    // DLGTEMPLATE, then empty menu, default class, empty title; DWORD aligned.
    struct {
        DLGTEMPLATE dlg;
        WORD menu, cls, title;
        WORD pad;
    } tpl = {};
    tpl.dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    tpl.dlg.cdit = 0;
    tpl.dlg.cx = 400;
    tpl.dlg.cy = 280;
    HWND wnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &tpl.dlg, nullptr, PlainDialogProc, 0);
    if (!wnd) return 1;
    SetWindowTextW(wnd, L"Plain dialog");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(wnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
