// What the grid tests need of the skin: a check-box strip, a sort marker strip and a row picture,
// written into the folder of whatever service object runs (one is made when none does), and a
// memory surface to draw a grid into and read its pixels back.
#pragma once
#include "platform/Afx.h"
#include "platform/AfxGdi.h"
#include <ostream>

namespace GridTestSkin {
// "grid_check.bmp": 6 cells of kCheck x kCheck pixels, one colour each.
const int kCheck = 12;
const COLORREF kCheckCells[6] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                                 RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
// "grid_face.bmp": kFace x kFace pixels of kFaceColour.
const int kFace = 16;
const COLORREF kFaceColour = RGB(10, 120, 60);

// Makes sure the service object runs and the files lie in its folder.
void Prepare();
}  // namespace GridTestSkin

// A 32-bit memory surface standing for a window's paint buffer.
class GridCanvas {
public:
    GridCanvas(int width, int height, COLORREF background);
    ~GridCanvas();
    GridCanvas(const GridCanvas&) = delete;
    GridCanvas& operator=(const GridCanvas&) = delete;
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) const;

private:
    int m_width;
    int m_height;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
