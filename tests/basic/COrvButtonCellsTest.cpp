// The render cache of push buttons: every look is drawn at once over the background of that cache,
// a state change only copies another cell, and a state frame drawn through the memory image has
// exactly the pixels of a frame drawn straight onto the cache.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "core/drawing/DrawFunctions.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CImageButton.h"
#include "controls/basic/COrvButton.h"
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

// Reaches the button's picture strip and state, which only the attributes set otherwise.
class COrvButtonTestApi {
public:
    static void SetStrip(COrvButton& b, Gdiplus::Image* strip, int frameWidth, int frameHeight) {
        delete b.m_pImage;
        b.m_pImage = strip;
        b.m_sizeImage = CSize(frameWidth, frameHeight);
        b.SetUpdate(FALSE, 0);
    }
    static void SetState(COrvButton& b, int state) { b.m_enButtonState = state; }
    static COLORREF CachePixel(COrvButton& b, int x, int y) {
        b.m_cache.Select();
        return b.m_memDC.GetPixel(x, y);
    }
    static std::unique_ptr<Gdiplus::Font> TitleFont(COrvButton& b) { return b.CreateTitleFont(); }
};

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(30, 30, 30);
const CRect kRect(4, 4, 20, 16);
const CPoint kInside(12, 10);

class COrvButtonCellsTest : public ::testing::Test {
protected:
    void SetUp() override { parent.Clear(); }

    void Paint(COrvButton& b, COLORREF background) {
        canvas.Fill(background);
        b.Draw(canvas.DC(), CRect(0, 0, 48, 32));
    }

    RecordingParent parent;
    TestCanvas canvas{48, 32, kBack};
};

TEST_F(COrvButtonCellsTest, StateChangesCopyCellsWithoutRendering) {
    CImageButton b(nullptr, &parent);
    b.SetAttribute(L"image", L"skin:btn_strip", TRUE);
    b.SetRect(kRect);
    Paint(b, kBack);
    EXPECT_EQ(canvas.Pixel(kInside.x, kInside.y), kNormal);
    parent.Clear();
    b.OnMouseMove(0, kInside);  // hover: the fade starts at step 5
    Paint(b, kBack);
    b.OnLButtonDown(0, kInside);
    Paint(b, kBack);
    EXPECT_EQ(canvas.Pixel(kInside.x, kInside.y), kPressed);
    // Showing another cell is no repaint request: the cache stays valid.
    EXPECT_EQ(parent.staleUpdates, 0);
    EXPECT_TRUE(b.IsUpdate());
}

// Every look of one cache blends onto what lay behind the control when the cache was made.
TEST_F(COrvButtonCellsTest, LookDrawnLaterUsesTheBackgroundOfItsCache) {
    COrvButton b(nullptr, &parent);  // no picture: each look is the background copy
    b.SetRect(kRect);
    const COLORREF first = RGB(10, 120, 200);
    const COLORREF later = RGB(220, 40, 40);
    Paint(b, first);
    EXPECT_EQ(canvas.Pixel(kInside.x, kInside.y), first);
    b.OnMouseMove(0, kInside);
    Paint(b, later);
    EXPECT_EQ(canvas.Pixel(kInside.x, kInside.y), first);
    // A fresh cache takes the background of its own first paint.
    b.SetUpdate(FALSE, 0);
    Paint(b, later);
    EXPECT_EQ(canvas.Pixel(kInside.x, kInside.y), later);
}

// A picture that gives no frames (it decoded to nothing) leaves every look to the background, fade
// cells included, and the cache is still made: the next paint does not render again.
TEST_F(COrvButtonCellsTest, PictureWithoutFramesStillRendersEveryCell) {
    CImageButton b(nullptr, &parent);
    b.SetAttribute(L"maxindex", L"3", TRUE);
    b.SetRect(kRect);
    COrvButtonTestApi::SetStrip(b, new Gdiplus::Bitmap(4, 4, PixelFormat32bppARGB), 0, 0);
    Paint(b, kBack);
    EXPECT_TRUE(b.IsUpdate());
    for (int cell = 0; cell < 3 + 4; ++cell)
        EXPECT_EQ(COrvButtonTestApi::CachePixel(b, cell * kRect.Width() + 5, 5), kBack) << "cell " << cell;
}

