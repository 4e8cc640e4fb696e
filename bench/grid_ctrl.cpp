// Benchmark: the grid control at 100,000 rows against the system list view and std::sort.
// (1) Appending 100,000 rows of two text columns one at a time from code, then one paint, as a ratio
//     to the list view appending the same rows with redrawing off and redrawing once; its floor the
//     rows' texts alone made as the cells' strings.
// (2) Sorting the 100,000 rows by a text column, as a ratio to std::sort of the same strings
//     (std::wstring, compared by code unit as the grid compares).
// (3) A repaint and one wheel step with 100,000 rows, as ratios to the same with 100 rows and to the
//     list view's repaint with 100,000 rows.
// (4) Memory per row beside the list view's.
// Every figure is printed cold (its first run) beside its warm best.
#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSkinFolder.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "bench/ListViewAnchor.h"
#include "controls/items/COrvGridCtrl.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {
const int kWidth = 400;
const int kHeight = 300;
const int kRows = 100000;
const int kFewRows = 100;
const int kRounds = 3;
const int kSteps = 50;
const CRect kRect(0, 0, kWidth, kHeight);
// The grid's background transparency, set in its skin as its default is, so the floor blends the same.
const int kBkTransparent = 30;

std::unique_ptr<COrvGridCtrl> MakeGrid(CDlgBase& dialog) {
    CXmlDocument doc;
    const std::wstring xml =
        L"<gridctrl pos='0,0,400,300' row-height='20' header-height='20' crsep='40,0,0,0' "
        L"bk-transparent='" +
        std::to_wstring(kBkTransparent) +
        L"'><column title='Column 0' width='120'/><column title='Column 1' width='120'/>"
        L"</gridctrl>";
    doc.LoadText(xml.c_str());
    std::unique_ptr<COrvGridCtrl> grid(new COrvGridCtrl(nullptr, &dialog));
    grid->Load(doc.GetChild(L"gridctrl"), TRUE);
    return grid;
}

// One row at a time from code, as a program fills a grid, then the one paint that shows them; seconds.
double AppendRows(COrvGridCtrl& grid, int rows, Surface& target) {
    CDC dc(target.dc, FALSE);
    wchar_t text[64];
    const double t0 = BenchSeconds();
    for (int i = 0; i < rows; ++i) {
        BenchRowText(i, 0, text, 64);
        // No id: the grid keeps the same two texts a row as the list view.
        const int row = grid.InsertRow(-1, CString());
        grid.SetSubItem(row, 0, text);
        BenchRowText(i, 1, text, 64);
        grid.SetSubItem(row, 1, text);
    }
    grid.Draw(dc, kRect);
    GdiFlush();
    return BenchSeconds() - t0;
}

// What any grid keeping the rows' texts as its cells do pays for appending: the two texts a row made
// as CStrings, the cells' text type, one after the other into storage made for them, with the row
// records, the grid's bookkeeping and the paint left out; seconds. Mostly first touches of fresh
// memory, which under Wine cost more than the copying.
double TextsFloor(int rows) {
    wchar_t text[64];
    const double t0 = BenchSeconds();
    std::vector<CString> texts;
    texts.reserve(static_cast<size_t>(rows) * 2);
    for (int i = 0; i < rows; ++i) {
        BenchRowText(i, 0, text, 64);
        texts.push_back(CString(text));
        BenchRowText(i, 1, text, 64);
        texts.push_back(CString(text));
    }
    return BenchSeconds() - t0;
}

