// A 32-bit top-down memory image of an exact size with its own DC, kept by one control between
// renderings: the text control keeps its glyphs and its shown window in such images, and beside
// the glyphs where each row holds ink.
#pragma once
#include "platform/AfxGdi.h"
#include <vector>

class CTextLayer {
public:
    CTextLayer() = default;
    ~CTextLayer();
    CTextLayer(const CTextLayer&) = delete;
    CTextLayer& operator=(const CTextLayer&) = delete;

    // An image of exactly width x height; FALSE when none can be made (the layer is then empty).
    // A newly made image is all zero; a kept one holds what was drawn last.
    BOOL Prepare(int width, int height);
    // Every pixel to zero, and no row holds ink.
    void Clear();
    void Release();
    // Records where rows top .. bottom hold ink, once they are drawn: a blend then touches only
    // those spans. A row never recorded counts as holding none.
    void FindInk(int top, int bottom);
    // The inked spans of a row, count pairs of begin and end columns; nullptr when it has none.
    const int* GetInkSpans(int row, int& count) const;

    BOOL IsReady() const { return m_bits != nullptr; }
    BOOL IsFresh() const { return m_fresh; }
    CDC& GetDC() { return m_dc; }
    BYTE* GetBits() const { return m_bits; }
    int GetStride() const { return m_width * 4; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    void ResetInk();
    void RecordInk(int top, int bottom);

    CDC m_dc;
    CBitmap m_bitmap;
    HBITMAP m_hOldBitmap = nullptr;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    BOOL m_fresh = FALSE;
    // Per row, where its spans begin in m_inkSpans and how many it has; spans closer than a few
    // pixels are one, since a short gap costs the blend less than a span does.
    std::vector<int> m_inkRows;
    std::vector<int> m_inkSpans;
    // Out of memory for the spans: every row counts as inked from edge to edge.
    bool m_inkUnknown = false;
    int m_wholeRow[2] = {0, 0};
};
