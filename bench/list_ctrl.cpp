// Benchmark: the list control against the system list view (one column), both showing the same
// texts. (1) 100,000 rows appended one at a time from code, then one paint; (2) a full repaint and
// one wheel step (with its repaint) with 100,000 rows, beside the same with 100 rows and beside
// the list view's repaint and wheel step with 100,000 rows; (3) memory per row of both.
// Both sides run in this program; each figure cold (its first run) beside its warm best.
#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSkinFolder.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "bench/ListViewAnchor.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvListCtrl.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <memory>

#include "bench/AllocationCounter.h"

namespace {
// The printed report repeats this size, and every paint, wheel step and list rectangle uses it, so
// both controls draw the same area.
const int kWidth = 400;
const int kHeight = 300;
const int kRows = 100000;
// 100 rows of 20 px are 2000 px against a 300 px view, so the short list also fills its view and
// can scroll. The comparison with 100,000 rows then differs in row count alone, not in the pixels
// painted.
const int kFewRows = 100;
const int kRounds = 5;
const int kOps = 40;
const CRect kRect(0, 0, kWidth, kHeight);
const COLORREF kBack = RGB(236, 240, 244);

// The list gets the dialog's address, so the dialog has to outlive it. In main the dialog is
// declared before the lists, and locals are destroyed in reverse order.
std::unique_ptr<COrvListCtrl> MakeList(CDlgBase& dialog) {
    std::unique_ptr<COrvListCtrl> list(new COrvListCtrl(nullptr, &dialog));
    // The report in main states 20 px as literal text, so a change here needs the same change
    // there.
    list->SetAttribute(L"row-height", L"20", FALSE);
    list->SetAttribute(L"crsep", L"D0D0D0", FALSE);
    list->SetRect(kRect);
    return list;
}

// Appends rows one at a time, then paints once; seconds.
double AppendRows(COrvListCtrl& list, Surface& to, int rows) {
    CDC dc(to.dc, FALSE);
    wchar_t text[64];
    // The clock starts before the loop, so making each row's text counts towards the figure along
    // with the insertion.
    const double t0 = BenchSeconds();
    for (int i = 0; i < rows; ++i) {
        BenchRowText(i, 0, text, 64);
        list.InsertItem(-1, text, -1, Gdiplus::Color(0), -1, CString(), CString(), CString(), CString(),
                        Gdiplus::Color(0));
    }
    // The paint is inside the timed stretch, so any work the control puts off until it is drawn is
    // still paid for in this figure.
    list.Draw(dc, kRect);
    // GDI queues drawing calls per thread; the flush makes them finish before the clock is read.
    GdiFlush();
    return BenchSeconds() - t0;
}

}  // namespace

