// A control's render cache: one bitmap, drawn on and copied from through the one memory DC that
// every cache of the thread shares, so a drawn control costs the system one GDI object, not two.
#pragma once
#include "platform/AfxGdi.h"

class CRenderCache {
public:
    CRenderCache() = default;
    ~CRenderCache() { Release(); }
    CRenderCache(const CRenderCache&) = delete;
    CRenderCache& operator=(const CRenderCache&) = delete;

    // A 32-bit width x height image in place of the one held; FALSE, and none held, when the
    // system has none to give.
    BOOL Create(int width, int height);
    // Frees the image; the shared DC goes with the thread's last cache.
    void Release();
    // Selects the image into the shared DC unless it is there already, and answers the DC; null
    // when no image is held. The DC stays this cache's until another cache of the thread is
    // selected, so whoever draws into it selects it first.
    HDC Select() const;
    // Copies w x h pixels from (sx, sy) of the image to (x, y) of dest straight from its memory, so
    // a repaint from valid caches selects nothing (a selection costs more than the copy). FALSE,
    // nothing copied, when the rectangle does not lie inside the image.
    BOOL CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const;
    HBITMAP GetBitmap() const { return m_bitmap.GetSafeHandle(); }

    // The GDI objects the render caches of all threads hold now, their shared DCs included, and
    // those of the other images drawn controls keep (the text's and the scroll bar's layers); what
    // tests and benchmarks count, as the system's own count is not answered everywhere.
    static long LiveHandles();
    // Adds an object such an other image made (1) or freed (-1) to that count.
    static void CountHandles(long change);

private:
    CBitmap m_bitmap;
    void* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};
