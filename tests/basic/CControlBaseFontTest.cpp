// Font, title and image base: attribute vocabulary, the image value grammar, image counts and
// the setters' repaint requests.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/OrvSystem.h"

namespace {

// The smallest concrete control over the font base.
class FontProbe : public CControlBaseFont {
public:
    // Forwards to the short constructor form, which takes no title or font, so the defaults
    // checked below are those the base sets by itself.
    explicit FontProbe(COrvObject* parent) : CControlBaseFont(nullptr, parent) {}
    void DrawControl(CDC&, CRect) override {}
};

// Every test gets a new fixture object, so each probe starts with the default font, alignment and
// image count, and the parent's counters carry nothing over from another test.
class CControlBaseFontTest : public ::testing::Test {
protected:
    // Must stay declared before probe: members are built in declaration order and destroyed in
    // reverse, so the parent whose address the probe receives exists first and goes last.
    RecordingParent parent;
    FontProbe probe{&parent};
};

TEST_F(CControlBaseFontTest, DefaultsFollowTheDefaultFontRule) {
    EXPECT_EQ(probe.GetFontName(), OrvSystem::GetDefaultFont(L""));
    EXPECT_EQ(probe.GetFontSize(), 12);
    EXPECT_EQ(probe.GetFontStyle(), 0);
    // Zero is the stored form of left and top, the values that the words "left" and "top" set in
    // AlignmentWords.
    EXPECT_EQ(probe.GetAlignment(), 0u);
    EXPECT_EQ(probe.GetVAlignment(), 0u);
    EXPECT_EQ(probe.GetImage(), nullptr);
    // This default explains the frame sizes further down: with four frames side by side, a 48
    // pixel strip yields frames 12 pixels wide.
    EXPECT_EQ(probe.GetImageCount(), 4);
    EXPECT_TRUE(probe.GetTitle().IsEmpty());
}

TEST_F(CControlBaseFontTest, TitleIsExpandedThroughTheTextTable) {
    // A bracketed key found in the table is replaced by its text, here [APP] by "Demo Okay"; an
    // unknown key stays in the title with its brackets.
    EXPECT_EQ(probe.SetAttribute(L"title", L"[APP] and [nope]", TRUE), 1);
    EXPECT_EQ(probe.GetTitle(), L"Demo Okay and [nope]");
    EXPECT_EQ(parent.updates, 0);  // attributes ask for no repaint
}

TEST_F(CControlBaseFontTest, FontEntryCopiesFaceSizeAndStyle) {
    EXPECT_EQ(probe.SetAttribute(L"font", L"heading", TRUE), 1);
    EXPECT_EQ(probe.GetFontName(), L"DejaVu Sans");
    EXPECT_EQ(probe.GetFontSize(), 18);
    EXPECT_EQ(probe.GetFontStyle(), 1 | 4);

    // A font entry that is not found, or an empty name, is refused before anything is stored, so
    // the face and size of the earlier entry survive both calls.
    EXPECT_EQ(probe.SetAttribute(L"font", L"nosuchfont", TRUE), E_FAIL);
    EXPECT_EQ(probe.SetAttribute(L"font", L"", TRUE), E_FAIL);
    EXPECT_EQ(probe.GetFontName(), L"DejaVu Sans");
    EXPECT_EQ(probe.GetFontSize(), 18);
    // The same name and value returned 1 above with TRUE; with FALSE as the last argument a
    // handled attribute returns 0. Only a negative result such as E_FAIL means that it was not
    // taken.
    EXPECT_EQ(probe.SetAttribute(L"font", L"heading", FALSE), 0);
}

TEST_F(CControlBaseFontTest, FontNameAndWidthCombineLastOneWins) {
    // The unit suffix does not disturb the number: "15px" is stored as 15.
    EXPECT_EQ(probe.SetAttribute(L"fontwidth", L"15px", TRUE), 1);
    EXPECT_EQ(probe.GetFontSize(), 15);
    EXPECT_EQ(probe.SetAttribute(L"fontname", L"Segoe UI", TRUE), 1);
    EXPECT_EQ(probe.GetFontName(), L"Segoe UI");  // stored as written
    // A font entry overwrites face, size and style together, while fontname replaces the face
    // alone. So after both calls the size 18 and the style 5 (1 | 4) still come from the entry.
    probe.SetAttribute(L"font", L"heading", TRUE);
    probe.SetAttribute(L"fontname", L"Liberation Serif", TRUE);
    EXPECT_EQ(probe.GetFontName(), L"Liberation Serif");
    EXPECT_EQ(probe.GetFontSize(), 18);
    EXPECT_EQ(probe.GetFontStyle(), 5);
}

TEST_F(CControlBaseFontTest, AlignmentWords) {
    struct Case {
        LPCWSTR attribute;
        LPCWSTR word;
        int result;
        UINT align;
        UINT valign;
    };
    // The rows run in order on one probe and build on each other. A failing row expects what the
    // row before it left: "Center" fails on its capital letter, so 0x8000 from "right" stays. A
    // row for one axis also checks that the other is untouched. Accepted words return 0 here
    // although the last argument is TRUE, unlike the font attributes, which return 1.
    const Case cases[] = {
        {L"align", L"center", 0, 0x4000, 0},
        {L"align", L"right", 0, 0x8000, 0},
        {L"align", L"Center", E_FAIL, 0x8000, 0},
        {L"align", L"", E_FAIL, 0x8000, 0},
        {L"align", L"left", 0, 0, 0},
        {L"valign", L"middle", 0, 0, 0x1000},
        {L"valign", L"bottom", 0, 0, 0x2000},
        {L"valign", L"center", E_FAIL, 0, 0x2000},
        {L"valign", L"top", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe.SetAttribute(c.attribute, c.word, TRUE), c.result) << CString(c.word).ToUtf8();
        EXPECT_EQ(probe.GetAlignment(), c.align) << CString(c.word).ToUtf8();
        EXPECT_EQ(probe.GetVAlignment(), c.valign) << CString(c.word).ToUtf8();
    }
}

TEST_F(CControlBaseFontTest, AlignFlagsForTheOffsetFunction) {
    EXPECT_EQ(CControlBaseFont::GetAlignFlag(0), 0u);
    EXPECT_EQ(CControlBaseFont::GetAlignFlag(0x4000), 1u);
    EXPECT_EQ(CControlBaseFont::GetAlignFlag(0x8000), 2u);
    // 0xC000 is 0x4000 and 0x8000 together. The value is compared as a whole and not bit by bit,
    // so the combination matches neither alignment and falls back to 0; 0x3000 does the same for
    // the vertical flags.
    EXPECT_EQ(CControlBaseFont::GetAlignFlag(0xC000), 0u);
    EXPECT_EQ(CControlBaseFont::GetVAlignFlag(0), 0u);
    EXPECT_EQ(CControlBaseFont::GetVAlignFlag(0x1000), 4u);
    EXPECT_EQ(CControlBaseFont::GetVAlignFlag(0x2000), 8u);
    EXPECT_EQ(CControlBaseFont::GetVAlignFlag(0x3000), 0u);
}

TEST_F(CControlBaseFontTest, ImageBySkinNameFileAndResourceNumber) {
    struct Case {
        LPCWSTR attribute;
        LPCWSTR value;
        UINT width;
        UINT height;
    };
    // The image attribute needs the "skin:" prefix to look up a skin name, whereas the skin
    // attribute takes the name with or without it. Without a prefix, image takes either a file
    // name or a resource number.
    const Case cases[] = {
        {L"image", L"skin:btn_strip", 48, 12}, {L"skin", L"btn_strip", 48, 12}, {L"skin", L"skin:btn_wide", 200, 4},
        {L"image", L"strip.bmp", 48, 12},      {L"image", L"7101", 2, 2},       {L"image", L"7102", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.value).ToUtf8());
        EXPECT_EQ(probe.SetAttribute(c.attribute, c.value, TRUE), 1);
        // An assertion and not an expectation, because the lines after it dereference the pointer.
        ASSERT_NE(probe.GetImage(), nullptr);
        EXPECT_EQ(probe.GetImage()->GetWidth(), c.width);
        EXPECT_EQ(probe.GetImage()->GetHeight(), c.height);
        // The default count of 4 divides the width as integers: 48 gives 12 and 200 gives 50, but
        // the 2 pixel resources give a frame width of 0, so code using the frame size has to cope
        // with zero.
        EXPECT_EQ(probe.GetImageFrameSize(), CSize(c.width / 4, c.height));
    }
    EXPECT_EQ(probe.SetAttribute(L"image", L"skin:btn_strip", FALSE), 0);
}

