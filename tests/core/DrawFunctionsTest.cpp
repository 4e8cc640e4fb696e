// Tests of the drawing and image functions, with pixels read back from DIB sections.
#include "core/drawing/DrawFunctions.h"
#include "tests/core/GdiplusFixture.h"
#include "tests/support/TestImageFiles.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

// A top-down 32-bit DIB section selected into its own memory DC.
class DibCanvas {
public:
    // The DIB section gives direct access to its pixels through bits, so the tests can read what
    // GDI and GDI+ drew. Rows of 32-bit pixels need no padding, so pixel (x, y) is at index y *
    // width + x.
    DibCanvas(int width, int height) : m_width(width), m_height(height) {
        void* bits = nullptr;
        m_bitmap = Create32BitTopDownDib(width, height, &bits);
        m_bits = static_cast<uint32_t*>(bits);
        dc.CreateCompatibleDC((HDC) nullptr);
        m_old = dc.SelectObject(m_bitmap);
    }
    // The first bitmap goes back into the DC before the DIB is deleted, because GDI does not
    // delete a bitmap that is still selected.
    ~DibCanvas() {
        dc.SelectObject(m_old);
        dc.DeleteDC();
        ::DeleteObject(m_bitmap);
    }
    // 0x00RRGGBB, like the DIB's bytes.
    uint32_t Pixel(int x, int y) const {
        ::GdiFlush();
        // GDI may hold drawing calls back in a batch, so the flush has to come before the memory
        // is read. The top byte is masked off because drawing calls treat it differently.
        return m_bits[(size_t)y * m_width + x] & 0xFFFFFF;
    }
    // All four bytes of the pixel.
    uint32_t Raw(int x, int y) const {
        ::GdiFlush();
        // Keeps the top byte too, for tests that compare two surfaces byte for byte.
        return m_bits[(size_t)y * m_width + x];
    }
    void Fill(uint32_t rgb) {
        ::GdiFlush();
        // Stores the value as given, so a colour such as 0x123456 leaves the top byte at 0.
        for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = rgb;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    CDC dc;

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// The fades are tested with white over black, where the three channels are equal, so one channel
// is enough to read the alpha.
int Red(uint32_t p) { return (p >> 16) & 0xFF; }

class DrawFunctionsTest : public ::testing::Test {
protected:
    // GDI+ has to be running before the first Bitmap, Graphics or Font is made.
    void SetUp() override { EnsureGdiplusStarted(); }
};

// An ARGB bitmap whose pixel (x, y) is colourAt(x, y) as 0xAARRGGBB.
template <class ColourAt>
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, ColourAt colourAt) {
    std::unique_ptr<Bitmap> bitmap(new Bitmap(width, height, PixelFormat32bppARGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, Color(colourAt(x, y)));
    return bitmap;
}

// A 3 x 2 PNG: top row red, green, blue; bottom row white, black, grey.
std::vector<BYTE> SmallPng() {
    const ARGB colours[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF808080}};
    // The picture function is asked by column and row, whereas the table is indexed by row first.
    const std::string png = testimages::Png(3, 2, [&](int x, int y) { return colours[y][x]; });
    return std::vector<BYTE>(png.begin(), png.end());
}

// Appends the low bytes of v, lowest first, as the BMP and ICO formats store numbers: PutLe(b, 54,
// 4) adds 0x36, 0, 0, 0.
void PutLe(std::vector<BYTE>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back((BYTE)(v >> (8 * i)));
}

// A hand-made 24-bit bottom-up 2 x 2 BMP: top row red, green; bottom row blue, white.
std::vector<BYTE> SmallBmp() {
    std::vector<BYTE> b;
    const uint32_t rowBytes = 8;  // 6 bytes of pixels padded to 4
    const uint32_t pixelBytes = rowBytes * 2;
    b.push_back('B');
    b.push_back('M');
    // File size: 14 bytes of file header, 40 of info header and 16 of pixels, together 70. The
    // pixels start at offset 14 + 40 = 54, which is written two fields further on.
    PutLe(b, 14 + 40 + pixelBytes, 4);
    PutLe(b, 0, 4);
    PutLe(b, 14 + 40, 4);
    PutLe(b, 40, 4);
    PutLe(b, 2, 4);
    PutLe(b, 2, 4);
    PutLe(b, 1, 2);
    PutLe(b, 24, 2);
    PutLe(b, BI_RGB, 4);
    PutLe(b, pixelBytes, 4);
    PutLe(b, 2835, 4);
    PutLe(b, 2835, 4);
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    const BYTE bottom[8] = {255, 0, 0, 255, 255, 255, 0, 0};  // blue, white (BGR)
    const BYTE top[8] = {0, 0, 255, 0, 255, 0, 0, 0};         // red, green
    // A positive height in the header means that rows are stored from the bottom up, so the bottom
    // row is written first.
    b.insert(b.end(), bottom, bottom + 8);
    b.insert(b.end(), top, top + 8);
    return b;
}

// A 16 x 16 32-bit icon file with one image, all opaque orange.
std::vector<BYTE> SmallIco() {
    const int size = 16;
    // The colour part takes 16 x 16 x 4 = 1024 bytes. A mask row has 16 bits, padded to 4 bytes,
    // so the mask takes 16 x 4 = 64 bytes.
    const uint32_t xorBytes = size * size * 4, andBytes = size * 4;  // AND rows padded to 32 bits
    const uint32_t imageBytes = 40 + xorBytes + andBytes;
    std::vector<BYTE> b;
    // The icon directory: a reserved zero, type 1 for icons and a count of one image. The 16-byte
    // entry for that image follows.
    PutLe(b, 0, 2);
    PutLe(b, 1, 2);
    PutLe(b, 1, 2);
    b.push_back(size);
    b.push_back(size);
    b.push_back(0);
    b.push_back(0);
    PutLe(b, 1, 2);
    PutLe(b, 32, 2);
    PutLe(b, imageBytes, 4);
    // Offset of the image data: the 6-byte directory header plus one 16-byte entry, so 22.
    PutLe(b, 6 + 16, 4);
    PutLe(b, 40, 4);
    PutLe(b, size, 4);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together, so
    // it is 32 for a 16-pixel icon.
    PutLe(b, size * 2, 4);
    PutLe(b, 1, 2);
    PutLe(b, 32, 2);
    PutLe(b, BI_RGB, 4);
    PutLe(b, xorBytes + andBytes, 4);
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    // Low byte first, this is stored as blue 0x00, green 0x80, red 0xFF, alpha 0xFF. The zero mask
    // bits after it hide no pixel.
    for (int i = 0; i < size * size; ++i) PutLe(b, 0xFFFF8000, 4);
    for (uint32_t i = 0; i < andBytes; ++i) b.push_back(0);
    return b;
}

std::wstring TempFile(const wchar_t* name, const std::vector<BYTE>& bytes) {
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    // The process id keeps test programs that run at the same time from overwriting each other's
    // files. The caller deletes the file.
    std::wstring path = std::wstring(dir) + L"orv_draw_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        // Without bytes the file is still created with length zero, which the test for unreadable
        // files relies on.
        if (!bytes.empty()) ::WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        ::CloseHandle(file);
    }
    return path;
}

