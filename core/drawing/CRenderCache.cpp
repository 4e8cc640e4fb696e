// The render cache's image, the thread's drawing surface it is drawn through and the shared DC the
// images are selected into.
#include "core/drawing/CRenderCache.h"
#include "core/drawing/DrawFunctions.h"
#include <algorithm>
#include <atomic>

namespace {
// One set per thread: each thread that draws controls draws them one at a time, so these serve all
// of its caches. They live while the thread holds a cache, so a dialog that closes gives every
// handle back.
struct Surfaces {
    // The DC images are selected into: to be drawn into straight (caches that keep per-pixel alpha)
    // and to take back what was drawn on the drawing surface.
    HDC imageDC;
    HGDIOBJ imageOriginal;  // the DC's own bitmap, put back before a selected image is deleted
    HBITMAP selected;
    // The drawing surface, made like the screen, as large as the largest cache drawn through it.
    HDC drawDC;
    HGDIOBJ drawOriginal;
    HBITMAP drawBitmap;
    int drawWidth, drawHeight;
    // The cache whose pixels the drawing surface holds and has not put back yet.
    const CRenderCache* drawing;
    long caches;
};
thread_local Surfaces t_surfaces = {};
thread_local int t_alphaScopes = 0;
std::atomic<long> g_liveHandles{0};

void Count(long change) { g_liveHandles.fetch_add(change, std::memory_order_relaxed); }

HDC MakeDC(HGDIOBJ& original) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    Count(1);
    original = ::GetCurrentObject(dc, OBJ_BITMAP);
    return dc;
}

void FreeSurfacesIfUnused(Surfaces& s) {
    if (s.caches > 0) return;
    if (s.imageDC) {
        ::DeleteDC(s.imageDC);
        Count(-1);
    }
    if (s.drawDC) {
        ::SelectObject(s.drawDC, s.drawOriginal);
        ::DeleteDC(s.drawDC);
        Count(-1);
    }
    if (s.drawBitmap) {
        ::DeleteObject(s.drawBitmap);
        Count(-1);
    }
    s = Surfaces{};
}

// The drawing surface at least width x height; FALSE when no such bitmap can be had.
BOOL GrowDrawingSurface(Surfaces& s, int width, int height) {
    if (s.drawBitmap && width <= s.drawWidth && height <= s.drawHeight) return TRUE;
    const int w = std::max(width, s.drawWidth), h = std::max(height, s.drawHeight);
    HDC screen = ::GetDC(nullptr);
    HBITMAP grown = screen ? ::CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (screen) ::ReleaseDC(nullptr, screen);
    if (!grown) return FALSE;
    Count(1);
    ::SelectObject(s.drawDC, grown);
    if (s.drawBitmap) {
        ::DeleteObject(s.drawBitmap);
        Count(-1);
    }
    s.drawBitmap = grown;
    s.drawWidth = w;
    s.drawHeight = h;
    return TRUE;
}
}  // namespace

CRenderCache::AlphaScope::AlphaScope() { ++t_alphaScopes; }
CRenderCache::AlphaScope::~AlphaScope() { --t_alphaScopes; }

BOOL CRenderCache::Create(int width, int height) {
    Release();
    Surfaces& s = t_surfaces;
    const BOOL direct = t_alphaScopes > 0;
    if (!s.imageDC && !(s.imageDC = MakeDC(s.imageOriginal))) return FALSE;
    if (!direct && !s.drawDC && !(s.drawDC = MakeDC(s.drawOriginal))) {
        FreeSurfacesIfUnused(s);
        return FALSE;
    }
    if (!m_bitmap.Attach(Create32BitTopDownDib(width, height, &m_bits))) {
        m_bits = nullptr;
        FreeSurfacesIfUnused(s);
        return FALSE;
    }
    m_width = width;
    m_height = height;
    m_direct = direct;
    Count(1);
    ++s.caches;
    return TRUE;
}

void CRenderCache::Release() {
    if (!m_bitmap.GetSafeHandle()) return;
    Surfaces& s = t_surfaces;
    if (s.drawing == this) s.drawing = nullptr;  // what was drawn goes with the image
    // A bitmap still selected into a DC cannot be deleted.
    if (s.selected == m_bitmap.GetSafeHandle()) {
        ::SelectObject(s.imageDC, s.imageOriginal);
        s.selected = nullptr;
    }
    m_bitmap.DeleteObject();
    m_bits = nullptr;
    m_width = m_height = 0;
    Count(-1);
    if (s.caches > 0) --s.caches;
    FreeSurfacesIfUnused(s);
}

BOOL CRenderCache::SelectImage() const {
    Surfaces& s = t_surfaces;
    HBITMAP bitmap = m_bitmap.GetSafeHandle();
    if (!s.imageDC || !bitmap) return FALSE;
    if (s.selected != bitmap) {
        if (!::SelectObject(s.imageDC, bitmap)) return FALSE;
        s.selected = bitmap;
    }
    return TRUE;
}

HDC CRenderCache::Select() const {
    if (!m_bits) return nullptr;
    Surfaces& s = t_surfaces;
    if (m_direct) return SelectImage() ? s.imageDC : nullptr;
    if (s.drawing == this) return s.drawDC;
    if (s.drawing) s.drawing->PutBack();
    if (!s.drawDC || !GrowDrawingSurface(s, m_width, m_height)) return nullptr;
    // The surface holds the image's pixels, so a control may draw over part of what it drew before.
    const BITMAPINFO info = TopDown32BitInfo(m_width, m_height);
    ::SetDIBitsToDevice(s.drawDC, 0, 0, m_width, m_height, 0, 0, 0, m_height, m_bits, &info, DIB_RGB_COLORS);
    s.drawing = this;
    return s.drawDC;
}

void CRenderCache::PutBack() const {
    Surfaces& s = t_surfaces;
    if (s.drawing != this) return;
    s.drawing = nullptr;
    if (SelectImage()) ::BitBlt(s.imageDC, 0, 0, m_width, m_height, s.drawDC, 0, 0, SRCCOPY);
}

BOOL CRenderCache::CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const {
    PutBack();
    return CopyTopDown32Bits(dest, x, y, w, h, m_bits, m_width, m_height, sx, sy);
}

long CRenderCache::LiveHandles() { return g_liveHandles.load(std::memory_order_relaxed); }

void CRenderCache::CountHandles(long change) { Count(change); }
