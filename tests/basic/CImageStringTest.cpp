// The image string: glyphs cut from the strip by the mask, alignment, and empty, narrow and
// oversized strips and masks.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/TestFiles.h"
#include "controls/basic/CImageString.h"
#include <memory>

namespace {

const COLORREF kBack = RGB(40, 40, 40);

// Digit d of the 100 x 20 strip is filled with this colour.
COLORREF Digit(int d) { return RGB(20 * d + 10, 200 - 15 * d, 100 + d); }

// Each test gets its own control and canvas, while the digit strip on disk is shared. The colour
// of every glyph tells which digit was cut out, so one pixel per cell is enough to check the text.
class CImageStringTest : public ::testing::Test {
protected:
    // Written once for the whole suite, because the tests only read it. Each ten pixel column x /
    // 10 gets the colour of its digit.
    static void SetUpTestSuite() {
        digits = ButtonTestSkin::Folder() + L"imgstr_digits.bmp";
        testfiles::WriteBytes(digits, testimages::Bmp(100, 20, [](int x, int) { return Digit(x / 10); }));
    }
    static void TearDownTestSuite() { DeleteFileW(digits); }

    void SetUp() override {
        text.reset(new CImageString(nullptr, &parent));
        text->SetRect(CRect(0, 0, 60, 30));
    }

    // The colour in the middle of glyph cell i counted from x0, y0.
    COLORREF Cell(int x0, int y0, int i) {
        // Refilling first means that a cell left undrawn reads as kBack, which is how the tests
        // recognise a missing glyph.
        canvas.Fill(kBack);
        text->Draw(canvas.DC(), CRect(0, 0, 80, 40));
        // Glyphs are 10 x 20, so adding 5 and 10 hits the middle of the cell, away from its
        // borders.
        return canvas.Pixel(x0 + i * 10 + 5, y0 + 10);
    }

