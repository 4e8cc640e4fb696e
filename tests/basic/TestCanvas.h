// A 32-bit memory image standing for a window's painting surface, with pixels read back.
#pragma once
#include "platform/Afx.h"
#include "platform/AfxGdi.h"

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF background);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    CDC& DC() { return m_dc; }
    void Fill(COLORREF colour);
    COLORREF Pixel(int x, int y) const;
    // Number of pixels of the rectangle that differ from colour by more than tolerance per channel.
    int CountDiffering(const CRect& rect, COLORREF colour, int tolerance) const;
    // The brightest channel value found in the rectangle.
    int MaxChannel(const CRect& rect) const;

private:
    int m_width;
    int m_height;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};
