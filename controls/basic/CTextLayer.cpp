// The text control's kept memory images.
#include "controls/basic/CTextLayer.h"
#include "core/drawing/DrawFunctions.h"
#include <cstring>

CTextLayer::~CTextLayer() { Release(); }

BOOL CTextLayer::Prepare(int width, int height) {
    if (width <= 0 || height <= 0) {
        Release();
        return FALSE;
    }
    if (m_bits && width == m_width && height == m_height) {
        m_fresh = FALSE;
        return TRUE;
    }
    Release();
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
    // A DIB section's memory comes zeroed from the system.
    m_fresh = TRUE;
    return TRUE;
}

void CTextLayer::Clear() {
    if (!m_bits) return;
    GdiFlush();
    memset(m_bits, 0, static_cast<size_t>(m_width) * 4 * static_cast<size_t>(m_height));
}

void CTextLayer::Release() {
    if (m_dc.GetSafeHdc() && m_hOldBitmap) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
    m_bits = nullptr;
    m_width = m_height = 0;
    m_fresh = FALSE;
}
