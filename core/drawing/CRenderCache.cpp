// The render cache's bitmap and the thread's shared memory DC it is drawn through.
#include "core/drawing/CRenderCache.h"
#include "core/drawing/DrawFunctions.h"
#include <atomic>

namespace {
// One per thread: each thread that draws controls draws them one at a time, so one DC serves all of
// its caches. It lives while the thread holds a cache, so a dialog that closes gives every handle
// back.
struct SharedDC {
    HDC dc;
    HGDIOBJ original;  // the DC's own bitmap, put back before a cache's bitmap is deleted
    HBITMAP selected;
    long caches;
};
thread_local SharedDC t_shared = {};
std::atomic<long> g_liveHandles{0};

void FreeSharedDCIfUnused(SharedDC& s) {
    if (s.caches > 0 || !s.dc) return;
    ::DeleteDC(s.dc);
    g_liveHandles.fetch_sub(1, std::memory_order_relaxed);
    s = SharedDC{};
}
}  // namespace

BOOL CRenderCache::Create(int width, int height) {
    Release();
    SharedDC& s = t_shared;
    if (!s.dc) {
        s.dc = ::CreateCompatibleDC(nullptr);
        if (!s.dc) return FALSE;
        g_liveHandles.fetch_add(1, std::memory_order_relaxed);
        s.original = ::GetCurrentObject(s.dc, OBJ_BITMAP);
    }
    if (!m_bitmap.Attach(Create32BitTopDownDib(width, height, &m_bits))) {
        m_bits = nullptr;
        FreeSharedDCIfUnused(s);
        return FALSE;
    }
    m_width = width;
    m_height = height;
    g_liveHandles.fetch_add(1, std::memory_order_relaxed);
    ++s.caches;
    return TRUE;
}

void CRenderCache::Release() {
    if (!m_bitmap.GetSafeHandle()) return;
    SharedDC& s = t_shared;
    // A bitmap still selected into a DC cannot be deleted.
    if (s.selected == m_bitmap.GetSafeHandle()) {
        ::SelectObject(s.dc, s.original);
        s.selected = nullptr;
    }
    m_bitmap.DeleteObject();
    m_bits = nullptr;
    m_width = m_height = 0;
    g_liveHandles.fetch_sub(1, std::memory_order_relaxed);
    if (s.caches > 0) --s.caches;
    FreeSharedDCIfUnused(s);
}

HDC CRenderCache::Select() const {
    HBITMAP bitmap = m_bitmap.GetSafeHandle();
    if (!bitmap) return nullptr;
    SharedDC& s = t_shared;
    if (!s.dc) return nullptr;
    if (s.selected != bitmap) {
        if (!::SelectObject(s.dc, bitmap)) return nullptr;
        s.selected = bitmap;
    }
    return s.dc;
}

BOOL CRenderCache::CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const {
    return CopyTopDown32Bits(dest, x, y, w, h, m_bits, m_width, m_height, sx, sy);
}

void CRenderCache::CountHandles(long change) { g_liveHandles.fetch_add(change, std::memory_order_relaxed); }

long CRenderCache::LiveHandles() { return g_liveHandles.load(std::memory_order_relaxed); }