// Pixel (x, y) of a GDI bitmap as 0x00RRGGBB.
uint32_t BitmapPixel(HBITMAP bitmap, int x, int y) {
    BITMAP bm = {};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    std::vector<uint32_t> pixels((size_t)bm.bmWidth * bm.bmHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks GetDIBits for rows from the top down, whichever way the bitmap stores
    // them, so y counts from the top in the index below.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::GetDIBits(dc, bitmap, 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    return pixels[(size_t)y * bm.bmWidth + x] & 0xFFFFFF;
}

SIZE IconSize(HICON icon) {
    SIZE size = {0, 0};
    ICONINFO info = {};
    // An icon that cannot be read gives 0 x 0. On success GetIconInfo creates new bitmaps that
    // belong to the caller, which is why both are deleted below.
    if (!::GetIconInfo(icon, &info)) return size;
    BITMAP bm = {};
    HBITMAP colour = info.hbmColor ? info.hbmColor : info.hbmMask;
    ::GetObjectW(colour, sizeof(bm), &bm);
    size.cx = bm.bmWidth;
    // An icon without a colour bitmap has a mask of double height, one half above the other, so
    // the height is halved.
    size.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

// ---- nine-part frame ----

// 9 x 9 cell of 3 x 3 blocks, each its own colour, after a 9 x 9 cell of another colour.
const ARGB kBlocks[3][3] = {
    {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
    {0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF},
    {0xFF800000, 0xFF008000, 0xFF000080},
};

std::unique_ptr<Bitmap> FrameStrip() {
    // The grey cell on the left would show up if the source offset were ignored. In the second
    // cell x = 13, y = 4 gives block row 4 / 3 = 1 and column (13 - 9) / 3 = 1.
    return MakeBitmap(18, 9, [](int x, int y) { return x < 9 ? (ARGB)0xFF404040 : kBlocks[y / 3][(x - 9) / 3]; });
}

TEST_F(DrawFunctionsTest, FrameOfSourceSizeDrawsCellUnchanged) {
    auto strip = FrameStrip();
    DibCanvas canvas(20, 20);
    canvas.Fill(0x123456);
    {
        Graphics g(canvas.dc.GetSafeHdc());
        // Source cell and destination are both 9 x 9, so no part is stretched and each pixel can
        // be compared exactly.
        DrawImageFrame(g, strip.get(), CRect(4, 5, 13, 14), 9, 0, 9, 9, 3);
    }
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(canvas.Pixel(4 + x, 5 + y), kBlocks[y / 3][x / 3] & 0xFFFFFF) << x << "," << y;
    // The right and bottom of a CRect lie outside it: for (4, 5, 13, 14) the last column is 12 and
    // the last row 13, so x = 13 and y = 14 must keep the background.
    EXPECT_EQ(canvas.Pixel(3, 5), 0x123456u);
    EXPECT_EQ(canvas.Pixel(13, 13), 0x123456u);
    EXPECT_EQ(canvas.Pixel(4, 14), 0x123456u);
}

TEST_F(DrawFunctionsTest, FrameCornersKeepSizeAndEdgesStretch) {
    auto strip = FrameStrip();
    DibCanvas canvas(50, 40);
    canvas.Fill(0x123456);
    const CRect dest(2, 3, 42, 33);  // 40 x 30
    {
        Graphics g(canvas.dc.GetSafeHdc());
        DrawImageFrame(g, strip.get(), dest, 9, 0, 9, 9, 3);
    }
    // Sample points well inside each of the nine parts: (x, y, block column, block row).
    struct Sample {
        int x, y, col, row;
    };
    // The 3-pixel corners leave a middle of 34 x 24. The right column of parts starts at 42 - 3 =
    // 39 and the bottom row at 33 - 3 = 30, so (40, 31) belongs to the bottom-right corner.
    const Sample samples[] = {
        {3, 4, 0, 0},   {22, 4, 1, 0}, {40, 4, 2, 0},  {3, 18, 0, 1},  {22, 18, 1, 1},
        {40, 18, 2, 1}, {3, 31, 0, 2}, {22, 31, 1, 2}, {40, 31, 2, 2},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(canvas.Pixel(s.x, s.y), kBlocks[s.row][s.col] & 0xFFFFFF) << s.x << "," << s.y;
    // Corners are exactly 3 x 3: their outermost pixels are the corner colour.
    EXPECT_EQ(canvas.Pixel(2, 3), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(41, 32), 0x000080u);
    EXPECT_EQ(canvas.Pixel(41, 3), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(2, 32), 0x800000u);
    // Nothing outside the destination.
    EXPECT_EQ(canvas.Pixel(1, 10), 0x123456u);
    EXPECT_EQ(canvas.Pixel(42, 10), 0x123456u);
    EXPECT_EQ(canvas.Pixel(10, 2), 0x123456u);
    EXPECT_EQ(canvas.Pixel(10, 33), 0x123456u);
}

// Edges of different sizes: left 2, top 3, right 4, bottom 1 over a 10 x 8 cell whose bands
// each have their own colour.
TEST_F(DrawFunctionsTest, FrameEdgesOfDifferentSizes) {
    // Gives 0 for the near edge, 1 for the middle and 2 for the far edge. Across the 10-wide cell
    // with edges 2 and 4, x = 5 is still middle and x = 6 is the first column of the far edge.
    auto band = [](int v, int nearEdge, int size, int farEdge) {
        return v < nearEdge ? 0 : (v >= size - farEdge ? 2 : 1);
    };
    auto cell = MakeBitmap(10, 8, [&](int x, int y) { return kBlocks[band(y, 3, 8, 1)][band(x, 2, 10, 4)]; });
    DibCanvas canvas(30, 20);
    canvas.Fill(0x123456);
    {
        Graphics g(canvas.dc.GetSafeHdc());
        DrawImageFrameEdges(g, cell.get(), CRect(0, 0, 30, 20), 0, 0, 10, 8, 2, 3, 4, 1);
    }
    struct Sample {
        int x, y, col, row;
    };
    // The corner samples lie on the corners' limits. In the 30 x 20 destination the right edge
    // starts at 30 - 4 = 26 and the bottom edge is the single row 19, so an edge taken from the
    // wrong side changes one of these colours.
    const Sample samples[] = {
        {0, 0, 0, 0},   {1, 2, 0, 0},    // top-left corner is 2 x 3
        {29, 0, 2, 0},  {26, 2, 2, 0},   // top-right corner is 4 x 3
        {0, 19, 0, 2},  {1, 19, 0, 2},   // bottom-left corner is 2 x 1
        {26, 19, 2, 2}, {29, 19, 2, 2},  // bottom-right corner is 4 x 1
        {14, 1, 1, 0},  {14, 19, 1, 2},  // top and bottom edges
        {0, 11, 0, 1},  {28, 11, 2, 1},  // left and right edges
        {14, 11, 1, 1},                  // centre
    };
    for (const Sample& s : samples)
        EXPECT_EQ(canvas.Pixel(s.x, s.y), kBlocks[s.row][s.col] & 0xFFFFFF) << s.x << "," << s.y;
}

TEST_F(DrawFunctionsTest, FrameNarrowerThanEdgesDrawsNoMiddle) {
    auto strip = FrameStrip();
    DibCanvas canvas(20, 20);
    canvas.Fill(0x123456);
    {
        Graphics g(canvas.dc.GetSafeHdc());
        // 4 wide, edges 3 + 3: the middle column has width -2 and is skipped, nothing mirrored.
        DrawImageFrameEdges(g, strip.get(), CRect(5, 5, 9, 15), 9, 0, 9, 9, 3, 3, 3, 3);
        // A null image draws nothing. Its destination is the whole canvas, so the background at
        // (0, 0) below would not survive any drawing.
        DrawImageFrame(g, nullptr, CRect(0, 0, 20, 20), 0, 0, 9, 9, 3);
    }
    // The left corner covers columns 5 to 7 and the right one columns 6 to 8. The right one is
    // drawn later, so column 5 is all that remains of the left one in this row.
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFF0000u);  // top-left corner
    EXPECT_EQ(canvas.Pixel(8, 5), 0x0000FFu);  // top-right corner drawn over it
    EXPECT_EQ(canvas.Pixel(4, 10), 0x123456u);
    EXPECT_EQ(canvas.Pixel(9, 10), 0x123456u);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x123456u);
}

// Regression: a stretched part of the frame lost its first column or row (a 110 x 28 frame of
// an 80 x 28 cell showed the background in column 4, full height), because the stretch mapped
// that pixel a rounding error outside its source rectangle and drew nothing there. Opaque frames
// in the button strips' geometry (four 80 x 28 cells, edge 4), drawn at several places: every
// pixel of the destination is covered, and nothing outside it.
TEST_F(DrawFunctionsTest, NinePartFrameCoversEveryPixelOfItsDestination) {
    const int cellWidth = 80, cellHeight = 28, edge = 4;
    auto strip = MakeBitmap(4 * cellWidth, cellHeight, [&](int x, int y) {
        // The column within its own cell. The four cells look the same, so a frame must come out
        // alike whichever cell it is taken from.
        const int fx = x % cellWidth;
        const int col = fx < edge ? 0 : (fx >= cellWidth - edge ? 2 : 1);
        const int row = y < edge ? 0 : (y >= cellHeight - edge ? 2 : 1);
        return kBlocks[row][col];
    });
    // The coverage check tells painted from unpainted by this colour alone, so it must not occur
    // in the strip.
    const uint32_t background = 0x20F020;  // in no block
    struct Case {
        int width, height;
    };
    // A width or height of 9 leaves a middle of one pixel between the two 4-pixel edges. At 110
    // wide the middle is stretched from 72 to 102 columns, and at 37 it is shrunk to 29.
    const Case sizes[] = {{9, 28}, {10, 28}, {37, 28}, {110, 28}, {111, 28}, {110, 52}, {37, 9}, {200, 100}};
    const CPoint places[] = {CPoint(0, 0), CPoint(150, 126), CPoint(334, 3)};
    // Large enough for the largest frame at each place: 200 x 100 at (334, 3) ends at (534, 103),
    // and at (150, 126) it ends at (350, 226). Paint outside the frame can therefore be seen on
    // all sides.
    DibCanvas canvas(560, 240);
    for (const Case& size : sizes) {
        for (const CPoint& place : places) {
            for (int frame = 0; frame < 4; ++frame) {
                canvas.Fill(background);
                const CRect dest(place.x, place.y, place.x + size.width, place.y + size.height);
                {
                    Graphics g(canvas.dc.GetSafeHdc());
                    DrawImageFrame(g, strip.get(), dest, frame * cellWidth, 0, cellWidth, cellHeight, edge);
                }
                std::string holes;
                int uncovered = 0, outside = 0;
                for (int y = 0; y < canvas.Height(); ++y)
                    for (int x = 0; x < canvas.Width(); ++x) {
                        const bool inside = dest.PtInRect(CPoint(x, y)) != FALSE;
                        const bool painted = canvas.Pixel(x, y) != background;
                        // The order of the conditions matters: uncovered goes up for each
                        // unpainted pixel inside, while the text lists just the first eight of
                        // them.
                        if (inside && !painted && ++uncovered <= 8)
                            holes += " (" + std::to_string(x - dest.left) + "," + std::to_string(y - dest.top) + ")";
                        if (!inside && painted) ++outside;
                    }
                EXPECT_EQ(uncovered, 0) << size.width << " x " << size.height << " at " << place.x << "," << place.y
                                        << ", frame " << frame << ", first holes:" << holes;
                EXPECT_EQ(outside, 0) << size.width << " x " << size.height << " at " << place.x << "," << place.y
                                      << ", frame " << frame;
            }
        }
    }
}

// A frame made on its own and drawn 1:1 puts on the destination exactly what its nine pieces drawn
// one by one put there: half-transparent pixels, a clear centre (which DrawImageFrameEdges leaves
// out) and edges of different sizes, over a background that changes from pixel to pixel.
TEST_F(DrawFunctionsTest, FrameMadeOnItsOwnDrawsWhatItsPiecesDraw) {
    struct Case {
        const char* name;
        int cellWidth, cellHeight, left, top, right, bottom, width, height;
        bool clearCentre;
    };
    const Case cases[] = {
        {"window frame, clear centre", 12, 12, 4, 4, 4, 4, 40, 30, true},
        {"tab, stretched along", 24, 30, 6, 6, 6, 6, 86, 30, false},
        {"edges of different sizes", 10, 8, 2, 3, 4, 1, 30, 20, false},
        {"picture of the cell's size", 10, 8, 2, 3, 4, 1, 10, 8, true},
    };
    for (const Case& c : cases) {
        // Two cells side by side; the second is framed, its alpha running over the cell.
        auto strip = MakeBitmap(2 * c.cellWidth, c.cellHeight, [&](int x, int y) {
            // Column within the second cell, negative in the first one. The opaque green of the
            // first cell would show up if a stretched edge read across the border between the
            // cells.
            const int cx = x - c.cellWidth;
            const bool centre = cx >= c.left && cx < c.cellWidth - c.right && y >= c.top && y < c.cellHeight - c.bottom;
            if (x < c.cellWidth || (c.clearCentre && centre)) return (ARGB)(x < c.cellWidth ? 0xFF00FF00 : 0);
            // Runs from 60 to 255, for instance 60 at (0, 0), so each framed pixel is visible and
            // most are partly transparent. Opaque pixels alone would hide a piece that is blended
            // twice.
            const ARGB alpha = 60 + (cx * 13 + y * 29) % 196;
            return (alpha << 24) | (ARGB)((cx * 40) & 0xFF) << 16 | (ARGB)((y * 50) & 0xFF) << 8 | 0x80;
        });
        // Six more pixels each way leave a margin on all four sides of the frame, which starts at
        // (3, 2), so drawing past its edge is compared too.
        const int w = c.width + 6, h = c.height + 6;
        DibCanvas pieces(w, h), made(w, h);
        for (DibCanvas* canvas : {&pieces, &made}) {
            // Both canvases get the same background, different from pixel to pixel, so a result
            // that is shifted or blended differently cannot match by chance over a flat colour.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ::SetPixel(canvas->dc.GetSafeHdc(), x, y, RGB(x * 7, y * 11, (x + y) * 5));
        }
        const CRect dest(3, 2, 3 + c.width, 2 + c.height);
        {
            Graphics g(pieces.dc.GetSafeHdc());
            DrawImageFrameEdges(g, strip.get(), dest, c.cellWidth, 0, c.cellWidth, c.cellHeight, c.left, c.top, c.right,
                                c.bottom);
        }
        {
            Graphics g(made.dc.GetSafeHdc());
            // The interpolation mode is taken from the Graphics that will show the frame, so the
            // separate picture stretches its parts as direct drawing would.
            std::unique_ptr<Bitmap> frame =
                MakeImageFrameEdges(strip.get(), c.width, c.height, c.cellWidth, 0, c.cellWidth, c.cellHeight, c.left,
                                    c.top, c.right, c.bottom, g.GetInterpolationMode());
            ASSERT_TRUE(frame) << c.name;
            // Source and destination have the same size, so nothing is stretched again and the
            // frame is blended over the background just once.
            g.DrawImage(frame.get(), Rect(dest.left, dest.top, c.width, c.height), 0, 0, c.width, c.height, UnitPixel);
        }
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pieces.Pixel(x, y) != made.Pixel(x, y) && ++differing <= 4)
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << std::hex << made.Pixel(x, y)
                                  << ", its pieces give " << pieces.Pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
    // Edges wider than the picture overlap: no picture stands for pieces blended over each other.
    auto strip = FrameStrip();
    // Two edges of 3 need 6 columns but the picture has 4. The function returns no picture here,
    // and a caller has to be ready for that.
    EXPECT_FALSE(MakeImageFrameEdges(strip.get(), 4, 10, 9, 0, 9, 9, 3, 3, 3, 3, InterpolationModeDefault));
}

// ---- fades ----

struct FadeCase {
    // start and end are percentages of transparency, and n is the number of columns or rows the
    // fade runs over.
    int start, end, n;
    std::vector<int> firstAlphas;  // alphas of the first steps
    int lastAlpha;
};

// Alpha starts at (100 - start) percent of 255 and moves in n equal steps towards the end value
// without reaching it. From 30 to 70 in 4 steps it goes from 178 towards 76, which is 25.5 per
// step: 178, 152, 127, 101. From 0 to 100 in 255 steps it therefore ends at 1, not 0.
const FadeCase kFades[] = {
    {0, 100, 255, {255, 254, 253}, 1},      {100, 0, 255, {0, 1, 2}, 254},   {20, 20, 10, {204, 204}, 204},
    {30, 70, 4, {178, 152, 127, 101}, 101}, {0, 0, 3, {255, 255, 255}, 255},
};

// White blended over black with alpha a reads back as a (give or take rounding).
TEST_F(DrawFunctionsTest, HorizontalFadeAlphaRunsFromStartToEnd) {
    for (const FadeCase& c : kFades) {
        DibCanvas dest(c.n, 3), src(c.n, 3);
        dest.Fill(0x000000);
        src.Fill(0xFFFFFF);
        CRect rect(0, 0, c.n, 3);
        // The function returns the alpha of the last column it stepped through, which is the
        // table's lastAlpha.
        EXPECT_EQ(DrawHorizontalFade(dest.dc, src.dc, rect, rect, c.start, c.end), c.lastAlpha)
            << c.start << "->" << c.end;
        for (size_t i = 0; i < c.firstAlphas.size(); ++i)
            for (int y = 0; y < 3; ++y)
                EXPECT_NEAR(Red(dest.Pixel((int)i, y)), c.firstAlphas[i], 1)
                    << c.start << "->" << c.end << " column " << i;
        EXPECT_NEAR(Red(dest.Pixel(c.n - 1, 1)), c.lastAlpha, 1);
    }
}

TEST_F(DrawFunctionsTest, VerticalFadeAlphaRunsFromStartToEnd) {
    for (const FadeCase& c : kFades) {
        DibCanvas dest(3, c.n), src(3, c.n);
        dest.Fill(0x000000);
        src.Fill(0xFFFFFF);
        // The same table along the other axis: the canvas is now n rows high, and each step is one
        // row.
        CRect rect(0, 0, 3, c.n);
        EXPECT_EQ(DrawVerticalFade(dest.dc, src.dc, rect, rect, c.start, c.end), c.lastAlpha);
        for (size_t i = 0; i < c.firstAlphas.size(); ++i)
            EXPECT_NEAR(Red(dest.Pixel(2, (int)i)), c.firstAlphas[i], 1) << "row " << i;
    }
}

TEST_F(DrawFunctionsTest, FadeOfEmptyRectangleReturns255) {
    DibCanvas dest(4, 4), src(4, 4);
    dest.Fill(0);
    // The first rectangle has no width, and the second has its bottom above its top. Both draw
    // nothing and return 255, the full alpha.
    EXPECT_EQ(DrawHorizontalFade(dest.dc, src.dc, CRect(2, 0, 2, 4), CRect(0, 0, 4, 4), 0, 100), 255);
    EXPECT_EQ(DrawVerticalFade(dest.dc, src.dc, CRect(0, 3, 4, 1), CRect(0, 0, 4, 4), 0, 100), 255);
    EXPECT_EQ(dest.Pixel(2, 2), 0u);
}

TEST_F(DrawFunctionsTest, FadeUsesSourceColumnsFromSourceRect) {
    DibCanvas dest(10, 4), src(20, 8);
    dest.Fill(0x000000);
    src.Fill(0x000000);
    // Only the source block (12..15, 4..7) is white.
    {
        CRect white(12, 4, 16, 8);
        src.dc.FillSolidRect(&white, RGB(255, 255, 255));
    }
    // A fade from 0 to 0 has alpha 255 throughout and so is a plain copy. Destination column 2 has
    // to read source column 12; without the source offset it would copy black.
    DrawHorizontalFade(dest.dc, src.dc, CRect(2, 0, 6, 4), CRect(12, 4, 16, 8), 0, 0);
    EXPECT_EQ(dest.Pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(dest.Pixel(5, 3), 0xFFFFFFu);
    EXPECT_EQ(dest.Pixel(1, 0), 0u);
    EXPECT_EQ(dest.Pixel(6, 0), 0u);
}

// Rectangles reaching past either bitmap are cut to both; the parts inside are still blended.
TEST_F(DrawFunctionsTest, FadesClipToBothBitmaps) {
    DibCanvas dest(10, 10), src(10, 10);
    src.Fill(0xFFFFFF);
    dest.Fill(0x000000);
    // Source rows -5..-1 lie outside src: dest rows 0..4 stay black, rows 5..9 are copied.
    DrawHorizontalFade(dest.dc, src.dc, CRect(0, 0, 10, 10), CRect(0, -5, 10, 5), 0, 0);
    EXPECT_EQ(dest.Pixel(3, 2), 0u);
    // Destination row 7 reads source row -5 + 7 = 2, which exists. Row 2 above would need source
    // row -3.
    EXPECT_EQ(dest.Pixel(3, 7), 0xFFFFFFu);

    dest.Fill(0x000000);
    // Destination columns 5..14 of a 10-wide bitmap: 5..9 blended, nothing else touched.
    DrawVerticalFade(dest.dc, src.dc, CRect(5, 0, 15, 10), CRect(0, 0, 10, 10), 0, 0);
    EXPECT_EQ(dest.Pixel(4, 4), 0u);
    EXPECT_EQ(dest.Pixel(5, 4), 0xFFFFFFu);
    EXPECT_EQ(dest.Pixel(9, 9), 0xFFFFFFu);

    dest.Fill(0x000000);
    // Source columns 8..17 of a 10-wide bitmap: only dest columns 0 and 1 have a source.
    DrawVerticalFade(dest.dc, src.dc, CRect(0, 0, 10, 10), CRect(8, 0, 18, 10), 0, 0);
    // Destination column 1 reads source column 9, the last one; column 2 would need column 10 and
    // stays black.
    EXPECT_EQ(dest.Pixel(1, 5), 0xFFFFFFu);
    EXPECT_EQ(dest.Pixel(2, 5), 0u);

    // Entirely outside: nothing happens.
    dest.Fill(0x000000);
    DrawCornerFade(dest.dc, src.dc, CRect(0, 0, 40, 40), 5);
    // The corner fade above starts at the middle of its rectangle, (20, 20), beyond the 10 x 10
    // bitmap. This destination lies wholly at negative coordinates, so the canvas has to stay
    // black.
    DrawHorizontalFade(dest.dc, src.dc, CRect(-30, -30, -20, -20), CRect(0, 0, 10, 10), 0, 100);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(dest.Pixel(x, y), 0u);
}

// A colour faded straight over dest leaves the very bytes that the same fade from a surface filled
// with the colour leaves, also where the rectangle reaches past dest.
TEST_F(DrawFunctionsTest, ColourFadeMatchesTheFadeFromAFilledSurface) {
    struct Case {
        BOOL vertical;
        COLORREF colour;
        int start, end;
        CRect rect;
    };
    const Case cases[] = {
        {TRUE, RGB(255, 255, 255), 25, 50, CRect(0, 0, 40, 30)}, {TRUE, RGB(0, 0, 0), 75, 100, CRect(0, 0, 40, 30)},
        {FALSE, RGB(200, 30, 90), 0, 100, CRect(0, 0, 40, 30)},  {FALSE, RGB(12, 240, 7), 60, 10, CRect(-5, 4, 30, 40)},
        {TRUE, RGB(90, 90, 200), 100, 0, CRect(10, -6, 50, 20)},
    };
    for (const Case& c : cases) {
        DibCanvas straight(40, 30), filled(40, 30);
        // The background changes from column to column, so blending with the wrong column gives
        // other bytes.
        for (int x = 0; x < 40; ++x) {
            const COLORREF under = RGB(x * 6, 255 - x * 5, (x * 37) % 256);
            straight.dc.FillSolidRect(x, 0, 1, 30, under);
            filled.dc.FillSolidRect(x, 0, 1, 30, under);
        }
        ASSERT_TRUE(DrawColourFade(straight.dc, c.rect, c.colour, c.vertical, c.start, c.end));
        CDC colour;
        CBitmap surface;
        // The surface has the size of the uncut rectangle, because the fade steps count from its
        // own edge. For the rectangle starting at x = -5, destination column 0 is step 5, and the
        // direct colour fade has to count the same way.
        ASSERT_TRUE(colour.CreateCompatibleDC(&filled.dc) &&
                    surface.CreateCompatibleBitmap(&filled.dc, c.rect.Width(), c.rect.Height()));
        HGDIOBJ old = colour.SelectObject(surface.GetSafeHandle());
        colour.FillSolidRect(0, 0, c.rect.Width(), c.rect.Height(), c.colour);
        const CRect all(0, 0, c.rect.Width(), c.rect.Height());
        if (c.vertical)
            DrawVerticalFade(filled.dc, colour, c.rect, all, c.start, c.end);
        else
            DrawHorizontalFade(filled.dc, colour, c.rect, all, c.start, c.end);
        // The bitmap has to leave the DC before surface is destroyed, which happens before colour
        // is, since locals go in reverse order.
        colour.SelectObject(old);
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) differing += straight.Raw(x, y) != filled.Raw(x, y);
        EXPECT_EQ(differing, 0) << (c.vertical ? "vertical " : "horizontal ") << c.start << "->" << c.end;
    }
}

TEST_F(DrawFunctionsTest, CornerFadeFallsFromOpaqueToNothing) {
    DibCanvas dest(20, 20), src(20, 20);
    dest.Fill(0x000000);
    src.Fill(0xFFFFFF);
    // The fade is centred on the middle of the rectangle, (10, 10), and covers only the part to
    // the right and below. Alpha is 255 - distance x 255 / 10, and nothing is drawn beyond
    // distance 10: (19, 19) is about 12.7 away. The last three checks lie in the other three
    // quarters.
    DrawCornerFade(dest.dc, src.dc, CRect(0, 0, 20, 20), 10);
    EXPECT_NEAR(Red(dest.Pixel(10, 10)), 255, 1);  // distance 0
    EXPECT_NEAR(Red(dest.Pixel(15, 10)), 127, 1);  // distance 5: 255 - 25.5 x 5
    EXPECT_NEAR(Red(dest.Pixel(10, 14)), 153, 1);  // distance 4: 255 - 102
    EXPECT_NEAR(Red(dest.Pixel(13, 14)), 127, 1);  // distance 5 (3-4-5)
    EXPECT_EQ(Red(dest.Pixel(19, 19)), 0);         // beyond size
    EXPECT_EQ(dest.Pixel(9, 9), 0u);               // outside the square
    EXPECT_EQ(dest.Pixel(5, 15), 0u);
    EXPECT_EQ(dest.Pixel(15, 5), 0u);
}

// ---- alignment ----

TEST(GetAlignOffsetTest, Table) {
    // The offset that places content of cw x ch in an area of w x h. For ha, 1 centres and 2
    // aligns right; for va, 4 centres and 8 aligns at the bottom; the other values tested give 0.
    // Centring 31 in 100 gives 34.5, cut to 34, and 31 in 10 gives -10.5, cut to -10, so content
    // that is too large starts before the area.
    struct Case {
        int w, h, cw, ch;
        UINT ha, va;
        int x, y;
    };
    const Case cases[] = {
        {100, 20, 31, 10, 1, 4, 34, 5},  {100, 20, 31, 10, 2, 8, 69, 10},
        {100, 20, 31, 10, 0, 0, 0, 0},   {100, 20, 31, 10, 3, 5, 0, 0},
        {100, 20, 31, 10, 1, 8, 34, 10}, {10, 10, 31, 3, 1, 4, -10, 3},  // halves toward zero
        {10, 10, 31, 13, 2, 4, -21, -1},
    };
    for (const Case& c : cases) {
        CPoint p = GetAlignOffset(c.w, c.h, c.cw, c.ch, c.ha, c.va);
        EXPECT_EQ(p.x, c.x) << c.w << " " << c.cw << " " << c.ha;
        EXPECT_EQ(p.y, c.y) << c.h << " " << c.ch << " " << c.va;
    }
}

// ---- text ----

TEST_F(DrawFunctionsTest, MissingFaceFallsBackToAnInstalledFamily) {
    // No installed font is expected to have this name, so the result has to come from the
    // fallback. Callers get a usable family instead of null, for an empty name as well.
    std::unique_ptr<FontFamily> family = CreateFontFamily(L"No Such Face 7f3a");
    ASSERT_TRUE(family);
    EXPECT_TRUE(family->IsAvailable());
    EXPECT_TRUE(CreateFontFamily(L""));
    std::unique_ptr<Font> font = CreatePixelFont(L"No Such Face 7f3a", 12, FontStyleBold);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetLastStatus(), Ok);
}

TEST_F(DrawFunctionsTest, TextSizesWithMissingFaceAreNotZero) {
    std::unique_ptr<Font> font = CreatePixelFont(L"No Such Face 7f3a", 12, FontStyleRegular);
    ASSERT_TRUE(font);
    Size hello = GetTextSize(*font, L"Hello");
    Size longer = GetTextSize(*font, L"Hello, world");
    Size empty = GetTextSize(*font, L"");
    EXPECT_GT(hello.Width, 0);
    EXPECT_GT(hello.Height, 0);
    EXPECT_GT(longer.Width, hello.Width);
    // Text without a line break is as high as the font's line, however long it is; the empty text
    // below has that height too, with width 0.
    EXPECT_EQ(longer.Height, hello.Height);  // height depends on the font only
    EXPECT_EQ(empty.Width, 0);
    EXPECT_EQ(empty.Height, hello.Height);

    // Line height L: truncate(L + 4) with a fraction, else L + 1.
    REAL line = font->GetHeight(96.0f);
    // For example, a line height of 13.5 gives 17 (17.5 cut), while exactly 14 gives 15.
    int expected = ((REAL)(int)line != line) ? (int)(line + 4) : (int)line + 1;
    EXPECT_EQ(hello.Height, expected);

    StringFormat format;
    Size bounds = GetTextBounds(*font, &format, L"Hello");
    EXPECT_GT(bounds.Width, 0);
    EXPECT_EQ(bounds.Height, hello.Height);
}

TEST_F(DrawFunctionsTest, TextBoundsInWidthGrowWhenTheTextWraps) {
    std::unique_ptr<Font> font = CreatePixelFont(L"No Such Face 7f3a", 12, FontStyleRegular);
    ASSERT_TRUE(font);
    StringFormat format;
    // 500 pixels hold the short text on one line, while 60 force the long one to wrap. More than
    // twice the height then shows that the wrapped lines are counted.
    Size one = GetTextBoundsInWidth(*font, &format, 500, L"short");
    Size many = GetTextBoundsInWidth(*font, &format, 60, L"several words that cannot fit on one line");
    EXPECT_GT(one.Width, 0);
    EXPECT_GT(one.Height, 0);
    EXPECT_GT(many.Height, one.Height * 2);
    // Allows two pixels over the given width of 60 for rounding in the measured bounds.
    EXPECT_LE(many.Width, 62);
    // A null format lays out as the default one.
    Size nullFormat = GetTextBoundsInWidth(*font, nullptr, 60, L"several words that cannot fit on one line");
    EXPECT_EQ(nullFormat.Width, many.Width);
    EXPECT_EQ(nullFormat.Height, many.Height);
    EXPECT_EQ(GetTextBounds(*font, nullptr, L"Hello").Width, GetTextBounds(*font, &format, L"Hello").Width);
}

// ---- decoding from memory ----

TEST_F(DrawFunctionsTest, PngAndBmpDecodeFromMemory) {
    std::vector<BYTE> png = SmallPng();
    ASSERT_FALSE(png.empty());
    std::vector<BYTE> bmp = SmallBmp();
    struct Case {
        const std::vector<BYTE>* data;
        UINT w, h;
    };
    const Case cases[] = {{&png, 3, 2}, {&bmp, 2, 2}};
    for (const Case& c : cases) {
        // Both settings of the colour-correction flag have to decode the picture to the same size.
        for (BOOL icm : {FALSE, TRUE}) {
            Image* image = nullptr;
            ASSERT_TRUE(LoadImageFromMemory(c.data->data(), (int)c.data->size(), icm, image));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetWidth(), c.w);
            EXPECT_EQ(image->GetHeight(), c.h);
            // A decoded image belongs to the caller, who has to delete it.
            delete image;
        }
    }

    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(LoadBitmapFromMemory(png.data(), (int)png.size(), bitmap, size));
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(bitmap, 2, 0), 0x0000FFu);
    // White is at the start of the second row, so this checks that the rows were not turned upside
    // down.
    EXPECT_EQ(BitmapPixel(bitmap, 0, 1), 0xFFFFFFu);

    // Loads into a CBitmap that already holds the PNG picture, so the new one has to replace it.
    // The BMP stores its bottom row first, and the pixels below show that red still ends up on
    // top.
    ASSERT_TRUE(LoadBitmapFromMemory(bmp.data(), (int)bmp.size(), bitmap, size));
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(size.cy, 2);
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(bitmap, 1, 0), 0x00FF00u);
    EXPECT_EQ(BitmapPixel(bitmap, 0, 1), 0x0000FFu);
    EXPECT_EQ(BitmapPixel(bitmap, 1, 1), 0xFFFFFFu);

    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(png.data(), (int)png.size(), icon));
    SIZE iconSize = IconSize(icon);
    // The icon keeps the picture's own 3 x 2 size and is not scaled to a system icon size.
    EXPECT_EQ(iconSize.cx, 3);
    EXPECT_EQ(iconSize.cy, 2);
    ::DestroyIcon(icon);
}

