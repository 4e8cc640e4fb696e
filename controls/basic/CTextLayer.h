// A 32-bit top-down memory image of an exact size with its own DC, kept by one control between
// renderings: the text control keeps its glyphs and its shown window in such images.
#pragma once
#include "platform/AfxGdi.h"

class CTextLayer {
public:
    CTextLayer() = default;
    ~CTextLayer();
    CTextLayer(const CTextLayer&) = delete;
    CTextLayer& operator=(const CTextLayer&) = delete;

    // An image of exactly width x height; FALSE when none can be made (the layer is then empty).
    // A newly made image is all zero; a kept one holds what was drawn last.
    BOOL Prepare(int width, int height);
    // Every pixel to zero.
    void Clear();
    void Release();

    BOOL IsReady() const { return m_bits != nullptr; }
    BOOL IsFresh() const { return m_fresh; }
    CDC& GetDC() { return m_dc; }
    BYTE* GetBits() const { return m_bits; }
    int GetStride() const { return m_width * 4; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HBITMAP m_hOldBitmap = nullptr;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    BOOL m_fresh = FALSE;
};