    static CString digits;
    RecordingParent parent;
    // Larger than the 60 x 30 control, so that a test can also look at pixels beyond its right
    // edge.
    TestCanvas canvas{80, 40, kBack};
    std::unique_ptr<CImageString> text;
};
CString CImageStringTest::digits;

TEST_F(CImageStringTest, NumberDrawnWithGlyphsOfTheMask) {
    EXPECT_EQ(text->GetTitle(), L"0");
    ASSERT_EQ(text->SetAttribute(L"image", digits, TRUE), 1);
    ASSERT_EQ(text->SetAttribute(L"mask", L"0123456789", TRUE), 1);
    // The strip's width is divided by the length of the mask: 100 / 10 = 10 pixels for each glyph.
    EXPECT_EQ(text->GetImageFrameSize(), CSize(10, 20));
    text->SetNumber(-12);
    // -1 stands both for a character the mask lacks, here the minus sign, and for an index past
    // the end, here 3 in the three characters of "-12". A missing glyph still takes up its cell,
    // so the 1 is drawn in cell 1 and not moved to the left.
    EXPECT_EQ(text->GetCharIndex(0), -1);
    EXPECT_EQ(text->GetCharIndex(1), 1);
    EXPECT_EQ(text->GetCharIndex(3), -1);
    EXPECT_EQ(Cell(0, 0, 0), kBack);  // the minus sign is not in the mask
    EXPECT_EQ(Cell(0, 0, 1), Digit(1));
    EXPECT_EQ(Cell(0, 0, 2), Digit(2));
    EXPECT_EQ(Cell(0, 0, 3), kBack);
}

TEST_F(CImageStringTest, MaskBeforePictureAndRepeatedCharacters) {
    // Reverses the order of the previous test: the glyph width has to come out as 10 whichever of
    // the two attributes arrives last.
    ASSERT_EQ(text->SetAttribute(L"mask", L"0123456789", TRUE), 1);
    ASSERT_EQ(text->SetAttribute(L"image", digits, TRUE), 1);
    EXPECT_EQ(text->GetImageFrameSize(), CSize(10, 20));
    // The first match in the mask wins, so '7' takes glyph 0 despite the later sevens. The new
    // mask also has ten characters, which keeps the glyph width.
    text->SetAttribute(L"mask", L"7077777777", TRUE);  // '7' first at 0, '0' at 1
    text->SetControlTitle(L"70");
    EXPECT_EQ(Cell(0, 0, 0), Digit(0));
    EXPECT_EQ(Cell(0, 0, 1), Digit(1));
}

TEST_F(CImageStringTest, AlignmentPlacesTheText) {
    text->SetAttribute(L"image", digits, TRUE);
    text->SetAttribute(L"mask", L"0123456789", TRUE);
    text->SetControlTitle(L"345");
    // Three glyphs are 30 pixels wide, so the text starts at (60 - 30) / 2 = 15 across and (30 -
    // 20) / 2 = 5 down. Pixel 14 is then the last one still showing background.
    text->SetAlign(CImageString::ALIGN_CENTER, CImageString::VALIGN_MIDDLE);
    EXPECT_EQ(Cell(15, 5, 0), Digit(3));
    EXPECT_EQ(Cell(15, 5, 2), Digit(5));
    EXPECT_EQ(canvas.Pixel(14, 15), kBack);
    // Wider than the control and right-aligned: cut on the left.
    text->SetControlTitle(L"123456789");
    // Nine glyphs need 90 pixels, so the start is 60 - 90 = -30. Cells 0 to 2 fall outside, cell 3
    // with the digit 4 begins at x = 0, and cell 8 ends at the right edge, leaving pixel 61
    // untouched.
    text->SetAlign(CImageString::ALIGN_RIGHT, CImageString::VALIGN_BOTTOM);
    EXPECT_EQ(Cell(-30, 10, 8), Digit(9));
    EXPECT_EQ(Cell(-30, 10, 3), Digit(4));
    EXPECT_EQ(canvas.Pixel(61, 20), kBack);
}

TEST_F(CImageStringTest, HostileStripsAndMasksAreSafe) {
    const CString narrow = ButtonTestSkin::Folder() + L"imgstr_narrow.bmp";
    // Five pixels shared among ten glyphs give a glyph width of 0 in integer division.
    testfiles::WriteBytes(narrow, testimages::Bmp(5, 20, [](int, int) { return Digit(3); }));
    const CString huge = ButtonTestSkin::Folder() + L"imgstr_huge.bmp";
    testfiles::WriteBytes(huge, testimages::Bmp(4000, 2, [](int, int) { return Digit(4); }));
    CString longMask;
    // 3000 glyphs on 4000 pixels leave a width of 1 each; the letters repeat, so most of the mask
    // is never the first match.
    for (int i = 0; i < 3000; ++i) longMask += static_cast<wchar_t>(L'A' + i % 26);
    CString longTitle;
    // With a mask of one character the glyph is 4000 pixels wide, which makes this title 400
    // million pixels long.
    for (int i = 0; i < 100000; ++i) longTitle += L'A';
    struct Case {
        const char* what;
        CString image;  // empty: none
        CString mask;
        CString title;
    };
    const Case cases[] = {
        {"no picture", CString(), L"0123456789", L"123"},
        {"mask longer than the strip", narrow, L"0123456789", L"123"},
        {"mask of thousands on a wide strip", huge, longMask, L"ABC"},
        {"one glyph as wide as the strip", huge, L"A", longTitle},
        {"empty title", digits, L"0123456789", CString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control for each case, so the first one really has no picture and no mask or title
        // carries over.
        text.reset(new CImageString(nullptr, &parent));
        text->SetRect(CRect(0, 0, 60, 30));
        if (!c.image.IsEmpty()) text->SetAttribute(L"image", c.image, TRUE);
        // A mask is accepted even without a picture or with one too narrow for it; only an empty
        // mask is refused, as checked after the loop.
        EXPECT_EQ(text->SetAttribute(L"mask", c.mask, TRUE), 1);
        text->SetControlTitle(c.title);
        for (UINT align : {CImageString::ALIGN_LEFT, CImageString::ALIGN_CENTER, CImageString::ALIGN_RIGHT}) {
            text->SetAlignment(align);
            // Only the drawing matters here, so the colour is ignored. Each alignment is tried
            // because each computes a different start position from the extreme text width.
            Cell(0, 0, 0);
        }
    }
    EXPECT_EQ(text->SetAttribute(L"mask", L"", TRUE), E_FAIL);
    // Comes from the five pixel strip with the ten digit mask.
    EXPECT_NE(ButtonTestSkin::LogText().Find(L"cannot hold the 10 glyphs"), -1);
    DeleteFileW(narrow);
    DeleteFileW(huge);
}

}  // namespace
