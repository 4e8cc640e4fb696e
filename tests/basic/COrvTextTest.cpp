// Text control: attributes, the bar shown only for text taller than the control, one width for
// measuring and drawing, the shown pixels against a direct GDI+ drawing, marked parts, the wheel,
// and hostile values that stay drawn, logged and safe.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/COrvScroll.h"
#include "controls/basic/COrvText.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

// How much of the shown window the last paint composed.
class COrvTextTestApi {
public:
    static int ComposedRows(const COrvText& t) { return t.m_nComposedRows; }
};

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(200, 220, 240);
const CRect kRect(10, 10, 170, 110);
const CRect kAll(0, 0, 180, 120);

CString LongText(int sentences) {
    CString s;
    for (int i = 0; i < sentences; ++i) s += L"Many words that wrap over lines. ";
    return s;
}

class COrvTextTest : public ::testing::Test {
protected:
    std::unique_ptr<COrvText> Make(const CString& title) {
        std::unique_ptr<COrvText> t(dynamic_cast<COrvText*>(OrvSystem::CreateControlByName(L"text", nullptr, &parent)));
        if (!t) return t;
        t->SetAttribute(L"title", title, TRUE);
        t->SetAttribute(L"fontwidth", L"13", TRUE);
        return t;
    }
    void Paint(COrvText& t) {
        canvas.Fill(kBack);
        t.Draw(canvas.DC(), kAll);
    }
    // The last row of the rectangle that holds a pixel unlike the background, or -1.
    int LastInkRow(const CRect& rc) {
        for (int y = rc.bottom - 1; y >= rc.top; --y)
            if (canvas.CountDiffering(CRect(rc.left, y, rc.right, y + 1), kBack, 8) > 0) return y;
        return -1;
    }

    RecordingParent parent;
    TestCanvas canvas{180, 120, kBack};
};

TEST_F(COrvTextTest, FactoryKindAndAttributes) {
    auto t = Make(L"hello");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetClassName(), L"text");
    EXPECT_EQ(t->GetBaseClassName(), nullptr);
    ASSERT_NE(t->GetScrollBar(), nullptr);
    EXPECT_EQ(t->GetScrollBar()->GetID(), 1u);
    EXPECT_EQ(t->GetScrollBar()->GetRect(), CRect(-8, 0, 0, 0));
    EXPECT_EQ(t->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(254, 0, 0, 0));
    struct Case {
        LPCWSTR name, value;
        int result;
    } cases[] = {{L"crtext", L"FF8000", 1},
                 {L"crmark", L"1,2,3", 1},
                 {L"crhover", L"", E_FAIL},
                 {L"crshadow", L"", E_FAIL},
                 {L"crback", L"", E_FAIL},
                 {L"img-scroll", L"", E_FAIL},
                 {L"img-scroll", L"skin:btn_gone", E_FAIL},
                 {L"mask", L"[OK_TEXT]", 1},
                 {L"bogus", L"1", E_FAIL}};
    for (const Case& c : cases) EXPECT_EQ(t->SetAttribute(c.name, c.value, TRUE), c.result) << c.name;
    EXPECT_EQ(t->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 255, 128, 0));
    EXPECT_EQ(t->GetMarkColor().GetValue(), Gdiplus::Color::MakeARGB(255, 1, 2, 3));
    EXPECT_EQ(t->GetMarkText(), CString(L"Okay"));
    EXPECT_FALSE(t->IsScrollLaidOut());
    EXPECT_EQ(t->SetAttribute(L"img-scroll", L"skin:scroll_v", TRUE), 1);
    EXPECT_TRUE(t->IsScrollLaidOut());
    t->SetAttribute(L"scroll-width", L"12", TRUE);
    t->SetRect(kRect);
    EXPECT_EQ(t->GetScrollBar()->GetRect(), CRect(158, 10, 170, 110));
}

