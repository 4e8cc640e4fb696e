// A 32-bit top-down memory image, selected into its own DC, kept from one rendering to the next on
// the user-interface thread: rendering draws into memory it has touched before instead of fresh
// pages each time. It only grows, up to a bound; larger requests get an image of their own.
#pragma once
#include "platform/AfxGdi.h"

class CScratchImage {
public:
    CScratchImage() = default;
    ~CScratchImage();
    CScratchImage(const CScratchImage&) = delete;
    CScratchImage& operator=(const CScratchImage&) = delete;

    // An image of at least width x height pixels selected into GetDC(); FALSE when none can be
    // made. The pixels are whatever the last user left.
    BOOL Prepare(int width, int height);
    CDC& GetDC() { return m_dc; }
    BYTE* GetBits() const { return m_bits; }
    // Bytes from one row to the next.
    int GetStride() const { return m_width * 4; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Frees the image and its DC.
    void Release();

    // Images above this many bytes are not kept.
    static constexpr int kMaxKeptBytes = 4 * 1024 * 1024;

private:
    BOOL Make(int width, int height);

    CDC m_dc;
    CBitmap m_bitmap;
    HBITMAP m_hOldBitmap = nullptr;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_kept = false;
};
