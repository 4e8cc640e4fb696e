// What the tree tests share: the service object (made for the run when no other test environment
// made one), the pictures the trees use written to a folder of their own, and a memory canvas.
#pragma once
#include "platform/Afx.h"
#include "platform/AfxGdi.h"

namespace TreeTestSkin {
// "tree_check.bmp": 6 cells of kCheckCell pixels, in kCheckColours; "tree_toggle.bmp": 6 cells of
// kToggleCell pixels in kToggleColours; "tree_frames.bmp": 6 frames of 10 x 10.
const int kCheckCell = 16;
const int kToggleCell = 12;
const COLORREF kCheckColours[6] = {RGB(200, 200, 200), RGB(150, 150, 150), RGB(0, 200, 0),
                                   RGB(1, 1, 1),       RGB(0, 100, 0),     RGB(2, 2, 2)};
const COLORREF kToggleColours[6] = {RGB(250, 0, 250), RGB(200, 0, 200), RGB(3, 3, 3),
                                    RGB(0, 250, 250), RGB(0, 200, 200), RGB(4, 4, 4)};
// Absolute path of one of the pictures.
CString File(LPCWSTR name);
}  // namespace TreeTestSkin

// A 32-bit memory image standing for a window's paint buffer, with pixels read back.
class TreeCanvas {
public:
    TreeCanvas(int width, int height, COLORREF fill);
    ~TreeCanvas();
    TreeCanvas(const TreeCanvas&) = delete;
    TreeCanvas& operator=(const TreeCanvas&) = delete;
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) const;

private:
    int m_width, m_height;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};