TEST_F(COrvTextTest, ShortTextKeepsTheBarHiddenAndIgnoresTheWheel) {
    auto t = Make(L"short");
    t->SetRect(kRect);
    Paint(*t);
    EXPECT_EQ(t->GetContentHeight(), kRect.Height());
    EXPECT_FALSE(t->GetScrollBar()->GetShow());
    EXPECT_EQ(t->GetScrollOffset(), 0);
    EXPECT_FALSE(t->OnControlScroll(TRUE, 1, kRect.CenterPoint()));
}

// The text used to be measured at the control width less 8 but drawn at the width less the picture
// and the bar's own width, so the range ended before the drawn text did.
TEST_F(COrvTextTest, MeasuredAndDrawnInOneWidth) {
    auto t = Make(LongText(12));
    ASSERT_EQ(t->SetAttribute(L"img-scroll", L"skin:scroll_v", TRUE), 1);
    t->SetAttribute(L"scroll-width", L"40", TRUE);
    ASSERT_EQ(t->SetAttribute(L"image", L"skin:btn_icon", TRUE), 1);
    t->SetAttribute(L"crback", L"C8DCF0", TRUE);
    t->SetRect(kRect);
    Paint(*t);
    const int layoutWidth = kRect.Width() - (kIconSize + 5) - 40;
    EXPECT_EQ(t->GetLayoutWidth(), layoutWidth);
    ASSERT_TRUE(t->GetScrollBar()->GetShow());
    // At the end of the range the last line ends inside the window, a line's gap from its bottom.
    t->GetScrollBar()->SetScrollCurrentPos(t->GetScrollBar()->GetScrollMaxRange());
    t->SetUpdate(FALSE, 0);
    Paint(*t);
    EXPECT_EQ(t->GetScrollOffset(), t->GetContentHeight() - kRect.Height());
    const CRect textArea(kRect.left + kIconSize + 5, kRect.top, kRect.left + kIconSize + 5 + layoutWidth, kRect.bottom);
    const int last = LastInkRow(textArea);
    EXPECT_GT(last, kRect.bottom - 1 - 4);

    // The same text drawn straight at that width ends where the measured height does.
    TestCanvas tall(180, 1000, kBack);
    {
        Gdiplus::Graphics g(tall.DC().GetSafeHdc());
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        auto font = CreatePixelFont(t->GetFontName(), 13.0f, 0);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0, 0, 0));
        const CString title = t->GetTitle();
        g.DrawString(title.GetString(), title.GetLength(), font.get(),
                     Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), 1000.0f), &format, &ink);
    }
    int drawnEnd = 0;
    for (int y = 999; y >= 0 && !drawnEnd; --y)
        if (tall.CountDiffering(CRect(0, y, 180, y + 1), kBack, 8) > 0) drawnEnd = y + 1;
    EXPECT_GE(t->GetContentHeight(), drawnEnd);
    EXPECT_LE(t->GetContentHeight(), drawnEnd + 4);
}

// What the kept glyphs and the composed window show is what drawing the text directly shows.
TEST_F(COrvTextTest, ScrolledWindowShowsWhatADirectDrawShows) {
    const CString title = LongText(10);
    auto t = Make(title);
    t->SetAttribute(L"crtext", L"203040", TRUE);
    t->SetAttribute(L"crshadow", L"160,90,90", TRUE);
    ASSERT_EQ(t->SetAttribute(L"img-scroll", L"skin:scroll_v", TRUE), 1);
    t->SetRect(kRect);
    Paint(*t);
    t->GetScrollBar()->SetScrollCurrentPos(t->GetScrollBar()->GetScrollMaxRange() / 2);
    t->SetUpdate(FALSE, 0);
    Paint(*t);
    const int offset = t->GetScrollOffset();
    ASSERT_GT(offset, 10);

    TestCanvas reference(180, 120, kBack);
    {
        Gdiplus::Graphics g(reference.DC().GetSafeHdc());
        g.SetClip(Gdiplus::Rect(kRect.left, kRect.top, kRect.Width(), kRect.Height()));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        auto font = CreatePixelFont(t->GetFontName(), 13.0f, 0);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        const float w = static_cast<float>(t->GetLayoutWidth());
        Gdiplus::SolidBrush shadow(Gdiplus::Color(255, 160, 90, 90)), ink(Gdiplus::Color(255, 0x20, 0x30, 0x40));
        const float top = static_cast<float>(kRect.top - offset);
        g.DrawString(title.GetString(), title.GetLength(), font.get(),
                     Gdiplus::RectF(kRect.left + 1.0f, top + 1, w, 10000.0f), &format, &shadow);
        g.DrawString(title.GetString(), title.GetLength(), font.get(),
                     Gdiplus::RectF(kRect.left + 0.0f, top, w, 10000.0f), &format, &ink);
    }
    const CRect textArea(kRect.left, kRect.top, kRect.right - 8, kRect.bottom);
    int differing = 0, inked = 0;
    for (int y = textArea.top; y < textArea.bottom; ++y) {
        for (int x = textArea.left; x < textArea.right; ++x) {
            const COLORREF a = canvas.Pixel(x, y), b = reference.Pixel(x, y);
            inked += b != kBack;
            const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                    std::abs(GetBValue(a) - GetBValue(b))});
            differing += d > 3;
        }
    }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differing, 0);
}