// The floor Wine's GDI+ text sets with the background the skin asks for: one render's background
// blend and DrawString calls alone. The background is the window beneath seen through white at the
// grid's transparency, one AlphaBlend of the view onto a white surface of the cache's size, as any
// control showing that look must blend; the calls are the ones the grid makes: the two header titles
// (title font, header format and colour) and the cells of the rows in view (the texts it shows there,
// in its font, text colour, format and hint, in the cells' text rectangles). Separators, cell layout
// and the copy to the window are left out; seconds per render.
double TextFloor(COrvGridCtrl& grid, Surface& cache, Surface& beneath) {
    std::unique_ptr<Gdiplus::Font> font =
        CreatePixelFont(grid.GetFontName(), static_cast<Gdiplus::REAL>(grid.GetFontSize()), grid.GetFontStyle());
    // The grid's title font: the skin sets none, so the default face at 12 pixels.
    std::unique_ptr<Gdiplus::Font> titleFont = CreatePixelFont(OrvSystem::GetDefaultFont(CString()), 12, 0);
    if (!font || !titleFont) return 0;
    const int first = grid.GetFirstVisibleRow(), rows = grid.GetLastVisibleRow() - first + 1;
    std::vector<CString> texts;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c) texts.push_back(grid.GetItemText(first + r, c));
    // The share of the window beneath that shows through: the grid's own rule for a transparency.
    const BYTE alpha = static_cast<BYTE>(static_cast<int>((100 - kBkTransparent) * 255.0 / 100.0));
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    const double t0 = BenchSeconds();
    for (int i = 0; i < kSteps; ++i) {
        BitBlt(cache.dc, 0, 0, kWidth, kHeight, nullptr, 0, 0, WHITENESS);
        AlphaBlend(cache.dc, 0, 0, kWidth, kHeight, beneath.dc, 0, 0, kWidth, kHeight, blend);
        Gdiplus::Graphics graphics(cache.dc);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        format.SetFormatFlags(0x1800);
        Gdiplus::StringFormat headerFormat;
        headerFormat.SetAlignment(Gdiplus::StringAlignmentCenter);
        headerFormat.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        headerFormat.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush headerBrush(Gdiplus::Color(255, 32, 32, 32));
        for (int c = 0; c < 2; ++c) {
            const CString title = grid.GetColumnInfo(c)->title;
            graphics.DrawString(title.GetString(), title.GetLength(), titleFont.get(),
                                Gdiplus::RectF(static_cast<Gdiplus::REAL>(120 * c), 0, 120, 19), &headerFormat,
                                &headerBrush);
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c) {
                const CString& text = texts[static_cast<size_t>(2 * r + c)];
                Gdiplus::SolidBrush brush(Gdiplus::Color(225, 64, 64, 64));
                graphics.DrawString(text.GetString(), text.GetLength(), font.get(),
                                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(120 * c),
                                                   static_cast<Gdiplus::REAL>(21 + 20 * r), 120, 18),
                                    &format, &brush);
            }
        }
    }
    GdiFlush();
    return (BenchSeconds() - t0) / kSteps;
}

double ListWheelSteps(ListViewAnchor& list) {
    double total = 0;
    for (int i = 0; i < kSteps; ++i) total += list.WheelStep(i % 2 == 0);
    return total / kSteps;
}

double ListRepaint(ListViewAnchor& list) {
    double total = 0;
    for (int i = 0; i < kSteps; ++i) total += list.Repaint();
    return total / kSteps;
}
}  // namespace

