// Picture files written by the tests themselves: 24-bit BMPs and PNGs with alpha from a pixel
// function, and GIFs of solid frames block by block (with the offset where every block ends, for
// truncation cases).
#pragma once
#include "platform/Afx.h"
#include <functional>
#include <string>
#include <vector>

namespace testimages {

std::string Bmp(int width, int height, const std::function<COLORREF(int x, int y)>& colourAt);
// A PNG whose pixel (x, y) is argbAt(x, y) as 0xAARRGGBB (straight alpha), written by the GDI+
// encoder: GDI+ must have been started. Empty when the encoder fails.
std::string Png(int width, int height, const std::function<DWORD(int x, int y)>& argbAt);

// The four colours of every test GIF's global colour table, by index.
const COLORREF kGifColours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};

struct GifFrame {
    int colour;  // index into the colour table; the frame is one solid rectangle of it
    int delay;   // 1/100 s; -1 writes no graphic control extension
    int left = 0;
    int top = 0;
    int width = 0;  // 0: the whole screen
    int height = 0;
    int transparent = -1;  // index the graphic control extension names transparent; -1: none
};

class GifBuilder {
public:
    // palette: the four colours of the global colour table.
    GifBuilder(int screenWidth, int screenHeight, const COLORREF (&palette)[4] = kGifColours);
    GifBuilder& Loop();  // a NETSCAPE2.0 application extension
    GifBuilder& Comment(const std::string& text);
    GifBuilder& Frame(const GifFrame& frame, bool commentAfterControl = false);
    GifBuilder& Raw(const std::string& bytes);  // bytes put in as they stand
    std::string Bytes() const;                  // with the trailer
    // Offsets at which a block ends (the header with its colour table first; no trailer).
    const std::vector<size_t>& Boundaries() const { return m_boundaries; }

private:
    void EndBlock() { m_boundaries.push_back(m_bytes.size()); }
    int m_width;
    int m_height;
    std::string m_bytes;
    std::vector<size_t> m_boundaries;
};

void Put16(std::string& s, unsigned v);

}  // namespace testimages