TEST_F(CControlBaseFontTest, ResourceNumberFallsBackToBmpThenFails) {
    EXPECT_TRUE(probe.SetImage(L"7102"));  // no PNG of that number, a BMP one
    EXPECT_NE(probe.GetImage(), nullptr);
    // When neither resource type has the number, the picture loaded just before is gone too; a
    // failed load does not fall back to the old image.
    EXPECT_FALSE(probe.SetImage(L"7199"));
    EXPECT_EQ(probe.GetImage(), nullptr);
    EXPECT_EQ(probe.SetAttribute(L"image", L"", TRUE), E_FAIL);
}

TEST_F(CControlBaseFontTest, MissingSkinNameKeepsTheImageAFailedLoadDropsIt) {
    ASSERT_EQ(probe.SetAttribute(L"image", L"skin:btn_strip", TRUE), 1);
    // Keeping the pointer lets the test tell that the very same image object stayed, which a
    // comparison of sizes could not show.
    Gdiplus::Image* kept = probe.GetImage();
    EXPECT_EQ(probe.SetAttribute(L"image", L"skin:no_such_name", TRUE), E_FAIL);
    EXPECT_EQ(probe.SetAttribute(L"skin", L"no_such_name", TRUE), E_FAIL);
    EXPECT_EQ(probe.GetImage(), kept);

    // These values get past the name lookup and fail while loading, which drops the old image. The
    // good strip is loaded again in each round, since otherwise the null left by the previous
    // round would satisfy the check.
    for (LPCWSTR bad : {L"skin:btn_broken", L"skin:btn_gone", L"missing.png"}) {
        SCOPED_TRACE(CString(bad).ToUtf8());
        ASSERT_EQ(probe.SetAttribute(L"image", L"skin:btn_strip", TRUE), 1);
        EXPECT_EQ(probe.SetAttribute(L"image", bad, TRUE), E_FAIL);
        EXPECT_EQ(probe.GetImage(), nullptr);
    }
    CString log = ButtonTestSkin::LogText();
    EXPECT_GE(log.Find(L"broken.png"), 0);
    EXPECT_GE(log.Find(L"no_such_name"), 0);
}