// A long title is measured and rendered in runs of lines, each laid out on its own: wherever the
// window is scrolled to, across run edges and at the end, it shows the lines one DrawString of the
// whole title lays out.
TEST_F(COrvTextTest, TextRenderedInRunsShowsTheLinesOfOneWholeDraw) {
    const CString title = LongText(90);
    auto t = Make(title);
    t->SetAttribute(L"crtext", L"203040", TRUE);
    t->SetRect(kRect);
    Paint(*t);
    const int range = t->GetScrollBar()->GetScrollMaxRange();
    ASSERT_GT(range, 1000);
    ASSERT_LT(range, 9000);
    const float w = static_cast<float>(t->GetLayoutWidth());
    for (int eighth : {0, 3, 5, 7, 8}) {
        t->GetScrollBar()->SetScrollCurrentPos(range * eighth / 8);
        t->SetUpdate(FALSE, 0);
        Paint(*t);
        const int offset = t->GetScrollOffset();
        TestCanvas reference(180, 120, kBack);
        {
            Gdiplus::Graphics g(reference.DC().GetSafeHdc());
            g.SetClip(Gdiplus::Rect(kRect.left, kRect.top, kRect.Width(), kRect.Height()));
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            auto font = CreatePixelFont(t->GetFontName(), 13.0f, 0);
            Gdiplus::StringFormat format;
            format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
            Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0x20, 0x30, 0x40));
            g.DrawString(title.GetString(), title.GetLength(), font.get(),
                         Gdiplus::RectF(kRect.left + 0.0f, static_cast<float>(kRect.top - offset), w, 10000.0f),
                         &format, &ink);
        }
        int differing = 0, inked = 0;
        for (int y = kRect.top; y < kRect.bottom; ++y) {
            for (int x = kRect.left; x < kRect.right - 8; ++x) {
                const COLORREF a = canvas.Pixel(x, y), b = reference.Pixel(x, y);
                inked += b != kBack;
                const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                        std::abs(GetBValue(a) - GetBValue(b))});
                differing += d > 3;
            }
        }
        EXPECT_GT(inked, 500) << eighth;
        EXPECT_EQ(differing, 0) << eighth;
    }
}

