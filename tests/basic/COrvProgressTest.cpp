// Progress bars: value and running rules, hostile maxima, the fill drawn from a strip (pixels read
// back), and a running bar stepping on a real dialog's animation tick and wrapping.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/MessagePump.h"
#include "controls/basic/COrvProgress.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <memory>
#include <set>

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(30, 30, 30);
// At 100 pixels wide and the starting maximum of 100, one unit of progress is one pixel, so values
// double as x coordinates in the pixel checks.
const CRect kRect(0, 0, 100, 10);

class COrvProgressTest : public ::testing::Test {
protected:
    // Goes through the factory, so the element name is tested as well. The result is null if the
    // factory makes no progress bar. Clearing the parent last drops updates caused by SetRect, so
    // tests count from zero.
    std::unique_ptr<COrvProgress> Make() {
        std::unique_ptr<COrvProgress> p(
            dynamic_cast<COrvProgress*>(OrvSystem::CreateControlByName(L"progress", nullptr, &parent)));
        if (p) p->SetRect(kRect);
        parent.Clear();
        return p;
    }
    void Paint(COrvProgress& p) {
        canvas.Fill(kBack);
        // The area is larger than the bar, so it does not cut the bar's own drawing.
        p.Draw(canvas.DC(), CRect(0, 0, 120, 20));
    }
    RecordingParent parent;
    TestCanvas canvas{120, 20, kBack};
};

TEST_F(COrvProgressTest, SetProgressCutsToTheMaximumAndIgnoresNegativeValues) {
    auto p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), L"progress");
    // SetProgress returns the value now stored, not the one asked for: 150 is cut to 100.
    EXPECT_EQ(p->SetProgress(150), 100);
    EXPECT_EQ(parent.staleUpdates, 1);
    EXPECT_EQ(p->SetProgress(-5), 100);
    EXPECT_EQ(p->SetProgress(100), 100);
    // The negative value and the repeated 100 changed nothing, so the first call's update is still
    // the only one.
    EXPECT_EQ(parent.staleUpdates, 1);
    // A disabled bar refuses new values, so the call below answers with the old 100.
    p->SetControlDisable(TRUE);
    EXPECT_EQ(p->SetProgress(10), 100);
}

TEST_F(COrvProgressTest, ValueAttributeIsClampedWhenStoredWhateverTheAttributeOrder) {
    // The first row is the hard one: 150 arrives while the maximum is still 100, yet it must read
    // 150 once the maximum becomes 200. Cutting it for good on arrival would leave 100. In the
    // fourth row the later maximum of 50 has to pull the 150 down.
    struct Case {
        LPCWSTR first[2], second[2];
        int value;
    } const cases[] = {
        {{L"value", L"150"}, {L"max-value", L"200"}, 150}, {{L"max-value", L"200"}, {L"value", L"150"}, 150},
        {{L"max-value", L"50"}, {L"value", L"150"}, 50},   {{L"value", L"150"}, {L"max-value", L"50"}, 50},
        {{L"value", L"-7"}, {L"max-value", L"50"}, 0},
    };
    for (const Case& c : cases) {
        auto p = Make();
        EXPECT_EQ(p->SetAttribute(c.first[0], c.first[1], TRUE), 1);
        EXPECT_EQ(p->SetAttribute(c.second[0], c.second[1], TRUE), 1);
        EXPECT_EQ(p->GetProgress(), c.value) << c.first[0] << " then " << c.second[0];
        EXPECT_LE(p->GetProgress(), p->GetMaxProgress());
    }
}

TEST_F(COrvProgressTest, OnlyRunTrueStartsTheAnimation) {
    auto p = Make();
    // The value is accepted, hence the 1, but it does not mean true and the bar stays still.
    EXPECT_EQ(p->SetAttribute(L"run", L"1", TRUE), 1);
    EXPECT_FALSE(p->IsRunning());
    EXPECT_EQ(p->SetAttribute(L"run", L"", TRUE), E_FAIL);
    // Passing FALSE as the last argument changes the success code from 1 to 0, not the effect: the
    // bar starts all the same.
    EXPECT_EQ(p->SetAttribute(L"run", L"true", FALSE), 0);
    EXPECT_TRUE(p->IsRunning());
    EXPECT_EQ(p->SetAttribute(L"show-text", L"", TRUE), E_FAIL);
    EXPECT_EQ(p->SetAttribute(L"img-fore", L"skin:btn_gone", TRUE), E_FAIL);
    EXPECT_EQ(p->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

TEST_F(COrvProgressTest, TicksStepOncePerTimerCountAndWrapAtTheMaximum) {
    auto p = Make();
    p->SetAttribute(L"max-value", L"100", TRUE);
    // The second argument is the value to start from, two steps short of the maximum of 100.
    p->SetRun(TRUE, 98);
    int steps = 0;
    for (int tick = 0; tick < 9; ++tick)
        if (p->OnTimer()) ++steps;
    // Nine ticks make three steps, so with the starting timer count OnTimer returns true on one
    // call in three.
    EXPECT_EQ(steps, 3);
    // 98, 99, then 0 and 1.
    EXPECT_EQ(p->GetProgress(), 1);
    // Stopping keeps the value reached. Later ticks must report no step, or the bar would be
    // redrawn for nothing.
    p->SetRun(FALSE);
    for (int tick = 0; tick < 9; ++tick) EXPECT_FALSE(p->OnTimer());
    EXPECT_EQ(p->GetProgress(), 1);
}

TEST_F(COrvProgressTest, StripFillIsDrawnUpToTheValue) {
    auto p = Make();
    ASSERT_EQ(p->SetAttribute(L"image", L"skin:btn_strip", TRUE), 1);
    p->SetProgress(30);
    Paint(*p);
    // Cell 0 (normal colour) is the back, cell 1 (hover colour) fills 30 of 100 pixels.
    EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 30, 10), kHover, 0), 0);
    EXPECT_EQ(canvas.CountDiffering(CRect(30, 0, 100, 10), kNormal, 0), 0);
    // Painting a second value shows that the boundary follows the progress and was not fixed by
    // the first drawing.
    p->SetProgress(75);
    Paint(*p);
    EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 75, 10), kHover, 0), 0);
    EXPECT_EQ(canvas.CountDiffering(CRect(75, 0, 100, 10), kNormal, 0), 0);
}

