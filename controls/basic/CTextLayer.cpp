// The text control's kept memory images.
#include "controls/basic/CTextLayer.h"
#include "core/drawing/CRenderCache.h"
#include "core/drawing/DrawFunctions.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// Gaps of ink narrower than this stay inside one span.
const int kInkGap = 8;
// The largest layer kept in memory rather than as an image.
const size_t kMaxMemoryBytes = 256 * 1024;
}  // namespace

CTextLayer::~CTextLayer() { Release(); }

BOOL CTextLayer::Prepare(int width, int height) {
    if (width <= 0 || height <= 0) {
        Release();
        return FALSE;
    }
    // Same size: pixels and ink records stay as they are, and IsFresh answers FALSE so the caller
    // can tell that old content is present.
    if (m_bits && width == m_width && height == m_height) {
        m_fresh = FALSE;
        return TRUE;
    }
    Release();
    const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
    // The limit is inclusive: 256 x 256 pixels take exactly 262144 bytes and still go into memory,
    // while 300 x 300 take 360000 and get an image.
    if (m_storage == SMALL_IN_MEMORY && bytes <= kMaxMemoryBytes) {
        m_memory.reset(new (std::nothrow) BYTE[bytes]());
        if (!m_memory) return FALSE;
        m_bits = m_memory.get();
    } else {
        void* bits = nullptr;
        if (!m_bitmap.Attach(Create32BitTopDownDib(width, height, &bits)) || !bits) {
            m_bitmap.DeleteObject();
            return FALSE;
        }
        CRenderCache::CountHandles(1);
        // A DIB section's memory comes zeroed from the system.
        m_bits = static_cast<BYTE*>(bits);
    }
    m_width = width;
    m_height = height;
    // Needs the new width and height, which size the row table and the edge-to-edge span.
    ResetInk();
    m_fresh = TRUE;
    return TRUE;
}

void CTextLayer::Clear() {
    if (!m_bits) return;
    // GDI may still hold batched drawing for the image; without the flush it could land after the
    // zeroing.
    GdiFlush();
    memset(m_bits, 0, static_cast<size_t>(m_width) * 4 * static_cast<size_t>(m_height));
    ResetInk();
}

void CTextLayer::ResetInk() {
    m_inkSpans.clear();
    m_wholeRow[0] = 0;
    m_wholeRow[1] = m_width;
    try {
        // Two numbers per row, start and count; zeros mean that the row has no ink.
        m_inkRows.assign(static_cast<size_t>(m_height) * 2, 0);
        m_inkUnknown = false;
    } catch (const std::bad_alloc&) {
        m_inkRows.clear();
        m_inkUnknown = true;
    }
}

// Rows are clamped to the layer and bottom is exclusive. If memory runs out midway, the partial
// records are dropped and every row counts as fully inked, which costs a blend time but loses no
// pixels.
void CTextLayer::FindInk(int top, int bottom) {
    if (!m_bits) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, m_height);
    if (m_inkUnknown) return;
    GdiFlush();
    try {
        RecordInk(top, bottom);
    } catch (const std::bad_alloc&) {
        m_inkRows.clear();
        m_inkSpans.clear();
        m_inkUnknown = true;
    }
}

// Example: with ink at columns 10, 11, 15 and 30, the gap of three is bridged and the one of
// fourteen is not, so the row gets the spans 10..16 and 30..31, ends exclusive.
void CTextLayer::RecordInk(int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * GetStride());
        const size_t at = m_inkSpans.size();
        int x = 0;
        while (x < m_width) {
            while (x < m_width && (row[x] & 0x00FFFFFFu) == 0) ++x;
            if (x == m_width) break;
            const int begin = x;
            int end = x + 1;
            // The span runs on over gaps shorter than kInkGap.
            for (int gap = 0; x < m_width && gap < kInkGap; ++x) {
                // The top byte is masked out, so a pixel whose three low bytes are zero is not
                // ink, whatever its top byte holds.
                if ((row[x] & 0x00FFFFFFu) != 0) {
                    end = x + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            m_inkSpans.push_back(begin);
            m_inkSpans.push_back(end);
            // Scanning resumes right after the last inked pixel, as the gap loop has run past it.
            x = end;
        }
        m_inkRows[static_cast<size_t>(y) * 2] = static_cast<int>(at);
        // Counted in pairs: four numbers appended make two spans.
        m_inkRows[static_cast<size_t>(y) * 2 + 1] = static_cast<int>((m_inkSpans.size() - at) / 2);
    }
}

// The pointer leads into the layer's own storage, so use it before the next FindInk, Clear,
// Prepare or Release.
const int* CTextLayer::GetInkSpans(int row, int& count) const {
    count = 0;
    if (row < 0 || row >= m_height) return nullptr;
    if (m_inkUnknown) {
        count = 1;
        return m_wholeRow;
    }
    count = m_inkRows[static_cast<size_t>(row) * 2 + 1];
    return count > 0 ? m_inkSpans.data() + m_inkRows[static_cast<size_t>(row) * 2] : nullptr;
}

CDC& CTextLayer::GetDC() {
    if (m_dc.GetSafeHdc() || !m_bits) return m_dc;
    if (m_memory) {
        // The drawing's image, holding what the layer holds.
        void* bits = nullptr;
        if (!m_bitmap.Attach(Create32BitTopDownDib(m_width, m_height, &bits)) || !bits) {
            m_bitmap.DeleteObject();
            return m_dc;
        }
        CRenderCache::CountHandles(1);
        memcpy(bits, m_memory.get(), Bytes());
        // From here until EndDrawing, GetBits, Clear and FindInk work on the drawing's image, so
        // an address fetched earlier no longer shows the current pixels.
        m_bits = static_cast<BYTE*>(bits);
    }
    if (m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr))) {
        CRenderCache::CountHandles(1);
        m_hOldBitmap = static_cast<HBITMAP>(m_dc.SelectObject(&m_bitmap));
    }
    return m_dc;
}

void CTextLayer::EndDrawing() {
    if (m_dc.GetSafeHdc()) {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
        // before the DC and, further down, the image are freed.
        if (m_hOldBitmap) m_dc.SelectObject(m_hOldBitmap);
        m_hOldBitmap = nullptr;
        m_dc.DeleteDC();
        CRenderCache::CountHandles(-1);
    }
    // Tested apart from the DC, because the drawing's image can exist even when no DC could be
    // made for it.
    if (m_memory && m_bitmap.GetSafeHandle()) {
        // What was drawn goes back into the layer's memory with the drawing's image.
        GdiFlush();
        if (m_bits != m_memory.get()) memcpy(m_memory.get(), m_bits, Bytes());
        m_bits = m_memory.get();
        m_bitmap.DeleteObject();
        CRenderCache::CountHandles(-1);
    }
}

BOOL CTextLayer::CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const {
    return CopyTopDown32Bits(dest, x, y, w, h, m_bits, m_width, m_height, sx, sy);
}

void CTextLayer::Release() {
    // Must come first: it may still copy pixels into m_memory, and it frees and uncounts a memory
    // layer's drawing image, so the next line counts down only for a layer kept as an image.
    EndDrawing();
    if (m_bitmap.GetSafeHandle()) CRenderCache::CountHandles(-1);
    m_bitmap.DeleteObject();
    m_memory.reset();
    m_bits = nullptr;
    m_width = m_height = 0;
    m_fresh = FALSE;
    // Swapping with an empty vector gives the storage back, which clear() would keep.
    std::vector<int>().swap(m_inkRows);
    std::vector<int>().swap(m_inkSpans);
    m_inkUnknown = false;
}