int main() {
    BenchSkinFolder system(L"grid", true);
    {
        CDlgBase dialog(102, nullptr);
        Surface target(kWidth, kHeight, RGB(236, 240, 244));
        ListViewAnchor list(kWidth, kHeight, 2);

        // (1) and (4): appending, and what the rows hold.
        Figure gridAppend, listAppend, textsAppend;
        size_t gridBytes = 0, listBytes = 0;
        std::unique_ptr<COrvGridCtrl> grid;
        for (int r = 0; r < kRounds; ++r) {
            list.Clear();
            const size_t l0 = BenchPrivateBytes();
            listAppend.Add(list.AppendRows(kRows));
            // The first round's: later ones reuse what the previous round freed.
            if (r == 0) listBytes = BenchPrivateBytes() - l0;
            grid.reset();
            const size_t g0 = BenchPrivateBytes();
            grid = MakeGrid(dialog);
            gridAppend.Add(AppendRows(*grid, kRows, target));
            if (r == 0) gridBytes = BenchPrivateBytes() - g0;
            textsAppend.Add(TextsFloor(kRows));
        }

        // (2): sorting by the second column, the rows put back in their first order between rounds.
        std::vector<std::wstring> strings;
        for (int i = 0; i < kRows; ++i) strings.push_back(grid->GetItemText(i, 1).GetString());
        Figure gridSort, stdSort;
        for (int r = 0; r < kRounds; ++r) {
            grid->SortItemsByText(0, TRUE);
            double t0 = BenchSeconds();
            grid->SortItemsByText(1, TRUE);
            gridSort.Add(BenchSeconds() - t0);
            std::vector<std::wstring> copy = strings;
            t0 = BenchSeconds();
            std::sort(copy.begin(), copy.end(),
                      [](const std::wstring& a, const std::wstring& b) { return wcscmp(a.c_str(), b.c_str()) < 0; });
            stdSort.Add(BenchSeconds() - t0);
        }

        // (3): repaint and wheel step, many rows against few and against the list view.
        auto few = MakeGrid(dialog);
        AppendRows(*few, kFewRows, target);
        Figure bigRepaint, fewRepaint, listRepaint, bigWheel, fewWheel, listWheel, textFloor;
        Surface cache(kWidth, kHeight, RGB(255, 255, 255));
        for (int r = 0; r < kRounds * 2; ++r) {
            bigRepaint.Add(BenchRepaints(*grid, target, kRect, kSteps, true));
            fewRepaint.Add(BenchRepaints(*few, target, kRect, kSteps, true));
            listRepaint.Add(ListRepaint(list));
            bigWheel.Add(BenchWheelSteps(*grid, target, kRect, kRect.CenterPoint(), 1, kSteps));
            fewWheel.Add(BenchWheelSteps(*few, target, kRect, kRect.CenterPoint(), 1, kSteps));
            listWheel.Add(ListWheelSteps(list));
            textFloor.Add(TextFloor(*grid, cache, target));
        }

        std::printf("grid_ctrl: grid %d x %d, rows 20 px, two text columns; %d rows; figures cold / warm best\n",
                    kWidth, kHeight, kRows);
        const double append = gridAppend.best / listAppend.best;
        std::printf(
            "append %d rows: grid %.1f / %.1f ms, list view %.1f / %.1f ms; ratio %.3f (target at most 0.5) %s\n",
            kRows, gridAppend.cold * 1e3, gridAppend.best * 1e3, listAppend.cold * 1e3, listAppend.best * 1e3, append,
            append <= 0.5 ? "OK" : "MISSED");
        BenchVerdict("grid_ctrl", "append: grid / list view", append, 0.5, textsAppend.best / listAppend.best);
        std::printf(
            "floor: the rows' texts made as CStrings alone %.1f / %.1f ms, ratio to the list view's append %.3f\n",
            textsAppend.cold * 1e3, textsAppend.best * 1e3, textsAppend.best / listAppend.best);
        const double sort = gridSort.best / stdSort.best;
        std::printf(
            "sort %d rows by text: grid %.1f / %.1f ms, std::sort %.1f / %.1f ms; ratio %.2f (target at most 2) %s\n",
            kRows, gridSort.cold * 1e3, gridSort.best * 1e3, stdSort.cold * 1e3, stdSort.best * 1e3, sort,
            sort <= 2 ? "OK" : "MISSED");
        BenchVerdict("grid_ctrl", "sort by text: grid / std::sort", sort, 2);
        const double repaintFew = bigRepaint.best / fewRepaint.best, repaintList = bigRepaint.best / listRepaint.best;
        std::printf(
            "repaint: %d rows %.1f / %.1f us, %d rows %.1f / %.1f us, list view %.1f / %.1f us; ratio to %d rows %.2f "
            "(target at most 1.1) %s, to the list view %.2f (target at most 1) %s\n",
            kRows, bigRepaint.cold * 1e6, bigRepaint.best * 1e6, kFewRows, fewRepaint.cold * 1e6, fewRepaint.best * 1e6,
            listRepaint.cold * 1e6, listRepaint.best * 1e6, kFewRows, repaintFew, repaintFew <= 1.1 ? "OK" : "MISSED",
            repaintList, repaintList <= 1 ? "OK" : "MISSED");
        BenchVerdict("grid_ctrl", "repaint: 100,000 rows / 100 rows", repaintFew, 1.1);
        BenchVerdict("grid_ctrl", "repaint: grid / list view", repaintList, 1, textFloor.best / listRepaint.best);
        const double wheelFew = bigWheel.best / fewWheel.best, wheelList = bigWheel.best / listWheel.best;
        std::printf(
            "wheel step: %d rows %.1f / %.1f us, %d rows %.1f / %.1f us, list view %.1f / %.1f us; ratio to %d rows "
            "%.2f (target at most 1.1) %s, to the list view %.2f (target at most 1) %s\n",
            kRows, bigWheel.cold * 1e6, bigWheel.best * 1e6, kFewRows, fewWheel.cold * 1e6, fewWheel.best * 1e6,
            listWheel.cold * 1e6, listWheel.best * 1e6, kFewRows, wheelFew, wheelFew <= 1.1 ? "OK" : "MISSED",
            wheelList, wheelList <= 1 ? "OK" : "MISSED");
        BenchVerdict("grid_ctrl", "wheel step: 100,000 rows / 100 rows", wheelFew, 1.1);
        BenchVerdict("grid_ctrl", "wheel step: grid / list view", wheelList, 1, textFloor.best / listWheel.best);
        std::printf(
            "floor: the background blend and the DrawString calls of one render alone %.1f / %.1f us, ratio to the "
            "list view's repaint %.2f, "
            "to its wheel step %.2f\n",
            textFloor.cold * 1e6, textFloor.best * 1e6, textFloor.best / listRepaint.best,
            textFloor.best / listWheel.best);
        std::printf("memory per row (two text columns): grid %.0f bytes, list view %.0f bytes\n",
                    static_cast<double>(gridBytes) / kRows, static_cast<double>(listBytes) / kRows);
        if (listBytes > 0)
            BenchVerdict("grid_ctrl", "memory per row: grid / list view",
                         static_cast<double>(gridBytes) / static_cast<double>(listBytes), 1.0 / 3);
    }
    return 0;
}