TEST_F(DrawFunctionsTest, UndecodableDataIsRejected) {
    std::vector<BYTE> png = SmallPng();
    ASSERT_GT(png.size(), 40u);
    const std::string text = "this is certainly not a picture of anything";
    std::vector<BYTE> garbage(text.begin(), text.end());
    // 24 bytes are the 8-byte signature, the length and type of the first chunk, and the width and
    // height. The data looks like a PNG of known size but has no picture in it.
    std::vector<BYTE> truncated(png.begin(), png.begin() + 24);
    std::vector<BYTE> noise(300);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    srand(7);
    for (BYTE& b : noise) b = (BYTE)rand();
    std::vector<BYTE> badBmp = SmallBmp();
    badBmp.resize(20);  // header cut short
    for (const std::vector<BYTE>* data : {&garbage, &truncated, &noise, &badBmp}) {
        // The pointer starts as a value that is not null, so the check for null shows that a
        // failed load writes to it. Bitmap, size and icon follow the opposite rule and keep what
        // they held.
        Image* image = reinterpret_cast<Image*>(1);
        EXPECT_FALSE(LoadImageFromMemory(data->data(), (int)data->size(), FALSE, image));
        EXPECT_EQ(image, nullptr);

        CBitmap bitmap;
        // A real bitmap is held beforehand, so that a failed load which freed or replaced it would
        // be noticed.
        bitmap.CreateBitmap(1, 1, 1, 32, nullptr);
        HBITMAP before = bitmap.GetSafeHandle();
        SIZE size = {-7, -7};
        EXPECT_FALSE(LoadBitmapFromMemory(data->data(), (int)data->size(), bitmap, size));
        EXPECT_EQ(bitmap.GetSafeHandle(), before);
        EXPECT_EQ(size.cx, -7);

        HICON icon = reinterpret_cast<HICON>(5);
        EXPECT_FALSE(LoadIconFromMemory(data->data(), (int)data->size(), icon));
        EXPECT_EQ(icon, reinterpret_cast<HICON>(5));
    }
    Image* image = nullptr;
    // A null pointer, a zero length and a negative length are refused like data that cannot be
    // decoded.
    EXPECT_FALSE(LoadImageFromMemory(nullptr, 10, FALSE, image));
    EXPECT_FALSE(LoadImageFromMemory(png.data(), 0, FALSE, image));
    EXPECT_FALSE(LoadImageFromMemory(png.data(), -5, FALSE, image));
    EXPECT_EQ(image, nullptr);
}

