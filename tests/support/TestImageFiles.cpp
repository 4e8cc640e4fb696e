// The test picture writers: BMP rows bottom-up, PNGs deflated by zlib, GIF image data as
// uncompressed LZW codes.
#include "tests/support/TestImageFiles.h"
#include <zlib.h>
#include <cstdint>

namespace testimages {

// Low byte first, as BMP and GIF store numbers: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

namespace {
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// LZW codes of a solid run with a 2-bit minimum code size: a clear code before every second
// pixel keeps every code 3 bits wide, so no dictionary growth needs to be followed.
std::string SolidLzw(int pixels, int colour) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    auto emit = [&](unsigned code) {
        // Each code goes in above the bits still waiting. A clear (4) and two pixels of colour 1
        // make 4 + 8 + 64 = 0x4C, which leaves as one byte with one bit kept for the next.
        buffer |= code << bits;
        bits += 3;
        while (bits >= 8) {
            out += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        // Codes 0-3 are colours, 4 clears and 5 ends. The first pixel after a clear adds no
        // dictionary entry and the second adds entry 6; a third would add 7 and widen the codes to
        // 4 bits.
        if (i % 2 == 0) emit(4);
        emit(static_cast<unsigned>(colour));
    }
    emit(5);
    // The last bits go out in a byte filled up with zeros.
    if (bits > 0) out += static_cast<char>(buffer & 0xFF);
    return out;
}

// Puts a length byte before each run of at most 255 bytes and ends with a zero length: 600 bytes
// become runs of 255, 255 and 90, 604 bytes in all. Empty data gives just the closing zero.
std::string SubBlocks(const std::string& data) {
    std::string out;
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string part = data.substr(at, 255);
        out += static_cast<char>(part.size());
        out += part;
    }
    out += '\0';
    return out;
}
}  // namespace

std::string Bmp(int width, int height, const std::function<COLORREF(int, int)>& colourAt) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and a stride of 12, 4 pixels
    // take 12 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    std::string s = "BM";
    // The pixels start after a 14-byte file header and a 40-byte info header, hence 54; a 3 by 2
    // picture makes 54 + 24 = 78 bytes.
    Put32(s, 54 + stride * height);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, width);
    Put32(s, height);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, stride * height);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            COLORREF c = colourAt(x, y);
            row += static_cast<char>(GetBValue(c));
            row += static_cast<char>(GetGValue(c));
            row += static_cast<char>(GetRValue(c));
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

namespace {
void PutBig32(std::string& s, uint32_t v) {
    // PNG numbers go high byte first, the reverse of Put32.
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// Length, type, data and the CRC of type and data.
void PngChunk(std::string& s, const char* type, const std::string& data) {
    PutBig32(s, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    s += body;
    PutBig32(s, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

std::string Png(int width, int height, const std::function<DWORD(int, int)>& argbAt) {
    std::string header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits a channel, RGBA, no interlace
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no row filter
        for (int x = 0; x < width; ++x) {
            const DWORD c = argbAt(x, y);
            // The shifts turn 0xAARRGGBB into the bytes R, G, B, A: 0x80FF0000 becomes FF 00 00
            // 80.
            for (int shift : {16, 8, 0, 24}) raw += static_cast<char>((c >> shift) & 0xFF);
        }
    }
    // This is the upper bound for the output; compress replaces it with the size really used, and
    // the resize below cuts the rest off.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string s("\x89PNG\r\n\x1a\n", 8);
    PngChunk(s, "IHDR", header);
    PngChunk(s, "IDAT", packed);
    PngChunk(s, "IEND", std::string());
    return s;
}

// The header, screen size and colour table count as one block, so the first boundary is 13 + 12 =
// 25.
GifBuilder::GifBuilder(int screenWidth, int screenHeight, const COLORREF (&palette)[4])
    : m_width(screenWidth), m_height(screenHeight) {
    m_bytes = "GIF89a";
    Put16(m_bytes, static_cast<unsigned>(screenWidth));
    Put16(m_bytes, static_cast<unsigned>(screenHeight));
    m_bytes += static_cast<char>(0x81);  // global colour table of 4 entries
    m_bytes += '\0';
    m_bytes += '\0';
    for (COLORREF c : palette) {
        m_bytes += static_cast<char>(GetRValue(c));
        m_bytes += static_cast<char>(GetGValue(c));
        m_bytes += static_cast<char>(GetBValue(c));
    }
    EndBlock();
}

GifBuilder& GifBuilder::Loop() {
    // The two zero bytes after \x01 are the repeat count, 0 meaning endless. The length of 19
    // keeps the zeros in the string.
    m_bytes += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    EndBlock();
    return *this;
}

GifBuilder& GifBuilder::Comment(const std::string& text) {
    m_bytes += "\x21\xFE";
    m_bytes += SubBlocks(text);
    EndBlock();
    return *this;
}

GifBuilder& GifBuilder::Frame(const GifFrame& frame, bool commentAfterControl) {
    // Width and height fall back to the screen separately, so a frame may set just one of them.
    const int w = frame.width ? frame.width : m_width;
    const int h = frame.height ? frame.height : m_height;
    if (frame.delay >= 0) {
        // disposal 1: leave in place; bit 0: a transparent colour index follows the delay
        m_bytes += std::string("\x21\xF9\x04", 3);
        m_bytes += static_cast<char>(frame.transparent >= 0 ? 0x05 : 0x04);
        Put16(m_bytes, static_cast<unsigned>(frame.delay));
        // The index byte has to be there in either case; with the flag bit clear, its 0 names no
        // transparent colour.
        m_bytes += static_cast<char>(frame.transparent >= 0 ? frame.transparent : 0);
        m_bytes += '\0';
        // The control extension gets a boundary of its own, so a cut can fall between it and its
        // picture.
        EndBlock();
        if (commentAfterControl) Comment("between");
    }
    m_bytes += '\x2C';
    Put16(m_bytes, static_cast<unsigned>(frame.left));
    Put16(m_bytes, static_cast<unsigned>(frame.top));
    Put16(m_bytes, static_cast<unsigned>(w));
    Put16(m_bytes, static_cast<unsigned>(h));
    m_bytes += '\0';
    // The minimum code size of 2 must match the 3-bit codes SolidLzw writes.
    m_bytes += '\x02';
    m_bytes += SubBlocks(SolidLzw(w * h, frame.colour));
    EndBlock();
    return *this;
}

// However many blocks the bytes hold, only their end is recorded as a boundary.
GifBuilder& GifBuilder::Raw(const std::string& bytes) {
    m_bytes += bytes;
    EndBlock();
    return *this;
}

// The trailer goes onto a copy, so more blocks can be added after a call, and the last boundary is
// one byte short of the result's length.
std::string GifBuilder::Bytes() const { return m_bytes + "\x3B"; }

}  // namespace testimages