// A strip with soft alpha and gradients, stretched over a button wider and taller than a frame,
// so that every part of the nine-part frame is resampled.
std::unique_ptr<Gdiplus::Bitmap> SoftStrip(int frameWidth, int frameHeight) {
    std::unique_ptr<Gdiplus::Bitmap> strip(new Gdiplus::Bitmap(4 * frameWidth, frameHeight, PixelFormat32bppARGB));
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < 4 * frameWidth; ++x) {
            const int fx = x % frameWidth;
            const BYTE alpha = static_cast<BYTE>(fx < 2 || y < 2 ? 90 : 160 + (fx * 7 + y * 3) % 90);
            strip->SetPixel(x, y,
                            Gdiplus::Color(alpha, static_cast<BYTE>(x * 5), static_cast<BYTE>(y * 9),
                                           static_cast<BYTE>(255 - fx * 6)));
        }
    }
    return strip;
}

// Opaque frames of one colour each, in the geometry of the demo's button pictures (four 80 x 28
// frames).
const int kFlatFrameWidth = 80, kFlatFrameHeight = 28;
const Gdiplus::ARGB kFlatFrames[4] = {0xFFC81E1E, 0xFF1EB428, 0xFF2846DC, 0xFFDCC814};
const COLORREF kSeamBack = RGB(255, 0, 255);  // in none of the frames

std::unique_ptr<Gdiplus::Bitmap> FlatStrip() {
    std::unique_ptr<Gdiplus::Bitmap> strip(
        new Gdiplus::Bitmap(4 * kFlatFrameWidth, kFlatFrameHeight, PixelFormat32bppARGB));
    Gdiplus::Graphics g(strip.get());
    for (int frame = 0; frame < 4; ++frame) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(kFlatFrames[frame])};
        g.FillRectangle(&brush, frame * kFlatFrameWidth, 0, kFlatFrameWidth, kFlatFrameHeight);
    }
    return strip;
}

struct SeamSize {
    int w, h;
};
const SeamSize kSeamSizes[] = {{9, 28}, {10, 28}, {37, 28}, {110, 28}, {111, 28}, {110, 52}};

// How many pixels of a w x h look are off the expected colour by more than tolerance; the columns
// holding them are listed in columns.
template <class PixelAt>
int CountOffPixels(int w, int h, COLORREF expected, int tolerance, PixelAt pixelAt, std::string& columns) {
    int off = 0;
    for (int x = 0; x < w; ++x) {
        int inColumn = 0;
        for (int y = 0; y < h; ++y) {
            const COLORREF p = pixelAt(x, y);
            if (std::abs(GetRValue(p) - GetRValue(expected)) > tolerance ||
                std::abs(GetGValue(p) - GetGValue(expected)) > tolerance ||
                std::abs(GetBValue(p) - GetBValue(expected)) > tolerance)
                ++inColumn;
        }
        if (inColumn && off < 40) columns += " x=" + std::to_string(x) + " (" + std::to_string(inColumn) + " px)";
        off += inColumn;
    }
    return off;
}

COLORREF Rgb(Gdiplus::ARGB argb) {
    const Gdiplus::Color c(argb);
    return RGB(c.GetR(), c.GetG(), c.GetB());
}

