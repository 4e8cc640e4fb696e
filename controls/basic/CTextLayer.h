// A 32-bit top-down memory image of an exact size, kept by one control between renderings: the
// text control keeps its glyphs and its shown window in such images, and beside the glyphs where
// each row holds ink. A DC for it is made when it is first drawn into and kept until EndDrawing,
// so a layer that is only copied from holds no DC. The image is one GDI object, or none for a small
// layer that may be kept in memory: that one is drawn into through an image made for the drawing,
// its pixels copied in at GetDC and back at EndDrawing (a large one would cost every drawing those
// copies, so it stays an image).
#pragma once
#include "platform/AfxGdi.h"
#include <memory>
#include <vector>

class CTextLayer {
public:
    enum Storage { IN_IMAGE, SMALL_IN_MEMORY };
    explicit CTextLayer(Storage storage = IN_IMAGE) : m_storage(storage) {}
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
    // The image selected into a DC of its own, made now if it has none (a DC with no image when no
    // DC can be made).
    CDC& GetDC();
    // Frees the DC GetDC made; the image stays.
    void EndDrawing();
    // Copies w x h pixels from (sx, sy) of the image to (x, y) of dest from its memory, with no DC;
    // FALSE, nothing copied, when the rectangle does not lie inside it.
    BOOL CopyTo(HDC dest, int x, int y, int w, int h, int sx, int sy) const;
    BYTE* GetBits() const { return m_bits; }
    int GetStride() const { return m_width * 4; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    void ResetInk();
    void RecordInk(int top, int bottom);
    size_t Bytes() const { return static_cast<size_t>(m_width) * 4 * static_cast<size_t>(m_height); }

    Storage m_storage;
    // A layer kept in memory: its pixels between drawings (m_bits points here then, and to the
    // drawing's image while it is drawn into); null for a layer kept as an image.
    std::unique_ptr<BYTE[]> m_memory;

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