int main() {
    BenchSkinFolder system(L"list", false);
    {
        // The inner block ends the dialog, the surface, the list view and the lists before the
        // skin folder object declared outside it.
        CDlgBase dialog(102, nullptr);
        Surface target(kWidth, kHeight, kBack);
        ListViewAnchor anchor(kWidth, kHeight, 1);

        // (1) and (3): appending, and what the rows hold.
        Figure listAppend, viewAppend;
        double listBytes = 0, viewBytes = 0, listAllocations = 0;
        // The list is made anew in each round and freed at its end, while the one list view is
        // cleared and filled again.
        for (int r = 0; r < 3; ++r) {
            anchor.Clear();
            const size_t v0 = BenchPrivateBytes();
            viewAppend.Add(anchor.AppendRows(kRows));
            // Memory from the first round: a cleared list view keeps what it had for the next fill.
            if (r == 0) viewBytes = static_cast<double>(BenchPrivateBytes() - v0) / kRows;

            // Taken before the control is made, so its fixed cost is in the figure too, spread
            // over 100,000 rows.
            const size_t m0 = BenchPrivateBytes();
            const long a0 = g_allocations;
            auto list = MakeList(dialog);
            listAppend.Add(AppendRows(*list, target, kRows));
            // Each round overwrites this, so the report shows the last round's value. For example,
            // 250,000 allocations would give 2.5 per row.
            listAllocations = static_cast<double>(g_allocations - a0) / kRows;
            if (r == 0) listBytes = static_cast<double>(BenchPrivateBytes() - m0) / kRows;
        }

        // (2): repaint and wheel step, many rows beside few, and beside the list view.
        auto many = MakeList(dialog);
        // The returned time is dropped: this call only fills the list and paints it once before
        // the repaint rounds.
        AppendRows(*many, target, kRows);
        auto few = MakeList(dialog);
        AppendRows(*few, target, kFewRows);
        // Both lists start half way down, so wheel steps have room in either direction and the
        // long list paints rows from deep inside.
        many->GetVScroll()->SetScrollCurrentPos(many->GetVScroll()->GetScrollMaxRange() / 2);
        few->GetVScroll()->SetScrollCurrentPos(few->GetVScroll()->GetScrollMaxRange() / 2);
        // Brings row 50,000 into view; FALSE asks for the whole row, not just a part of it.
        SendMessageW(anchor.List(), LVM_ENSUREVISIBLE, kRows / 2, FALSE);
        Figure manyRepaint, fewRepaint, viewRepaint, manyWheel, fewWheel, viewWheel;
        long repaintAllocations = 0;
        // Every round measures the short list, the long list and the list view in turn, so a slow
        // spell of the machine tends to touch all three rather than one.
        for (int r = 0; r < kRounds; ++r) {
            fewRepaint.Add(BenchRepaints(*few, target, kRect, kOps, true));
            manyRepaint.Add(BenchRepaints(*many, target, kRect, kOps, true));
            fewWheel.Add(BenchWheelSteps(*few, target, kRect, kRect.CenterPoint(), 0, kOps));
            manyWheel.Add(BenchWheelSteps(*many, target, kRect, kRect.CenterPoint(), 0, kOps));
            double repaint = 0, wheel = 0;
            for (int i = 0; i < kOps; ++i) repaint += anchor.Repaint();
            // The direction alternates, 20 steps each way in a round of 40, so the view stays
            // around the middle.
            for (int i = 0; i < kOps; ++i) wheel += anchor.WheelStep(i % 2 == 0);
            viewRepaint.Add(repaint / kOps);
            viewWheel.Add(wheel / kOps);
            CDC dc(target.dc, FALSE);
            // Counted around bare Draw calls, after the timed runs of the round have already
            // painted the list. The value kept is the total for 40 paints, not an average.
            const long a0 = g_allocations;
            for (int i = 0; i < kOps; ++i) many->Draw(dc, kRect);
            repaintAllocations = g_allocations - a0;
        }

        std::printf(
            "list_ctrl: list %d x %d, rows of 20 px, one text per row; the list view in report view with one "
            "column of the same size\n",
            kWidth, kHeight);
        // Below 1 the list is the faster one: 40 ms against 100 ms gives 0.400 and passes the
        // limit of 0.5.
        const double appendRatio = listAppend.best / viewAppend.best;
        std::printf(
            "append %d rows one at a time, then one paint: list %.1f ms cold, %.1f ms best; list view %.1f ms "
            "cold, %.1f ms best; ratio %.3f (target at most 0.5) %s\n",
            kRows, listAppend.cold * 1e3, listAppend.best * 1e3, viewAppend.cold * 1e3, viewAppend.best * 1e3,
            appendRatio, appendRatio <= 0.5 ? "OK" : "MISSED");
        BenchVerdict("list_ctrl", "append: list / list view", appendRatio, 0.5);
        // These compare the list with itself. A ratio near 1 means the cost does not grow with the
        // row count; 110 us against 100 us is 1.10, just at the limit.
        const double repaintRatio = manyRepaint.best / fewRepaint.best;
        const double wheelRatio = manyWheel.best / fewWheel.best;
        std::printf(
            "repaint: %d rows %.1f us cold, %.1f us best; %d rows %.1f us cold, %.1f us best; ratio %.2f "
            "(target at most 1.1) %s\n",
            kRows, manyRepaint.cold * 1e6, manyRepaint.best * 1e6, kFewRows, fewRepaint.cold * 1e6,
            fewRepaint.best * 1e6, repaintRatio, repaintRatio <= 1.1 ? "OK" : "MISSED");
        BenchVerdict("list_ctrl", "repaint: 100,000 rows / 100 rows", repaintRatio, 1.1);
        std::printf(
            "wheel step: %d rows %.1f us cold, %.1f us best; %d rows %.1f us cold, %.1f us best; ratio %.2f "
            "(target at most 1.1) %s\n",
            kRows, manyWheel.cold * 1e6, manyWheel.best * 1e6, kFewRows, fewWheel.cold * 1e6, fewWheel.best * 1e6,
            wheelRatio, wheelRatio <= 1.1 ? "OK" : "MISSED");
        BenchVerdict("list_ctrl", "wheel step: 100,000 rows / 100 rows", wheelRatio, 1.1);
        // The long list is the one compared here, because the list view holds 100,000 rows as
        // well.
        const double viewRepaintRatio = manyRepaint.best / viewRepaint.best;
        const double viewWheelRatio = manyWheel.best / viewWheel.best;
        std::printf(
            "against the list view with %d rows: repaint %.1f us cold, %.1f us best, ratio %.2f (target at "
            "most 1) %s; wheel step %.1f us cold, %.1f us best, ratio %.2f (target at most 1) %s\n",
            kRows, viewRepaint.cold * 1e6, viewRepaint.best * 1e6, viewRepaintRatio,
            viewRepaintRatio <= 1 ? "OK" : "MISSED", viewWheel.cold * 1e6, viewWheel.best * 1e6, viewWheelRatio,
            viewWheelRatio <= 1 ? "OK" : "MISSED");
        BenchVerdict("list_ctrl", "repaint: list / list view", viewRepaintRatio, 1);
        BenchVerdict("list_ctrl", "wheel step: list / list view", viewWheelRatio, 1);
        std::printf("paint with a valid cache: %ld heap allocations in %d paints\n", repaintAllocations, kOps);
        std::printf(
            "memory per row: list %.0f private bytes (record %u bytes, carved from pooled blocks, %.1f heap "
            "allocations per "
            "row); list "
            "view %.0f private bytes\n",
            listBytes, static_cast<unsigned>(sizeof(ListRowInfo)), listAllocations, viewBytes);
        // Without a measured growth of the list view there is nothing to divide by, so no verdict
        // is given. With 300 bytes for the list view, the list may use up to 100.
        if (viewBytes > 0)
            BenchVerdict("list_ctrl", "memory per row: list / list view", listBytes / viewBytes, 1.0 / 3);
    }
    return 0;
}
