// The kept memory image for rendering.
#include "core/drawing/CScratchImage.h"
#include "core/drawing/DrawFunctions.h"
#include <algorithm>

// Prepare reuses the held image when it covers the request, otherwise frees it and has Make build
// another. Make sets m_bits only once bitmap and DC both stand, so non-null m_bits marks a usable
// image.
CScratchImage::~CScratchImage() { Release(); }

BOOL CScratchImage::Prepare(int width, int height) {
    if (width <= 0 || height <= 0) return FALSE;
    // An image too large to keep serves one rendering only.
    if (m_bits && !m_kept) Release();
    if (m_bits && width <= m_width && height <= m_height) return TRUE;
    // Read before Release zeroes them; 100 x 50 held and 60 x 80 asked gives 100 x 80.
    const int grownWidth = std::max(width, m_width);
    const int grownHeight = std::max(height, m_height);
    Release();
    if (static_cast<long long>(grownWidth) * grownHeight * 4 <= kMaxKeptBytes) {
        if (Make(grownWidth, grownHeight)) {
            m_kept = true;
            return TRUE;
        }
        return FALSE;
    }
    // The grown size decides: with 1000 x 1000 held, asking 1100 x 10 would need 4,400,000 bytes,
    // so an unkept 1100 x 10 image is made.
    m_kept = false;
    return Make(width, height);
}

BOOL CScratchImage::Make(int width, int height) {
    void* bits = nullptr;
    if (!m_bitmap.Attach(Create32BitTopDownDib(width, height, &bits)) || !bits) {
        m_bitmap.DeleteObject();
        return FALSE;
    }
    if (!m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr))) {
        m_bitmap.DeleteObject();
        return FALSE;
    }
    m_hOldBitmap = static_cast<HBITMAP>(m_dc.SelectObject(&m_bitmap));
    m_bits = static_cast<BYTE*>(bits);
    m_width = width;
    m_height = height;
    return TRUE;
}

void CScratchImage::Release() {
    // Deselected first, or DeleteObject below could fail and leak the bitmap.
    if (m_dc.GetSafeHdc() && m_hOldBitmap) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
    m_bits = nullptr;
    m_width = m_height = 0;
    m_kept = false;
}