// Regression: the "Light" button of the demo (110 x 28) showed the window background in column 4
// of its normal look, full height, where the stretched middle of its nine-part frame began. Every
// pixel of every state look, read back from the window surface, is the frame's colour.
TEST_F(COrvButtonCellsTest, StateLooksHaveNoSeamOfBackground) {
    for (const SeamSize size : kSeamSizes) {
        const CRect rect(7, 5, 7 + size.w, 5 + size.h);
        COrvButton b(nullptr, &parent);
        b.SetAttribute(L"showfocus", L"0", TRUE);
        b.SetRect(rect);
        COrvButtonTestApi::SetStrip(b, FlatStrip().release(), kFlatFrameWidth, kFlatFrameHeight);
        TestCanvas shown(rect.right + 7, rect.bottom + 5, kSeamBack);
        for (int state = 0; state < 4; ++state) {
            COrvButtonTestApi::SetState(b, state);
            shown.Fill(kSeamBack);
            b.Draw(shown.DC(), CRect(0, 0, rect.right + 7, rect.bottom + 5));
            std::string columns;
            const int off = CountOffPixels(
                size.w, size.h, Rgb(kFlatFrames[state]), 0,
                [&](int x, int y) { return shown.Pixel(rect.left + x, rect.top + y); }, columns);
            EXPECT_EQ(off, 0) << size.w << " x " << size.h << ", state " << state << ":" << columns;
            EXPECT_EQ(shown.CountDiffering(CRect(0, 0, rect.right + 7, rect.top), kSeamBack, 0), 0);
            EXPECT_EQ(shown.CountDiffering(CRect(0, rect.bottom, rect.right + 7, rect.bottom + 5), kSeamBack, 0), 0);
        }
    }
}

// The same for the hover fade of an image button: each fade cell is the normal frame at 1 - k / n
// blended with the hover frame at k / n over the background, the same in every pixel, so that no
// column of either frame is missing.
TEST_F(COrvButtonCellsTest, FadeLooksHaveNoSeamOfBackground) {
    const int fades = 10;
    for (const SeamSize size : kSeamSizes) {
        CImageButton b(nullptr, &parent);
        b.SetAttribute(L"showfocus", L"0", TRUE);
        b.SetRect(CRect(0, 0, size.w, size.h));
        COrvButtonTestApi::SetStrip(b, FlatStrip().release(), kFlatFrameWidth, kFlatFrameHeight);
        ASSERT_EQ(b.GetFadeCount(), fades);
        TestCanvas shown(size.w, size.h, kSeamBack);
        b.Draw(shown.DC(), CRect(0, 0, size.w, size.h));
        const Gdiplus::Color normal(kFlatFrames[0]), hover(kFlatFrames[1]);
        for (int k = 1; k <= fades; ++k) {
            const double s = static_cast<double>(k) / fades;
            auto blend = [&](int frameNormal, int frameHover, int back) {
                const double under = frameNormal * (1 - s) + back * s;
                return static_cast<int>(frameHover * s + under * (1 - s) + 0.5);
            };
            const COLORREF expected = RGB(blend(normal.GetR(), hover.GetR(), GetRValue(kSeamBack)),
                                          blend(normal.GetG(), hover.GetG(), GetGValue(kSeamBack)),
                                          blend(normal.GetB(), hover.GetB(), GetBValue(kSeamBack)));
            std::string columns;
            const int off = CountOffPixels(
                size.w, size.h, expected, 3,
                [&](int x, int y) { return COrvButtonTestApi::CachePixel(b, (3 + k) * size.w + x, y); }, columns);
            EXPECT_EQ(off, 0) << size.w << " x " << size.h << ", fade step " << k << ":" << columns;
        }
    }
}