// The timer ticks render the runs nearest the view ahead, at least one run a tick, until all are kept; a
// hidden control spends no tick on it. What a ticked control then shows anywhere is, pixel for
// pixel, what one rendering its rows as they come into view shows, a see-through colour and its
// shadow included.
TEST_F(COrvTextTest, TicksRenderAheadWhatTheViewWouldRender) {
    const CString title = LongText(90);
    auto ticked = Make(title);
    auto onDemand = Make(title);
    for (COrvText* t : {ticked.get(), onDemand.get()}) {
        t->SetAttribute(L"crtext", L"128,32,48,64", TRUE);
        t->SetAttribute(L"crshadow", L"160,90,90", TRUE);
        t->SetRect(kRect);
        Paint(*t);
    }
    const int runs = ticked->GetRunsToRender();
    ASSERT_GT(runs, 4);

    ticked->SetVisible(FALSE);
    ticked->OnTimer();
    EXPECT_EQ(ticked->GetRunsToRender(), runs);
    ticked->SetVisible(TRUE);
    // A tick renders for a few milliseconds, and never less than a run.
    for (int i = 1; i <= runs && ticked->GetRunsToRender() > 0; ++i) {
        const int left = ticked->GetRunsToRender();
        EXPECT_FALSE(ticked->OnTimer());
        EXPECT_LT(ticked->GetRunsToRender(), left);
    }
    EXPECT_EQ(ticked->GetRunsToRender(), 0);

    const int range = ticked->GetScrollBar()->GetScrollMaxRange();
    TestCanvas shown(180, 120, kBack);
    for (int eighth : {8, 1, 5, 3, 0}) {
        for (COrvText* t : {ticked.get(), onDemand.get()}) {
            t->GetScrollBar()->SetScrollCurrentPos(range * eighth / 8);
            t->SetUpdate(FALSE, 0);
        }
        Paint(*onDemand);
        shown.DC().BitBlt(0, 0, 180, 120, &canvas.DC(), 0, 0, SRCCOPY);
        Paint(*ticked);
        EXPECT_EQ(ticked->GetRunsToRender(), 0) << eighth;
        int differing = 0, inked = 0;
        for (int y = kRect.top; y < kRect.bottom; ++y)
            for (int x = kRect.left; x < kRect.right - 8; ++x) {
                inked += shown.Pixel(x, y) != kBack;
                differing += canvas.Pixel(x, y) != shown.Pixel(x, y);
            }
        EXPECT_GT(inked, 500) << eighth;
        EXPECT_EQ(differing, 0) << eighth;
    }
}

TEST_F(COrvTextTest, WheelStepsTheBarAndHoverKeepsTheGlyphs) {
    auto t = Make(LongText(10));
    t->SetAttribute(L"crhover", L"FF0000", TRUE);
    t->SetRect(kRect);
    Paint(*t);
    ASSERT_TRUE(t->GetScrollBar()->IsVisible());
    parent.Clear();
    EXPECT_TRUE(t->OnControlScroll(TRUE, 1, kRect.CenterPoint()));
    EXPECT_EQ(t->GetScrollBar()->GetScrollCurrentPos(), 10);
    EXPECT_EQ(parent.staleUpdates, 1);
    EXPECT_TRUE(t->OnControlScroll(TRUE, 0, kRect.CenterPoint()));
    EXPECT_TRUE(t->OnControlScroll(TRUE, 0, kRect.CenterPoint()));  // at the top: still taken
    EXPECT_EQ(t->GetScrollBar()->GetScrollCurrentPos(), 0);
    EXPECT_EQ(parent.staleUpdates, 2);

    Paint(*t);
    EXPECT_EQ(canvas.CountDiffering(kRect, RGB(255, 0, 0), 60), kRect.Width() * kRect.Height());
    EXPECT_TRUE(t->OnControlMouseMove(0, kRect.CenterPoint()));
    EXPECT_EQ(t->GetTextState(), COrvText::STATE_HOVER);
    EXPECT_FALSE(t->OnControlMouseMove(0, kRect.CenterPoint() + CPoint(1, 1)));
    Paint(*t);
    EXPECT_GT(canvas.CountDiffering(kRect, RGB(255, 0, 0), 60), 0);
    EXPECT_LT(canvas.CountDiffering(kRect, RGB(255, 0, 0), 60), kRect.Width() * kRect.Height());
}

