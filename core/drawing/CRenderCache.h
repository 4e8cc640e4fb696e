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

    // A width x height bitmap made like the DC like (the screen when null), in place of the one
    // held; FALSE, and none held, when the system has none to give.
    BOOL Create(HDC like, int width, int height);
    // Frees the bitmap; the shared DC goes with the thread's last cache.
    void Release();
    // Selects the bitmap into the shared DC unless it is there already, and answers the DC; null
    // when no bitmap is held. The DC stays this cache's until another cache of the thread is
    // selected, so whoever keeps it across drawing other controls selects again.
    HDC Select() const;
    HBITMAP GetBitmap() const { return m_bitmap.GetSafeHandle(); }

    // The GDI objects the render caches of all threads hold now, their shared DCs included; what
    // tests and benchmarks count, as the system's own count is not answered everywhere.
    static long LiveHandles();

private:
    CBitmap m_bitmap;
};
