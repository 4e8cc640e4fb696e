// What the drawing benchmarks share: a memory surface to draw into or copy from, and a figure that
// keeps a measurement's first (cold) value beside its best.
#pragma once
#include <windows.h>

// A memory DC holding a bitmap made like the DC `like` (the screen when null), as the window's paint
// buffer is; filled with one colour, or left as it was made when the colour is CLR_INVALID.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    int width = 0;
    int height = 0;

    Surface(int w, int h, COLORREF fill, HDC like = nullptr) : width(w), height(h) {
        HDC screen = like ? nullptr : GetDC(nullptr);
        HDC model = like ? like : screen;
        dc = CreateCompatibleDC(model);
        bmp = CreateCompatibleBitmap(model, w, h);
        if (screen) ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bmp);
        if (fill != CLR_INVALID) {
            HBRUSH brush = CreateSolidBrush(fill);
            const RECT all = {0, 0, w, h};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// The first value a measurement gave and the smallest of all it gave.
struct Figure {
    double cold = -1;
    double best = -1;
    void Add(double seconds) {
        if (cold < 0) cold = seconds;
        if (best < 0 || seconds < best) best = seconds;
    }
};