TEST_F(DrawFunctionsTest, ReloadingABitmapFreesTheOldHandle) {
    std::vector<BYTE> png = SmallPng();
    CBitmap bitmap;
    SIZE size;
    ASSERT_TRUE(LoadBitmapFromMemory(png.data(), (int)png.size(), bitmap, size));
    HBITMAP first = bitmap.GetSafeHandle();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(LoadBitmapFromMemory(png.data(), (int)png.size(), bitmap, size));
    EXPECT_NE(bitmap.GetSafeHandle(), first);
    // GetObjectType gives 0 for a handle that no longer exists, so the first bitmap was really
    // deleted and not just dropped from the CBitmap.
    EXPECT_EQ(::GetObjectType(first), 0u);
    EXPECT_EQ((DWORD)::GetObjectType(bitmap.GetSafeHandle()), (DWORD)OBJ_BITMAP);
}

TEST_F(DrawFunctionsTest, MissingResourcesFailWithoutTouchingOutputs) {
    Image* image = reinterpret_cast<Image*>(1);
    // No resource has this number. As with loading from memory, the image pointer is set to null
    // on failure, while bitmap, size and icon stay as they were.
    EXPECT_FALSE(LoadImageFromResource(31999, L"PNG", FALSE, image));
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(LoadImageFromResource(31999, L"", FALSE, image));

    CBitmap bitmap;
    SIZE size = {3, 4};
    EXPECT_FALSE(LoadBitmapFromResource(31999, bitmap, size, L"BMP"));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(size.cx, 3);

    HICON icon = reinterpret_cast<HICON>(5);
    EXPECT_FALSE(LoadIconResource(31999, icon));
    EXPECT_EQ(icon, reinterpret_cast<HICON>(5));
}