TEST_F(CControlBaseFontTest, ImageCountAppliesToImagesLoadedAfterIt) {
    // The count is used when an image is loaded, and the frame size is fixed then. 48 / 2 gives
    // 24; raising the count to 8 leaves 24 in place until the next load, when 200 / 8 gives 25.
    EXPECT_EQ(probe.SetAttribute(L"img-count", L"2", TRUE), 1);
    probe.SetAttribute(L"image", L"skin:btn_strip", TRUE);
    EXPECT_EQ(probe.GetImageFrameSize(), CSize(24, 12));
    probe.SetAttribute(L"img-count", L"8", TRUE);
    EXPECT_EQ(probe.GetImageFrameSize(), CSize(24, 12));
    probe.SetAttribute(L"skin", L"btn_wide", TRUE);
    EXPECT_EQ(probe.GetImageFrameSize(), CSize(25, 4));
}

TEST_F(CControlBaseFontTest, ImageCountBelowOneIsTakenAsOne) {
    // Zero, a negative number and a word without digits are all accepted with result 1 and end as
    // one frame, so the width is never divided by zero and the whole 48 pixel strip is the frame.
    for (LPCWSTR count : {L"0", L"-3", L"none"}) {
        SCOPED_TRACE(CString(count).ToUtf8());
        EXPECT_EQ(probe.SetAttribute(L"img-count", count, TRUE), 1);
        EXPECT_EQ(probe.GetImageCount(), 1);
        EXPECT_EQ(probe.SetAttribute(L"image", L"skin:btn_strip", TRUE), 1);
        EXPECT_EQ(probe.GetImageFrameSize(), CSize(48, 12));
    }
    // The setter applies the same lower limit as the attribute, so neither way in can store a
    // count below one.
    probe.SetImageCount(-7);
    EXPECT_EQ(probe.GetImageCount(), 1);
}

