// The test picture writers: BMP rows bottom-up, PNGs through the GDI+ encoder, GIF image data as
// uncompressed LZW codes.
#include "tests/support/TestImageFiles.h"
#include "core/drawing/OrvGdiplus.h"

namespace testimages {

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

namespace {
bool PngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}
}  // namespace

std::string Png(int width, int height, const std::function<DWORD(int, int)>& argbAt) {
    std::string out;
    CLSID clsid;
    if (!PngEncoder(clsid)) return out;
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(argbAt(x, y)));
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return out;
    if (bitmap.Save(stream, &clsid, nullptr) == Gdiplus::Ok) {
        HGLOBAL block = nullptr;
        ::GetHGlobalFromStream(stream, &block);
        STATSTG stat = {};
        stream->Stat(&stat, STATFLAG_NONAME);
        const char* p = static_cast<const char*>(::GlobalLock(block));
        if (p) out.assign(p, static_cast<size_t>(stat.cbSize.QuadPart));
        ::GlobalUnlock(block);
    }
    stream->Release();
    return out;
}

namespace {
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
        buffer |= code << bits;
        bits += 3;
        while (bits >= 8) {
            out += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) emit(4);
        emit(static_cast<unsigned>(colour));
    }
    emit(5);
    if (bits > 0) out += static_cast<char>(buffer & 0xFF);
    return out;
}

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
    const int stride = (width * 3 + 3) & ~3;
    std::string s = "BM";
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
    const int w = frame.width ? frame.width : m_width;
    const int h = frame.height ? frame.height : m_height;
    if (frame.delay >= 0) {
        // disposal 1: leave in place; bit 0: a transparent colour index follows the delay
        m_bytes += std::string("\x21\xF9\x04", 3);
        m_bytes += static_cast<char>(frame.transparent >= 0 ? 0x05 : 0x04);
        Put16(m_bytes, static_cast<unsigned>(frame.delay));
        m_bytes += static_cast<char>(frame.transparent >= 0 ? frame.transparent : 0);
        m_bytes += '\0';
        EndBlock();
        if (commentAfterControl) Comment("between");
    }
    m_bytes += '\x2C';
    Put16(m_bytes, static_cast<unsigned>(frame.left));
    Put16(m_bytes, static_cast<unsigned>(frame.top));
    Put16(m_bytes, static_cast<unsigned>(w));
    Put16(m_bytes, static_cast<unsigned>(h));
    m_bytes += '\0';
    m_bytes += '\x02';
    m_bytes += SubBlocks(SolidLzw(w * h, frame.colour));
    EndBlock();
    return *this;
}

GifBuilder& GifBuilder::Raw(const std::string& bytes) {
    m_bytes += bytes;
    EndBlock();
    return *this;
}

std::string GifBuilder::Bytes() const { return m_bytes + "\x3B"; }

}  // namespace testimages