// A wheel step keeps the rows still in view and composes only those it brings in, and what it
// shows is, pixel for pixel, what composing the whole window at the new place shows, in every look.
TEST_F(COrvTextTest, WheelStepsComposeOnlyTheRowsTheyBringIn) {
    struct Look {
        const char* name;
        std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
        bool hover;
    };
    const Look looks[] = {
        {"plain", {}, false},
        {"see-through ink and shadow", {{L"crtext", L"128,32,48,64"}, {L"crshadow", L"160,90,90"}}, false},
        {"opaque back colour", {{L"crback", L"240,250,200"}}, false},
        {"see-through back colour", {{L"crback", L"100,250,200,100"}, {L"crshadow", L"90,90,160"}}, false},
        {"faded background", {{L"bk-transparent", L"40"}}, false},
        {"hovered", {{L"crhover", L"C02020"}}, true},
    };
    // Down and up, then far enough down that the window's rows wrap round the kept image's edge.
    const UINT steps[] = {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1};
    for (const Look& look : looks) {
        auto wheeled = Make(LongText(30));
        auto whole = Make(LongText(30));
        for (COrvText* t : {wheeled.get(), whole.get()}) {
            for (const auto& a : look.attributes) t->SetAttribute(a.first, a.second, TRUE);
            t->SetRect(kRect);
            Paint(*t);
            if (look.hover) t->OnControlMouseMove(0, kRect.CenterPoint());
            Paint(*t);
        }
        ASSERT_TRUE(wheeled->GetScrollBar()->IsVisible()) << look.name;
        TestCanvas expected(180, 120, kBack);
        for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
            const int before = wheeled->GetScrollOffset();
            ASSERT_TRUE(wheeled->OnControlScroll(TRUE, steps[i], kRect.CenterPoint()));
            Paint(*wheeled);
            const int moved = std::abs(wheeled->GetScrollOffset() - before);
            EXPECT_EQ(COrvTextTestApi::ComposedRows(*wheeled), moved) << look.name << " step " << i;

            whole->GetScrollBar()->SetScrollCurrentPos(wheeled->GetScrollBar()->GetScrollCurrentPos());
            whole->SetUpdate(FALSE, 0);
            expected.Fill(kBack);
            whole->Draw(expected.DC(), kAll);
            EXPECT_EQ(COrvTextTestApi::ComposedRows(*whole), kRect.Height()) << look.name;
            int differing = 0, inked = 0;
            for (int y = kRect.top; y < kRect.bottom; ++y)
                for (int x = kRect.left; x < kRect.right; ++x) {
                    inked += expected.Pixel(x, y) != canvas.Pixel(kRect.left, kRect.bottom - 1);
                    differing += expected.Pixel(x, y) != canvas.Pixel(x, y);
                }
            EXPECT_GT(inked, 300) << look.name << " step " << i;
            EXPECT_EQ(differing, 0) << look.name << " step " << i;
        }
    }
}

// Rows are only kept over a background alike on every row that nothing has marked changed: over
// one that varies from row to row, or after the window marked the control stale (what lies beneath
// may have changed), a wheel step composes the whole window on what is beneath now.
TEST_F(COrvTextTest, WheelStepOverAChangedOrVaryingBackgroundComposesWhole) {
    auto t = Make(LongText(30));
    t->SetAttribute(L"crtext", L"203040", TRUE);
    t->SetRect(kRect);
    Paint(*t);
    ASSERT_TRUE(t->OnControlScroll(TRUE, 1, kRect.CenterPoint()));
    Paint(*t);
    ASSERT_LT(COrvTextTestApi::ComposedRows(*t), kRect.Height());

    // The window marks it stale, and beneath it is now another colour.
    const COLORREF other = RGB(30, 120, 60);
    t->SetUpdate(FALSE, 0);
    ASSERT_TRUE(t->OnControlScroll(TRUE, 1, kRect.CenterPoint()));
    canvas.Fill(other);
    t->Draw(canvas.DC(), kAll);
    EXPECT_EQ(COrvTextTestApi::ComposedRows(*t), kRect.Height());
    const int area = kRect.Width() * kRect.Height();
    EXPECT_LT(canvas.CountDiffering(kRect, other, 0), area / 2);

    // Beneath it a band of colour per row: no step keeps rows.
    auto band = [](int y) { return RGB(100 + y, 200 - y, 150); };
    auto fillBands = [&] {
        for (int y = 0; y < 120; ++y) canvas.DC().FillSolidRect(0, y, 180, 1, band(y));
    };
    t->SetUpdate(FALSE, 0);
    fillBands();
    t->Draw(canvas.DC(), kAll);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t->OnControlScroll(TRUE, 1, kRect.CenterPoint()));
        fillBands();
        t->Draw(canvas.DC(), kAll);
        EXPECT_EQ(COrvTextTestApi::ComposedRows(*t), kRect.Height()) << i;
        int onBand = 0;
        for (int y = kRect.top; y < kRect.bottom; ++y)
            for (int x = kRect.left; x < kRect.right; ++x) onBand += canvas.Pixel(x, y) == band(y);
        EXPECT_GT(onBand, area / 2) << i;
    }
}