TEST_F(CControlBaseFontTest, LoadingAnImageAsksForARenderedRepaint) {
    parent.Clear();
    EXPECT_TRUE(probe.SetImageFile(L"strip.bmp"));
    // A new picture makes the rendered content out of date, so the request is counted as stale and
    // not just as a plain copy to the screen.
    EXPECT_EQ(parent.staleUpdates, 1);
    parent.Clear();
    EXPECT_FALSE(probe.SetImageFile(L"missing.bmp"));
    EXPECT_EQ(parent.updates, 0);
}

TEST_F(CControlBaseFontTest, SettersAskForARepaintOnlyOnAChange) {
    parent.Clear();
    // Handing back the current values must cause no request at all; the four calls cover each
    // setter that compares before it stores, apart from the title.
    probe.SetFont(probe.GetFontName(), probe.GetFontSize(), probe.GetFontStyle());
    probe.SetAlign(0, 0);
    probe.SetAlignment(0);
    probe.SetVAlignment(0);
    EXPECT_EQ(parent.updates, 0);

    // An empty face name is resolved to the default font, so only the size and style differ from
    // before, and that is enough for one request.
    probe.SetFont(L"", 14, 2);
    EXPECT_EQ(probe.GetFontName(), OrvSystem::GetDefaultFont(L""));
    EXPECT_EQ(probe.GetFontSize(), 14);
    EXPECT_EQ(probe.GetFontStyle(), 2);
    probe.SetAlign(0x4000, 0x1000);
    probe.SetAlignment(0x8000);
    probe.SetVAlignment(0x2000);
    probe.SetControlTitle(L"new");
    // One request per call: SetFont, SetAlign, SetAlignment, SetVAlignment and SetControlTitle.
    // SetAlign changes both axes but asks once, and the two single-axis setters count because they
    // move away from the values it stored.
    EXPECT_EQ(parent.staleUpdates, 5);
    EXPECT_EQ(probe.GetTitle(), L"new");
}

TEST_F(CControlBaseFontTest, UnknownNamesFallThroughAndBaseNamesStillWork) {
    // Names outside this class's vocabulary end in E_FAIL, and matching is case-sensitive, so
    // "Title" is unknown although "title" works. "name" is not a font or image attribute, yet it
    // still gets through to the class below.
    EXPECT_EQ(probe.SetAttribute(L"crtext", L"FF0000", TRUE), E_FAIL);
    EXPECT_EQ(probe.SetAttribute(L"Title", L"x", TRUE), E_FAIL);
    EXPECT_EQ(probe.SetAttribute(L"name", L"probe", TRUE), 1);
    EXPECT_EQ(probe.GetName(), L"probe");
}

TEST_F(CControlBaseFontTest, FullFormTakesTitleAndFont) {
    class Full : public CControlBaseFont {
    public:
        // The last three arguments are face, size and style. The empty face takes the same route
        // to the default font as in SetFont, and the title is stored as given.
        Full() : CControlBaseFont(nullptr, nullptr, 77, CRect(1, 2, 3, 4), L"T", TRUE, FALSE, TRUE, L"", 16, 1) {}
        void DrawControl(CDC&, CRect) override {}
    } full;
    EXPECT_EQ(full.GetID(), 77u);
    EXPECT_EQ(full.GetTitle(), L"T");
    EXPECT_EQ(full.GetFontName(), OrvSystem::GetDefaultFont(L""));
    EXPECT_EQ(full.GetFontSize(), 16);
    EXPECT_EQ(full.GetFontStyle(), 1);
    EXPECT_EQ(full.GetImageCount(), 4);
}

}  // namespace