// The test program carries a PNG (5101, "PNG") and a BMP (5102, "BMP") of the same 2 x 2 picture.
TEST_F(DrawFunctionsTest, PicturesLoadFromModuleResources) {
    struct Case {
        UINT id;
        const wchar_t* type;
    };
    const Case cases[] = {{5101, L"PNG"}, {5102, L"BMP"}};
    for (const Case& c : cases) {
        Image* image = nullptr;
        // The loop takes both kinds through the same checks: the resource type is passed on as a
        // name, and either format has to give the same four pixels.
        ASSERT_TRUE(LoadImageFromResource(c.id, c.type, FALSE, image)) << c.id;
        EXPECT_EQ(image->GetWidth(), 2u);
        EXPECT_EQ(image->GetHeight(), 2u);
        delete image;

        CBitmap bitmap;
        SIZE size = {0, 0};
        ASSERT_TRUE(LoadBitmapFromResource(c.id, bitmap, size, c.type)) << c.id;
        EXPECT_EQ(size.cx, 2);
        EXPECT_EQ(size.cy, 2);
        EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0xFF0000u);
        EXPECT_EQ(BitmapPixel(bitmap, 1, 0), 0x00FF00u);
        EXPECT_EQ(BitmapPixel(bitmap, 0, 1), 0x0000FFu);
        EXPECT_EQ(BitmapPixel(bitmap, 1, 1), 0xFFFFFFu);
    }
    // The right number under the wrong type is no resource.
    Image* image = reinterpret_cast<Image*>(1);
    EXPECT_FALSE(LoadImageFromResource(5101, L"BMP", FALSE, image));
    EXPECT_EQ(image, nullptr);
}