TEST_F(COrvButtonCellsTest, StateFramesMatchFramesDrawnStraightIntoTheCells) {
    const int frameWidth = 20, frameHeight = 14;
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{37, 14}, Size{37, 29}, Size{110, 28}, Size{8, 8}, Size{5, 5}}) {
        const CRect rect(0, 0, size.w, size.h);
        for (int state = 0; state < 4; ++state) {
            std::unique_ptr<Gdiplus::Bitmap> strip = SoftStrip(frameWidth, frameHeight);
            COrvButton b(nullptr, &parent);
            b.SetAttribute(L"showfocus", L"0", TRUE);
            b.SetRect(rect);
            COrvButtonTestApi::SetState(b, state);
            TestCanvas shown(size.w, size.h, kBack);
            COrvButtonTestApi::SetStrip(b, strip.release(), frameWidth, frameHeight);
            b.Draw(shown.DC(), rect);

            // The same frame drawn directly at the cell's place in a cache-sized image.
            std::unique_ptr<Gdiplus::Bitmap> reference = SoftStrip(frameWidth, frameHeight);
            Gdiplus::Bitmap direct(4 * size.w, size.h, PixelFormat32bppRGB);
            {
                Gdiplus::Graphics g(&direct);
                g.Clear(Gdiplus::Color(GetRValue(kBack), GetGValue(kBack), GetBValue(kBack)));
                g.SetClip(Gdiplus::Rect(state * size.w, 0, size.w, size.h));
                DrawImageFrame(g, reference.get(), CRect(state * size.w, 0, (state + 1) * size.w, size.h),
                               state * frameWidth, 0, frameWidth, frameHeight, 4);
            }
            int differing = 0;
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x) {
                    Gdiplus::Color c;
                    direct.GetPixel(state * size.w + x, y, &c);
                    if (shown.Pixel(x, y) != RGB(c.GetR(), c.GetG(), c.GetB())) ++differing;
                }
            EXPECT_EQ(differing, 0) << size.w << " x " << size.h << ", state " << state;
        }
    }
}

// Each fade cell: the background, frame 0 stretched with alpha 1 - k / n over it, then frame 1 with
// alpha k / n, as a colour-matrix draw of each stretched frame gives it (to rounding). The frames
// are stretched on their own: stretched straight out of the strip, a frame's last column would
// take in its neighbour's first and its last row the transparency below the strip.
TEST_F(COrvButtonCellsTest, FadeCellsBlendBothFramesOverTheBackground) {
    const int frameWidth = 20, frameHeight = 14, w = 37, h = 23, fades = 10;
    COrvButton b(nullptr, &parent);
    b.SetAttribute(L"showfocus", L"0", TRUE);
    b.SetAttribute(L"maxindex", L"10", TRUE);
    b.SetRect(CRect(0, 0, w, h));
    COrvButtonTestApi::SetStrip(b, SoftStrip(frameWidth, frameHeight).release(), frameWidth, frameHeight);
    TestCanvas shown(w, h, kBack);
    b.Draw(shown.DC(), CRect(0, 0, w, h));
    ASSERT_EQ(b.GetFadeCount(), fades);

    std::unique_ptr<Gdiplus::Bitmap> strip = SoftStrip(frameWidth, frameHeight);
    int worst = 0;
    for (int k = 1; k <= fades; ++k) {
        Gdiplus::Bitmap reference(w, h, PixelFormat32bppRGB);
        {
            Gdiplus::Graphics g(&reference);
            g.Clear(Gdiplus::Color(GetRValue(kBack), GetGValue(kBack), GetBValue(kBack)));
            for (int frame = 0; frame < 2; ++frame) {
                const float alpha = frame == 0 ? 1.0f - static_cast<float>(k) / fades : static_cast<float>(k) / fades;
                Gdiplus::ColorMatrix m = {
                    {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha, 0}, {0, 0, 0, 0, 1}}};
                Gdiplus::ImageAttributes attributes;
                attributes.SetColorMatrix(&m);
                std::unique_ptr<Gdiplus::Bitmap> stretched =
                    StretchImagePart(strip.get(), frame * frameWidth, 0, frameWidth, frameHeight, w, h);
                ASSERT_TRUE(stretched);
                g.DrawImage(stretched.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel, &attributes);
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Gdiplus::Color c;
                reference.GetPixel(x, y, &c);
                const COLORREF got = COrvButtonTestApi::CachePixel(b, (3 + k) * w + x, y);
                worst = std::max({worst, std::abs(GetRValue(got) - c.GetR()), std::abs(GetGValue(got) - c.GetG()),
                                  std::abs(GetBValue(got) - c.GetB())});
            }
        }
    }
    // Two 8-bit blends, premultiplied or not, round apart by a few levels at most.
    EXPECT_LE(worst, 4);
}

