// Benchmark: one wheel step (scroll, then repaint) of a scrolling panel whose content holds 2,000
// child controls, about 40 of them in view, against the same step of a panel that holds only the 44
// that come into view (its content as tall, so the step moves it alike). Steps alternate down and
// up, so both panels keep the same children in view. Also printed: the step in units of one BitBlt of the panel's area.
// Both sides run in this program, alternated round by round; each figure cold (its first run)
// beside its warm best.
#include "bench/BenchRounds.h"
#include "bench/BenchSkinFolder.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/COrvPanel.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <memory>

#include "bench/AllocationCounter.h"

namespace {
const int kWidth = 400;
const int kHeight = 300;
const int kColumns = 4;
const int kRowHeight = 30;
const int kBigChildren = 2000;
const int kViewChildren = 44;  // the rows a step down and back up keep in view
const int kRounds = 7;
const int kOps = 100;
const CRect kRect(10, 10, 10 + kWidth, 10 + kHeight);
const COLORREF kBack = RGB(236, 240, 244);
const CRect kAll(0, 0, kRect.right + 10, kRect.bottom + 10);

// Buttons and texts in rows of four; the content is as tall as kBigChildren of them whatever count
// is asked for (a one-pixel mark at the bottom holds the extent).
CString PanelXml(int children) {
    CString xml;
    xml.Format(L"<div pos='%d,%d,%d,%d' scroll-width='12'>", kRect.left, kRect.top, kRect.right, kRect.bottom);
    const int cellWidth = (kWidth - 12) / kColumns;
    for (int i = 0; i < children; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        CString child;
        if (i % 2 == 0)
            child.Format(L"<button name='b%d' pos='%d,%d' width='%d' height='%d' title='Button %d'/>", i,
                         column * cellWidth + 2, row * kRowHeight + 2, cellWidth - 4, kRowHeight - 4, i);
        else
            child.Format(L"<text name='t%d' pos='%d,%d,%d,%d' title='Text %d' crtext='202020'/>", i,
                         column * cellWidth + 2, row * kRowHeight + 2, (column + 1) * cellWidth - 2,
                         (row + 1) * kRowHeight - 2, i);
        xml += child;
    }
    CString mark;
    mark.Format(L"<rect name='extent' pos='0,%d,1,%d' color='ECF0F4'/>", (kBigChildren / kColumns) * kRowHeight - 1,
                (kBigChildren / kColumns) * kRowHeight);
    xml += mark;
    xml += L"</div>";
    return xml;
}

std::unique_ptr<COrvPanel> MakePanel(CDlgBase& dialog, int children) {
    CXmlDocument doc;
    doc.LoadText(PanelXml(children));
    std::unique_ptr<COrvPanel> panel(new COrvPanel(nullptr, &dialog));
    panel->Load(doc.GetChild(L"div"), TRUE);
    return panel;
}

}  // namespace

int main() {
    BenchSkinFolder system(L"panel", true);
    {
        // The panels' owner: a dialog object without a window, as before the window is made.
        CDlgBase dialog(102, nullptr);
        Surface target(kRect.right + 10, kRect.bottom + 10, kBack);
        Surface source(kWidth, kHeight, kBack);
        auto big = MakePanel(dialog, kBigChildren);
        auto small = MakePanel(dialog, kViewChildren);
        {
            CDC dc(target.dc, FALSE);
            big->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
            small->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
        }

        Figure bigStep, smallStep, blit;
        long bigAllocations = 0, smallAllocations = 0;
        for (int r = 0; r < kRounds; ++r) {
            blit.Add(BenchBlits(source, target, kRect, kOps * 4));
            const long a0 = g_allocations;
            smallStep.Add(BenchWheelSteps(*small, target, kAll, kRect.CenterPoint(), 1, kOps));
            smallAllocations = g_allocations - a0;
            const long a1 = g_allocations;
            bigStep.Add(BenchWheelSteps(*big, target, kAll, kRect.CenterPoint(), 1, kOps));
            bigAllocations = g_allocations - a1;
        }

        std::printf(
            "panel_scroll: panel %d x %d, rows of %d px, %d columns; content %d px high; %d rounds, %d wheel steps "
            "per round (down and up in turn), each followed by the panel's repaint\n",
            kWidth, kHeight, kRowHeight, kColumns, big->GetVirtualHeight(), kRounds, kOps);
        std::printf("unit: one BitBlt of the panel's area, memory DC to paint buffer: cold %.2f us, best %.2f us\n",
                    blit.cold * 1e6, blit.best * 1e6);
        std::printf("wheel step, %d children (buttons and texts): cold %.2f us, best %.2f us (%.1f BitBlts)\n",
                    kBigChildren, bigStep.cold * 1e6, bigStep.best * 1e6, bigStep.best / blit.best);
        std::printf("wheel step, %d children (those in view): cold %.2f us, best %.2f us (%.1f BitBlts)\n",
                    kViewChildren, smallStep.cold * 1e6, smallStep.best * 1e6, smallStep.best / blit.best);
        const double ratio = bigStep.best / smallStep.best;
        std::printf("ratio %d children / %d children: %.2f (target at most 1.2) %s; cold ratio %.2f\n", kBigChildren,
                    kViewChildren, ratio, ratio <= 1.2 ? "OK" : "MISSED", bigStep.cold / smallStep.cold);
        BenchVerdict("panel_scroll", "wheel step: 2,000 children / 44 children", ratio, 1.2);
        std::printf("heap allocations in the last round: %ld (%d children), %ld (%d children)\n", bigAllocations,
                    kBigChildren, smallAllocations, kViewChildren);
    }
    return 0;
}