TEST_F(DrawFunctionsTest, IconLoadsFromModuleResource) {
    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconResource(5203, icon));
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(IconSize(icon).cx, 0);
    HICON untouched = reinterpret_cast<HICON>(5);
    // Numbers of single icon images and of icon groups are separate kinds of resource, and the
    // function looks among the groups.
    EXPECT_FALSE(LoadIconResource(5201, untouched));  // an image, not an icon group
    EXPECT_EQ(untouched, reinterpret_cast<HICON>(5));
}

// ---- files ----

TEST_F(DrawFunctionsTest, ImagesAndBitmapsLoadFromFiles) {
    std::wstring pngPath = TempFile(L"a.png", SmallPng());
    std::wstring bmpPath = TempFile(L"b.bmp", SmallBmp());
    // Two files that must not load: 64 bytes that form no picture format, and a file of length
    // zero.
    std::wstring badPath = TempFile(L"c.png", std::vector<BYTE>(64, 0x5A));
    std::wstring emptyPath = TempFile(L"d.png", std::vector<BYTE>());

    Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromFile(pngPath.c_str(), FALSE, image));
    EXPECT_EQ(image->GetWidth(), 3u);
    delete image;
    ASSERT_TRUE(LoadImageFromFile(bmpPath.c_str(), TRUE, image));
    EXPECT_EQ(image->GetHeight(), 2u);
    delete image;
    for (const std::wstring& bad : {badPath, emptyPath, std::wstring(L"Z:\\no\\such\\file.png"), std::wstring()}) {
        // Set anew on each pass, because the previous failed load left null, and null would prove
        // nothing about the next one.
        image = reinterpret_cast<Image*>(1);
        EXPECT_FALSE(LoadImageFromFile(bad.c_str(), FALSE, image));
        EXPECT_EQ(image, nullptr);
    }

    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(LoadBitmapFromFile(bmpPath.c_str(), bitmap, size));
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(BitmapPixel(bitmap, 1, 0), 0x00FF00u);
    // Two failed loads follow, one with bad content and one with a missing file. The bitmap loaded
    // before has to survive both.
    HBITMAP held = bitmap.GetSafeHandle();
    EXPECT_FALSE(LoadBitmapFromFile(badPath.c_str(), bitmap, size));
    EXPECT_FALSE(LoadBitmapFromFile(L"Z:\\no\\such\\file.png", bitmap, size));
    EXPECT_EQ(bitmap.GetSafeHandle(), held);

    for (const std::wstring& p : {pngPath, bmpPath, badPath, emptyPath}) ::DeleteFileW(p.c_str());
}