TEST_F(COrvProgressTest, RegressionMaximumOfZeroDrawsAnEmptyBarAndTicksSafely) {
    // Zero and a negative maximum must end up the same, stored as 0.
    for (LPCWSTR maximum : {L"0", L"-20"}) {
        SCOPED_TRACE(maximum);
        auto p = Make();
        p->SetAttribute(L"image", L"skin:btn_strip", TRUE);
        // The 5 is set before the maximum, so it also has to fall to 0 when the maximum arrives.
        p->SetAttribute(L"value", L"5", TRUE);
        p->SetAttribute(L"max-value", maximum, TRUE);
        p->SetAttribute(L"show-text", L"1", TRUE);
        // Now both the maximum and the ticks per step are zero, and the five OnTimer calls below
        // must neither fail nor move the value.
        p->SetAttribute(L"timer-count", L"0", TRUE);
        EXPECT_EQ(p->GetMaxProgress(), 0);
        EXPECT_EQ(p->GetProgress(), 0);
        EXPECT_EQ(p->SetProgress(3), 0);
        p->SetRun(TRUE);
        for (int tick = 0; tick < 5; ++tick) p->OnTimer();
        EXPECT_EQ(p->GetProgress(), 0);
        Paint(*p);
        // The text sits in the middle; the ends show the back cell only.
        EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 30, 10), kNormal, 0), 0);
        EXPECT_EQ(canvas.CountDiffering(CRect(70, 0, 100, 10), kNormal, 0), 0);
    }
    EXPECT_NE(LogText().Find(L"maximum 0"), -1);
}

TEST_F(COrvProgressTest, FillLengthHoldsForHugeSizesAndValues) {
    // 100000 * 2000000000 is 2 * 10^14, far beyond a 32-bit int, so the product needs a wider type
    // to give the full length.
    EXPECT_EQ(COrvProgress::FillLength(100000, 2000000000, 2000000000), 100000);
    EXPECT_EQ(COrvProgress::FillLength(100000, 1000000000, 2000000000), 50000);
    // A maximum of zero gives an empty fill in place of a division, and a negative value does not
    // give a negative length.
    EXPECT_EQ(COrvProgress::FillLength(100, 5, 0), 0);
    EXPECT_EQ(COrvProgress::FillLength(100, -5, 10), 0);
}

TEST(COrvProgressInDialogTest, RunningBarAdvancesOnTheDialogTickAndWraps) {
    auto* dialog = new CDlgBase(102, nullptr);
    // The XML has to be set before Create, which builds the bar from it. The bar is already
    // running when it is fetched by its id 31.
    dialog->SetXmlContent(
        L"<dlg width='120' height='40'><body>"
        L"<progress name='busy' id='31' pos='10,10,110,20' image='skin:btn_strip' max-value='4' "
        L"timer-count='1' run='true'/>"
        L"</body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    HWND hwnd = dialog->GetSafeHwnd();
    auto* bar = dynamic_cast<COrvProgress*>(dialog->GetControl(31u));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsRunning());

    // Reads the window's own pixels at y 15, the middle of a bar that spans 10 to 20, and gives
    // back the device context on each call.
    auto shown = [hwnd](int x) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, 15);
        ReleaseDC(hwnd, dc);
        return c;
    };
    // Every value of 0..3 comes round on the tick; the screen follows (fill 25 pixels per step).
    std::set<int> seen;
    bool wrapped = false;
    int last = bar->GetProgress();
    // The animation depends on messages, so the values change while the pump runs. A value missed
    // between two polls can still be seen on a later round.
    EXPECT_TRUE(testpump::PumpUntil(
        [&] {
            const int v = bar->GetProgress();
            // Progress only falls when it passes the maximum, so a value below the last one polled
            // marks the wrap.
            if (v < last) wrapped = true;
            last = v;
            seen.insert(v);
            // Both conditions are needed: 0, 1, 2 and 3 can all be seen before the first wrap.
            return wrapped && seen.size() == 4;
        },
        5000));
    // The maximum 4 must never appear, because the bar returns to 0 instead of showing it.
    EXPECT_EQ(seen, std::set<int>({0, 1, 2, 3}));
    bar->SetRun(FALSE, 2);
    // Value 2 of 4 fills 50 of 100 pixels, from x 10 to x 60, so x 50 is filled and x 70 is not.
    // Pumping lets the repaint arrive before the pixels are judged.
    EXPECT_TRUE(testpump::PumpUntil([&] { return shown(10 + 40) == kHover && shown(10 + 60) == kNormal; }));
    // Leaves time for further ticks, which must not move a stopped bar.
    testpump::Pump(150);
    EXPECT_EQ(bar->GetProgress(), 2);

    // The bar and window handle belong to the dialog and must not be used after this. The last
    // pump handles messages still waiting.
    delete dialog;
    testpump::Pump(20);
}

}  // namespace
