// A control's render cache: one 32-bit image, copied out straight from its memory and drawn into
// through DCs that every cache of the thread shares, so a drawn control costs the system one GDI
// object, not two. A cache is drawn on the thread's drawing surface, made like the screen (where
// GDI+ draws faster than on a 32-bit image), and what was drawn goes into the image before it is
// next copied out; a cache made inside an AlphaScope is drawn into straight, so it keeps the
// per-pixel alpha its drawing gives.
#pragma once
#include "platform/AfxGdi.h"

class CRenderCache {
public:
    CRenderCache() = default;
    ~CRenderCache() { Release(); }
    CRenderCache(const CRenderCache&) = delete;
    CRenderCache& operator=(const CRenderCache&) = delete;

    // While one stands, the caches its thread makes keep per-pixel alpha: a surface shown through
    // its alpha (a layered popup's) draws its controls inside one.
    class AlphaScope {
    public:
        AlphaScope();
        ~AlphaScope();
        AlphaScope(const AlphaScope&) = delete;
        AlphaScope& operator=(const AlphaScope&) = delete;
    };

    // A 32-bit width x height image in place of the one held; FALSE, and none held, when the
    // system has none to give.
    BOOL Create(int width, int height);
    // Frees the image (and what was drawn for it and not yet put into it); the shared DCs go with
    // the thread's last cache.
    void Release();
    // The DC to draw the image in, holding its pixels; null when no image is held. The DC is this
    // cache's until another cache of the thread is selected, so whoever draws into it selects it
    // first.
    HDC Select() const;
    // Copies w x h pixels from (sx, sy) of the image to (x, y) of dest straight from its memory, so
    // a repaint from valid caches selects nothing (a selection costs more than the copy). FALSE,
    // nothing copied, when the rectangle does not lie inside the image.
    BOOL CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const;
    HBITMAP GetBitmap() const { return m_bitmap.GetSafeHandle(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The GDI objects the render caches of all threads hold now, their shared DCs and drawing
    // surfaces included, and those of the other images drawn controls keep (the text's and the
    // scroll bar's layers); what tests and benchmarks count, as the system's own count is not
    // answered everywhere.
    static long LiveHandles();
    // Adds an object such an other image made (1) or freed (-1) to that count.
    static void CountHandles(long change);

private:
    // The image selected into the shared image DC; FALSE when it cannot be.
    BOOL SelectImage() const;
    // What was drawn on the drawing surface for this cache goes into its image.
    void PutBack() const;

    CBitmap m_bitmap;
    void* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    // Drawn into straight, not through the drawing surface.
    BOOL m_direct = FALSE;
};