TEST_F(DrawFunctionsTest, FileIconLoadsFromAnIconFile) {
    std::wstring icoPath = TempFile(L"e.ico", SmallIco());
    HICON icon = nullptr;
    // Goes through a real file, so the hand-made directory and image headers must be good enough
    // for the system to read.
    ASSERT_TRUE(LoadFileIcon(icoPath.c_str(), icon));
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(IconSize(icon).cx, 0);
    ::DestroyIcon(icon);
    ::DeleteFileW(icoPath.c_str());

    HICON untouched = reinterpret_cast<HICON>(5);
    EXPECT_FALSE(LoadFileIcon(L"", untouched));
    EXPECT_EQ(untouched, reinterpret_cast<HICON>(5));
}

// ---- DIBs and average colour ----

TEST_F(DrawFunctionsTest, Create32BitDibIsBottomUp32Bit) {
    // Only the size of the rectangle counts, not its place: 17 - 10 = 7 wide and 15 - 10 = 5 high.
    HBITMAP dib = Create32BitDib(CRect(10, 10, 17, 15));
    ASSERT_NE(dib, nullptr);
    DIBSECTION section = {};
    // GetObject returns the full DIBSECTION size just for a DIB section; for an ordinary bitmap it
    // would fill the smaller BITMAP part.
    ASSERT_EQ(::GetObjectW(dib, sizeof(section), &section), (int)sizeof(section));
    EXPECT_EQ(section.dsBm.bmWidth, 7);
    EXPECT_EQ(section.dsBm.bmHeight, 5);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    // A positive height in the header marks rows stored from the bottom up, unlike the canvas
    // bitmap of these tests.
    EXPECT_GT(section.dsBmih.biHeight, 0);
    EXPECT_EQ(section.dsBmih.biCompression, (DWORD)BI_RGB);
    ::DeleteObject(dib);
    // A rectangle without width gives null and no bitmap, so callers have to check the result.
    EXPECT_EQ(Create32BitDib(CRect(5, 5, 5, 9)), nullptr);
}