TEST_F(COrvTextTest, MarkFoundOnlyFromItsStart) {
    struct Case {
        int start;
        bool marked;
    } cases[] = {{0, true}, {4, true}, {5, false}, {-3, false}, {999, false}};
    for (const Case& c : cases) {
        auto t = Make(L"abc MARK def");
        t->SetRect(kRect);
        t->SetMarkText(L"MARK", Gdiplus::Color(255, 255, 0, 0), c.start);
        Paint(*t);
        int red = 0;
        for (int y = kRect.top; y < kRect.bottom; ++y)
            for (int x = kRect.left; x < kRect.right; ++x) {
                const COLORREF p = canvas.Pixel(x, y);
                red += GetRValue(p) > 180 && GetGValue(p) < 120 && GetBValue(p) < 120;
            }
        EXPECT_EQ(red > 0, c.marked) << c.start;
    }
}

TEST_F(COrvTextTest, BackgroundFadesTowardWhiteByItsPercent) {
    struct Case {
        LPCWSTR percent;
        COLORREF shown;
    } cases[] = {{L"0", kBack}, {L"100", RGB(255, 255, 255)}, {L"500", RGB(255, 255, 255)}, {L"-20", kBack}};
    for (const Case& c : cases) {
        auto t = Make(L"");
        t->SetAttribute(L"bk-transparent", c.percent, TRUE);
        t->SetRect(kRect);
        Paint(*t);
        EXPECT_EQ(canvas.Pixel(kRect.left + 5, kRect.top + 5), c.shown) << c.percent;
        EXPECT_EQ(canvas.Pixel(2, 2), kBack);
    }
    EXPECT_NE(LogText().Find(L"bk-transparent 500 taken as 100"), -1);
}

TEST_F(COrvTextTest, HostileSizesAndFontsDrawSafely) {
    struct Case {
        CRect rc;
        LPCWSTR fontwidth, scrollWidth;
    } cases[] = {{CRect(10, 10, 10, 60), L"13", L"8"},    {CRect(10, 10, 5, 0), L"13", L"8"},
                 {CRect(10, 10, 170, 110), L"0", L"8"},   {CRect(10, 10, 170, 110), L"-4", L"8"},
                 {CRect(10, 10, 14, 110), L"13", L"400"}, {CRect(10, 10, 170, 110), L"13", L"-5"},
                 {CRect(10, 10, 170, 11), L"40", L"8"}};
    for (const Case& c : cases) {
        auto t = Make(LongText(4));
        t->SetAttribute(L"img-scroll", L"skin:scroll_v", TRUE);
        t->SetAttribute(L"fontwidth", c.fontwidth, TRUE);
        t->SetAttribute(L"scroll-width", c.scrollWidth, TRUE);
        t->SetRect(c.rc);
        Paint(*t);
        t->OnControlScroll(TRUE, 1, c.rc.TopLeft());
        Paint(*t);
        EXPECT_GE(t->GetScrollWidth(), 0);
        EXPECT_GE(t->GetLayoutWidth(), 1);
        EXPECT_EQ(canvas.Pixel(175, 115), kBack);
    }
    EXPECT_NE(LogText().Find(L"scroll-width -5 taken as 0"), -1);
    EXPECT_NE(LogText().Find(L"no font of size 0"), -1);
}

}  // namespace
