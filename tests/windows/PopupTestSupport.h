// Shared by the popup and menu tests: an owner window that records what reaches it, and pixels
// read from the screen (a layered window's pushed image is only visible there).
#pragma once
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
// Number of top-level windows of this thread.
int ThreadWindowCount();

}  // namespace popuptest
