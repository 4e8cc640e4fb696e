// Shared by the popup and menu tests: an owner window that records what reaches it, pixels read
// from the screen (a layered window's pushed image is only visible there) and a handler that keeps
// the background choice.
#pragma once
#include "core/system/COrvHandler.h"
#include <windows.h>
#include <vector>

namespace popuptest {

// A visible top-level window that keeps every message its procedure is given.
struct OwnerWindow {
    void Open(int width, int height, int x = 0, int y = 0);
    void Close();
    HWND hwnd = nullptr;
    std::vector<MSG> messages;
};

// A screen pixel (screenpixels::At).
COLORREF ScreenPixel(int x, int y);
// Each channel of a within tolerance of b's.
bool Near(COLORREF a, COLORREF b, int tolerance = 6);
// Number of top-level windows of this thread.
int ThreadWindowCount();

// Keeps the background choice like the demo's handler does: stores of "skin.wnd" (message 3) are
// kept and given back to its reads (messages 1 and 2).
class BkKeeper : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (name != L"skin.wnd") return 0;
        if (msg == 3) {
            kind = static_cast<int>(wParam);
            if (wParam == 1) colour = static_cast<COLORREF>(lParam);
            if (wParam == 2) file = *reinterpret_cast<CString*>(lParam);
            return 1;
        }
        if (msg == 1 && kind >= 0) {
            *reinterpret_cast<int*>(wParam) = kind;
            return 1;
        }
        if (msg == 2) {
            if (wParam == 1) *reinterpret_cast<COLORREF*>(lParam) = colour;
            if (wParam == 2) *reinterpret_cast<CString*>(lParam) = file;
            return 1;
        }
        return 0;
    }
    int kind = -1;
    COLORREF colour = 0;
    CString file;
};

}  // namespace popuptest
