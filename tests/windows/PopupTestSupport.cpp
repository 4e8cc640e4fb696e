// Owner window, screen pixels and the window count of the popup tests.
#include "tests/windows/PopupTestSupport.h"
#include "tests/support/ScreenPixels.h"
#include <cstdlib>

namespace popuptest {

namespace {

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null before Open has stored the pointer and after Close has cleared it; messages then take
    // the default path.
    auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only messages from WM_USER upwards are recorded, and they are answered with 0; system
    // messages go to DefWindowProcW unrecorded.
    if (self && message >= WM_USER) {
        MSG m = {};
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        self->messages.push_back(m);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void OwnerWindow::Open(int width, int height, int x, int y) {
    // The class is registered once per process and shared by later windows.
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"PopupTestOwner";
        atom = RegisterClassW(&wc);
    }
    hwnd = CreateWindowExW(0, L"PopupTestOwner", L"owner", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(hwnd);
}

void OwnerWindow::Close() {
    if (hwnd && IsWindow(hwnd)) {
        // Detached first, so messages sent during destruction no longer reach this object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
}

COLORREF ScreenPixel(int x, int y) { return screenpixels::At(POINT{x, y}); }

bool Near(COLORREF a, COLORREF b, int tolerance) {
    // The channels are widened to int before subtracting, so the difference may be negative: with
    // tolerance 6, 100 against 106 passes and 107 does not.
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

namespace {
BOOL CALLBACK CountOne(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    // TRUE keeps the enumeration going; FALSE would stop the count at one.
    return TRUE;
}
}  // namespace

int ThreadWindowCount() {
    int count = 0;
    // Hidden top-level windows are counted too.
    EnumThreadWindows(GetCurrentThreadId(), CountOne, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace popuptest