// The title is part of every cell: in each one it has the pixels of the title drawn straight onto
// that cell's look (grey in the disabled cell, one pixel right and down in the pressed one), also
// for a half-transparent text colour and a title wider than the button.
TEST_F(COrvButtonCellsTest, TitleInEveryCellIsTheTitleDrawnOntoThatCell) {
    const int frameWidth = 20, frameHeight = 14;
    struct Case {
        const wchar_t* title;
        const wchar_t* colour;
        int w, h;
    };
    const Case cases[] = {
        {L"Fading", L"FFFFFF", 64, 22},
        {L"A title far wider than its button", L"225,200,40,90", 40, 20},
    };
    for (const Case& c : cases) {
        auto make = [&](COrvButton& b, const wchar_t* title) {
            b.SetAttribute(L"showfocus", L"0", TRUE);
            b.SetAttribute(L"maxindex", L"3", TRUE);
            b.SetAttribute(L"crtext", c.colour, TRUE);
            b.SetControlTitle(title);
            b.SetRect(CRect(0, 0, c.w, c.h));
            COrvButtonTestApi::SetStrip(b, SoftStrip(frameWidth, frameHeight).release(), frameWidth, frameHeight);
            TestCanvas shown(c.w, c.h, kBack);
            b.Draw(shown.DC(), CRect(0, 0, c.w, c.h));
        };
        COrvButton titled(nullptr, &parent), plain(nullptr, &parent);
        make(titled, c.title);
        make(plain, L"");
        std::unique_ptr<Gdiplus::Font> font = COrvButtonTestApi::TitleFont(titled);
        ASSERT_TRUE(font);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        const CString text(c.title);
        const Gdiplus::Size size = GetTextBounds(*font, &format, text);
        const CPoint offset = GetAlignOffset(c.w, c.h, size.Width, size.Height, 1, 4);

        for (int cell = 0; cell < 3 + 4; ++cell) {
            Gdiplus::Bitmap reference(c.w, c.h, PixelFormat32bppRGB);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const COLORREF p = COrvButtonTestApi::CachePixel(plain, cell * c.w + x, y);
                    reference.SetPixel(x, y, Gdiplus::Color(GetRValue(p), GetGValue(p), GetBValue(p)));
                }
            {
                Gdiplus::Graphics g(&reference);
                g.SetClip(Gdiplus::Rect(0, 0, c.w, c.h));
                g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
                const int shift = cell == 2 ? 1 : 0;
                Gdiplus::SolidBrush brush(cell == 3 ? Gdiplus::Color(255, 128, 128, 128) : titled.GetTextColor());
                g.DrawString(text.GetString(), text.GetLength(), font.get(),
                             Gdiplus::RectF(static_cast<float>(offset.x + shift), static_cast<float>(offset.y + shift),
                                            static_cast<float>(c.w - offset.x), static_cast<float>(size.Height)),
                             &format, &brush);
            }
            int worst = 0, inked = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    Gdiplus::Color r;
                    reference.GetPixel(x, y, &r);
                    const COLORREF got = COrvButtonTestApi::CachePixel(titled, cell * c.w + x, y);
                    if (got != COrvButtonTestApi::CachePixel(plain, cell * c.w + x, y)) ++inked;
                    worst = std::max({worst, std::abs(GetRValue(got) - r.GetR()), std::abs(GetGValue(got) - r.GetG()),
                                      std::abs(GetBValue(got) - r.GetB())});
                }
            EXPECT_LE(worst, 3) << c.w << " x " << c.h << ", cell " << cell;
            EXPECT_GT(inked, 20) << c.w << " x " << c.h << ", cell " << cell;
        }
    }
}

}  // namespace
