// The start-up baseline: a plain Win32 program with one 820 x 600 dialog (the demo main window's
// size) from an in-memory template, painted with one solid colour, running its loop until it is closed.
#include "bench/BaselineDialog.h"
#include <windows.h>

namespace {

const COLORREF kFill = RGB(40, 96, 160);

INT_PTR CALLBACK PlainDialogProc(HWND wnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        baselinedialog::Place(wnd);
        return TRUE;
    }
    return baselinedialog::Handle(wnd, msg, kFill) ? TRUE : FALSE;
}

}  // namespace

int main() { return baselinedialog::Run(PlainDialogProc, L"Plain dialog", 0); }
