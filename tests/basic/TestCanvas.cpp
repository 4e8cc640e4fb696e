// The test painting surface: a top-down DIB section selected into a memory DC.
#include "tests/basic/TestCanvas.h"
#include "core/drawing/DrawFunctions.h"
#include <algorithm>
#include <cstdlib>

// Gives tests a surface they can paint on through a CDC and read back straight from memory. The
// DIB section stays selected in the memory DC for the object's whole life, so GDI drawing lands in
// the array that Pixel reads, and the two counting methods go through Pixel.
TestCanvas::TestCanvas(int width, int height, COLORREF background) : m_width(width), m_height(height) {
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    m_bitmap = Create32BitTopDownDib(width, height, &bits);
    m_dc.CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    m_bits = static_cast<DWORD*>(bits);
    m_old = m_dc.SelectObject(m_bitmap);
    Fill(background);
}

// The old bitmap is selected back first, because GDI does not delete a bitmap that is still
// selected in a DC.
TestCanvas::~TestCanvas() {
    if (m_old) m_dc.SelectObject(m_old);
    m_dc.DeleteDC();
    if (m_bitmap) DeleteObject(m_bitmap);
}

void TestCanvas::Fill(COLORREF colour) {
    m_dc.FillSolidRect(0, 0, m_width, m_height, colour);
    GdiFlush();
}

COLORREF TestCanvas::Pixel(int x, int y) const {
    GdiFlush();
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    // The DIB stores 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so 0x00C81E5A becomes RGB(200, 30,
    // 90).
    DWORD p = m_bits[y * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int TestCanvas::CountDiffering(const CRect& rect, COLORREF colour, int tolerance) const {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            COLORREF p = Pixel(x, y);
            if (std::abs(GetRValue(p) - GetRValue(colour)) > tolerance ||
                std::abs(GetGValue(p) - GetGValue(colour)) > tolerance ||
                std::abs(GetBValue(p) - GetBValue(colour)) > tolerance)
                ++count;
        }
    return count;
}

// Keep the rectangle inside the canvas: an outside pixel reads as CLR_INVALID, whose channels are
// all 255.
int TestCanvas::MaxChannel(const CRect& rect) const {
    int best = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            COLORREF p = Pixel(x, y);
            best = std::max(
                {best, static_cast<int>(GetRValue(p)), static_cast<int>(GetGValue(p)), static_cast<int>(GetBValue(p))});
        }
    return best;
}