TEST_F(DrawFunctionsTest, AverageColourOfHalfRedHalfBlue) {
    DibCanvas canvas(4, 2);
    canvas.Fill(0x0000FF);
    // Columns 0 and 1 become red, and columns 2 and 3 keep the blue fill.
    canvas.dc.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&canvas.dc, 4, 2));
    {
        CDC mem;
        mem.CreateCompatibleDC(&canvas.dc);
        HBITMAP old = mem.SelectObject(&bitmap);
        mem.BitBlt(0, 0, 4, 2, &canvas.dc, 0, 0, SRCCOPY);
        // A bitmap can be selected into one DC at a time, so it is taken out before
        // GetAverageColor works on it.
        mem.SelectObject(old);
    }
    struct Case {
        SIZE size;
        COLORREF expected;
    };
    // The size picks the top-left part to average, and 0 x 0 stands for the whole bitmap. For 4 x
    // 2 the red sum is 4 x 255 = 1020, and 1020 / 8 = 127.5 is cut to 127. For 3 x 1 there are two
    // red pixels and one blue: 510 / 3 = 170 and 255 / 3 = 85.
    const Case cases[] = {
        {{4, 2}, RGB(127, 0, 127)}, {{400, 300}, RGB(127, 0, 127)},  // larger than the bitmap: its own size is used
        {{0, 0}, RGB(127, 0, 127)}, {{2, 2}, RGB(255, 0, 0)},       {{3, 1}, RGB(170, 0, 85)},
    };
    for (const Case& c : cases) {
        COLORREF colour = 0x123456;
        ASSERT_TRUE(GetAverageColor(&canvas.dc, bitmap, c.size, colour)) << c.size.cx;
        EXPECT_EQ(colour, c.expected) << c.size.cx << "x" << c.size.cy;
    }
    CBitmap none;
    COLORREF colour = 0x123456;
    // Without a bitmap the call fails and leaves the caller's colour as it was.
    EXPECT_FALSE(GetAverageColor(nullptr, none, SIZE{4, 2}, colour));
    EXPECT_EQ(colour, 0x123456u);
}

// Sums past 32 bits: 4200 x 4200 white pixels.
TEST_F(DrawFunctionsTest, AverageColourOfALargeWhiteBitmap) {
    CBitmap bitmap;
    // The CBitmap takes over the handle and frees it at the end of the test.
    ASSERT_TRUE(bitmap.Attach(Create32BitDib(CRect(0, 0, 4200, 4200))));
    {
        CDC mem;
        mem.CreateCompatibleDC((HDC) nullptr);
        HBITMAP old = mem.SelectObject(&bitmap);
        mem.FillSolidRect(0, 0, 4200, 4200, RGB(255, 255, 255));
        mem.SelectObject(old);
    }
    COLORREF colour = 0;
    // Each channel adds up to 17,640,000 x 255 = 4,498,200,000, above the 32-bit limit of
    // 4,294,967,295. A sum that wrapped round would leave 203,232,704 and an average of 11 instead
    // of 255.
    ASSERT_TRUE(GetAverageColor(nullptr, bitmap, SIZE{4200, 4200}, colour));
    EXPECT_EQ(colour, RGB(255, 255, 255));
}
