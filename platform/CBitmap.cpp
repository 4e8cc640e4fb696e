// CBitmap: one call per method over the GDI bitmap functions.
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "platform/CWinApp.h"

// Creates or loads a GDI bitmap and hands it to the base class through Attach, whose answer
// becomes the method's result. The remaining methods query the held bitmap or copy its bits and
// change no ownership.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height);
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc == nullptr) return FALSE;
    return Attach(::CreateCompatibleBitmap(dc, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) {
    return bitmap ? Attach(::CreateBitmapIndirect(bitmap)) : FALSE;
}

BOOL CBitmap::CreateDIBSection(const BITMAPINFO* info, void** bits) {
    if (info == nullptr) return FALSE;
    // Received locally, so the caller's pointer is untouched on failure.
    void* pixels = nullptr;
    HBITMAP h = ::CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!Attach(h)) {
        // A bitmap that Attach refused has no owner and would leak.
        if (h) ::DeleteObject(h);
        return FALSE;
    }
    // The pixels belong to the bitmap: this pointer is valid only until the bitmap is deleted.
    if (bits) *bits = pixels;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId)));
}

int CBitmap::GetBitmap(BITMAP* out) const { return out ? ::GetObjectW(m_hObject, sizeof(BITMAP), out) : 0; }

// The size selects the structure: for a DIB section, sizeof(DIBSECTION) also fetches its header.
int CBitmap::GetObject(int size, void* out) const { return ::GetObjectW(m_hObject, size, out); }

SIZE CBitmap::GetSize() const {
    SIZE size = {0, 0};
    BITMAP bm;
    // GetObjectW returns the bytes it wrote; anything but a full BITMAP leaves the size 0 x 0.
    if (m_hObject && ::GetObjectW(m_hObject, sizeof(bm), &bm) == sizeof(bm)) {
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
    }
    return size;
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
    return (DWORD)::GetBitmapBits(m_hObject, (LONG)count, bits);
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) { return (DWORD)::SetBitmapBits(m_hObject, count, bits); }
