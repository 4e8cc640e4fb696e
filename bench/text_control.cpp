// Benchmark: a text control holding 100,000 characters of wrapped text with its scroll bar laid out.
// (a) its first render against one GDI+ MeasureString plus one DrawString of the same text into the
// same layout rectangle; (b) a repaint with a valid cache and (c) one wheel step (scroll, then
// repaint) against one BitBlt of the control's area, over rows the timer ticks have rendered ahead
// and, the worst case, into rows not rendered yet. Both sides of each ratio run in this program,
// alternated round by round; each figure is printed cold (its first run) beside its warm best.
#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSkinFolder.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "controls/basic/COrvScroll.h"
#include "controls/basic/COrvText.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"

namespace {
const int kWidth = 400;
const int kHeight = 300;
const int kChars = 100000;
const int kRounds = 7;
const int kOps = 200;
const CRect kRect(10, 10, 10 + kWidth, 10 + kHeight);
const COLORREF kBack = RGB(236, 240, 244);
const CRect kAll(0, 0, kRect.right + 10, kRect.bottom + 10);

// The parent marks a changed control stale, as a window does.
class BenchParent : public COrvObject {
public:
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* pControl) override {
        if (bUpdate && pControl) pControl->SetUpdate(FALSE, 0);
        return 0;
    }
};

void Put(std::string& s, unsigned v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit bitmap file of 4 x 3 cells of 8 pixels: the vertical bar's strip.
bool WriteStrip(const CString& path) {
    const int w = 32, h = 24, stride = w * 3;
    std::string s = "BM";
    Put(s, 54 + stride * h, 4);
    Put(s, 0, 4);
    Put(s, 54, 4);
    Put(s, 40, 4);
    Put(s, w, 4);
    Put(s, h, 4);
    Put(s, 1, 2);
    Put(s, 24, 2);
    Put(s, 0, 4);
    Put(s, stride * h, 4);
    for (int i = 0; i < 4; ++i) Put(s, 0, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Put(s, x < 8 ? 0xC0C0C0 : 0x606060, 3);
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    WriteFile(f, s.data(), static_cast<DWORD>(s.size()), &put, nullptr);
    CloseHandle(f);
    return put == s.size();
}

CString Words(int chars) {
    static const wchar_t* kWords[] = {L"wrapped ", L"text ", L"control ", L"measures ", L"once ",     L"and ",
                                      L"keeps ",   L"its ",  L"glyphs ",  L"while ",    L"the ",      L"title ",
                                      L"stays; ",  L"a ",    L"scroll ",  L"step ",     L"composes ", L"again. "};
    std::wstring s;
    for (int i = 0; static_cast<int>(s.size()) < chars; ++i) s += kWords[(i * 7 + i / 5) % 18];
    s.resize(chars);
    return CString(s.c_str());
}

std::unique_ptr<COrvText> MakeText(BenchParent& parent, const CString& title) {
    std::unique_ptr<COrvText> t(new COrvText(nullptr, &parent));
    t->SetAttribute(L"title", title, TRUE);
    t->SetAttribute(L"fontwidth", L"13", TRUE);
    t->SetAttribute(L"crtext", L"202020", TRUE);
    t->SetAttribute(L"img-scroll", L"scroll_v.bmp", TRUE);
    t->SetAttribute(L"scroll-width", L"12", TRUE);
    t->SetRect(kRect);
    return t;
}

// One MeasureString and one DrawString of the title into the control's layout rectangle, on a
// surface of the control's size, with the control's font and format.
double TimeReference(const CString& title, const CString& face, int layoutWidth, Surface& target) {
    const double t0 = BenchSeconds();
    auto font = CreatePixelFont(face, 13.0f, 0);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    Gdiplus::RectF box;
    {
        Gdiplus::Graphics g(target.dc);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.MeasureString(title.GetString(), title.GetLength(), font.get(),
                        Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), 0), &format, &box);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 32, 32, 32));
        g.DrawString(title.GetString(), title.GetLength(), font.get(),
                     Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), static_cast<float>(kHeight)), &format, &ink);
    }
    GdiFlush();
    return BenchSeconds() - t0;
}

// The same, the layout as tall as the whole text: every line drawn.
double TimeWholeReference(const CString& title, const CString& face, int layoutWidth, int textHeight, Surface& target) {
    const double t0 = BenchSeconds();
    auto font = CreatePixelFont(face, 13.0f, 0);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    {
        Gdiplus::Graphics g(target.dc);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::RectF box;
        g.MeasureString(title.GetString(), title.GetLength(), font.get(),
                        Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), 0), &format, &box);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 32, 32, 32));
        g.DrawString(title.GetString(), title.GetLength(), font.get(),
                     Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), static_cast<float>(textHeight + 1)), &format,
                     &ink);
    }
    GdiFlush();
    return BenchSeconds() - t0;
}

// Wheel steps down (and back up at the end of the range), each followed by the repaint.
double TimeWheelSteps(COrvText& t, Surface& to, int count, UINT& direction) {
    CDC dc(to.dc, FALSE);
    const CPoint at = kRect.CenterPoint();
    return BenchPerOp(count, [&](int) {
        COrvScroll* bar = t.GetScrollBar();
        if (direction == 1 && bar->GetScrollCurrentPos() >= bar->GetScrollMaxRange()) direction = 0;
        if (direction == 0 && bar->GetScrollCurrentPos() <= 0) direction = 1;
        t.OnScroll(TRUE, direction, at);
        t.Draw(dc, kAll);
    });
}

// Characters in the first `lines` wrapped lines of the title, by one measurement in the layout width
// whose height takes those lines and no more, with text after them so the last one breaks as it does
// in the whole title.
int LineStart(const CString& title, const Gdiplus::Font& font, int layoutWidth, float lineHeight, int lines) {
    if (lines <= 0) return 0;
    Gdiplus::Bitmap surface(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&surface);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const int count = std::min(title.GetLength(), (lines + 4) * 200 + 512);
    Gdiplus::RectF box;
    INT fitted = 0, filled = 0;
    g.MeasureString(title.GetString(), count, &font,
                    Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), lineHeight * (lines + 0.5f)), &format, &box,
                    &fitted, &filled);
    return fitted;
}

// The floor of the wheel steps into rows not rendered yet: the lines that the steps from the text's
// top bring into view, each line once, drawn by one DrawString with the control's font and format
// into an image as tall as they are; seconds per step. Neither the measuring, the composing, the bar
// nor the copy is in it.
double TimeNewLinesFloor(BenchParent& parent, const CString& title, const CString& face, int layoutWidth, int steps) {
    auto probe = MakeText(parent, title);
    probe->CalcTextHeight();
    const int first = probe->GetScrollOffset() + kHeight;
    for (int i = 0; i < steps; ++i) probe->OnControlScroll(TRUE, 1, kRect.CenterPoint());
    const int last = probe->GetScrollOffset() + kHeight;  // rows first .. last came into view
    probe.reset();
    auto font = CreatePixelFont(face, 13.0f, 0);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    float lineHeight = 0;
    {
        Gdiplus::Bitmap surface(1, 1, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&surface);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::RectF line;
        g.MeasureString(L"Ag", 2, font.get(), Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), 0), &format, &line);
        lineHeight = line.Height;
    }
    if (lineHeight <= 0 || last <= first) return 0;
    const int lineFrom = static_cast<int>(first / lineHeight), lineTo = static_cast<int>((last - 1) / lineHeight) + 1;
    const int begin = LineStart(title, *font, layoutWidth, lineHeight, lineFrom);
    const int end = LineStart(title, *font, layoutWidth, lineHeight, lineTo);
    const int rows = static_cast<int>(std::ceil((lineTo - lineFrom) * lineHeight)) + 2;
    // A 32-bit image whose bits can be read, as the control's glyph layer is: GDI+ renders text into
    // one differently (and at another cost) than into a surface made like the screen.
    void* bits = nullptr;
    HBITMAP image = Create32BitTopDownDib(kWidth, rows, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image);
    double best = -1;
    for (int r = 0; r < 3; ++r) {
        const double t0 = BenchSeconds();
        {
            Gdiplus::Graphics g(dc);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
            g.DrawString(title.GetString() + begin, end - begin, font.get(),
                         Gdiplus::RectF(0, 0, static_cast<float>(layoutWidth), static_cast<float>(rows)), &format,
                         &white);
        }
        GdiFlush();
        const double t = (BenchSeconds() - t0) / steps;
        if (best < 0 || t < best) best = t;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(image);
    return best;
}
}  // namespace

int main() {
    BenchSkinFolder system(L"text", true);
    WriteStrip(system.File(L"scroll_v.bmp"));

    const CString title = Words(kChars);
    BenchParent parent;
    Surface target(kRect.right + 10, kRect.bottom + 10, kBack);
    Surface scratch(kWidth, kHeight, kBack);
    Surface source(kWidth, kHeight, kBack);

    // Shape of the text, from one control.
    auto probe = MakeText(parent, title);
    {
        CDC dc(target.dc, FALSE);
        probe->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
    }
    const int layoutWidth = probe->GetLayoutWidth();
    const int textHeight = probe->GetScrollBar()->GetScrollMaxRange();
    const CString face = probe->GetFontName();
    probe.reset();

    Figure first, reference, whole, blit, repaint, wheel;
    long repaintAllocations = -1, wheelAllocations = -1;
    auto shown = MakeText(parent, title);
    {
        CDC dc(target.dc, FALSE);
        shown->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
    }
    UINT direction = 1;
    for (int r = 0; r < kRounds; ++r) {
        // (a) a fresh control's first render, then the reference, alternated.
        {
            auto fresh = MakeText(parent, title);
            CDC dc(target.dc, FALSE);
            const double t0 = BenchSeconds();
            fresh->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
            GdiFlush();
            first.Add(BenchSeconds() - t0);
        }
        reference.Add(TimeReference(title, face, layoutWidth, scratch));
        if (r < 3) whole.Add(TimeWholeReference(title, face, layoutWidth, textHeight, scratch));
        // (b) and (c) against the unit.
        blit.Add(BenchBlits(source, target, kRect, kOps));
        const long a0 = g_allocations;
        repaint.Add(BenchRepaints(*shown, target, kAll, kOps, false));
        repaintAllocations = g_allocations - a0;
        blit.Add(BenchBlits(source, target, kRect, kOps));
        const long a1 = g_allocations;
        wheel.Add(TimeWheelSteps(*shown, target, kOps, direction));
        wheelAllocations = g_allocations - a1;
    }

    // Rendered ahead: a fresh control's first paint, then the dialog's timer ticks until every run
    // of lines is rendered, each tick timed; then wheel steps anywhere in the text only compose.
    auto ahead = MakeText(parent, title);
    {
        CDC dc(target.dc, FALSE);
        ahead->Draw(dc, CRect(0, 0, kRect.right + 10, kRect.bottom + 10));
    }
    const int runsAtFirst = ahead->GetRunsToRender();
    int ticks = 0;
    double tickTotal = 0, tickWorst = 0, tickBest = -1;
    while (ahead->GetRunsToRender() > 0 && ticks < 100000) {
        const double t0 = BenchSeconds();
        ahead->OnTimer();
        GdiFlush();
        const double t = BenchSeconds() - t0;
        tickTotal += t;
        tickWorst = std::max(tickWorst, t);
        if (tickBest < 0 || t < tickBest) tickBest = t;
        ++ticks;
    }
    Figure kept;
    long keptAllocations = -1;
    direction = 1;
    for (int r = 0; r < kRounds; ++r) {
        blit.Add(BenchBlits(source, target, kRect, kOps));
        const long a0 = g_allocations;
        kept.Add(TimeWheelSteps(*ahead, target, kOps, direction));
        keptAllocations = g_allocations - a0;
    }
    const int keptRuns = ahead->GetRunsToRender();
    ahead.reset();
    const double newLines = TimeNewLinesFloor(parent, title, face, layoutWidth, kOps);

    // Where a wheel step goes: the bar drawn again (its thumb moved) and the window composed again.
    double barBest = -1, composeBest = -1, shiftBest = -1;
    {
        CDC dc(target.dc, FALSE);
        const CRect all(0, 0, kRect.right + 10, kRect.bottom + 10);
        COrvScroll* bar = shown->GetScrollBar();
        for (int r = 0; r < 3; ++r) {
            const double b = BenchPerOp(kOps, [&](int) {
                bar->SetUpdate(FALSE, 0);
                bar->Draw(dc, all);
            });
            const double c = BenchPerOp(kOps, [&](int) {
                shown->SetUpdate(FALSE, 0);
                shown->DrawControl(dc, all);
            });
            const int pos = shown->GetScrollBar()->GetScrollCurrentPos();
            // The composing above took the text's own last picture for what lies beneath it; as the
            // window would, the background goes under it again and the window is composed over it.
            BitBlt(target.dc, kRect.left, kRect.top, kWidth, kHeight, source.dc, 0, 0, SRCCOPY);
            shown->SetUpdate(FALSE, 0);
            shown->DrawControl(dc, all);
            // The wheel step's own work: the step taken and the text's window drawn, the bar not drawn.
            const double v = BenchPerOp(kOps, [&](int i) {
                shown->OnControlScroll(TRUE, i % 2 == 0 ? 1 : 0, kRect.CenterPoint());
                shown->DrawControl(dc, all);
            });
            bar->SetScrollCurrentPos(pos);
            if (barBest < 0 || b < barBest) barBest = b;
            if (composeBest < 0 || c < composeBest) composeBest = c;
            if (shiftBest < 0 || v < shiftBest) shiftBest = v;
        }
    }

    std::printf(
        "text_control: %d characters, control %d x %d, layout width %d, text height %d px, bar laid out; "
        "%d rounds, %d operations per round for (b) and (c)\n",
        kChars, kWidth, kHeight, layoutWidth, textHeight, kRounds, kOps);
    std::printf(
        "unit for (b) and (c): one BitBlt of the control's area, memory DC to paint buffer: cold %.2f us, "
        "best %.2f us\n",
        blit.cold * 1e6, blit.best * 1e6);
    std::printf("(a) first render of a fresh control: cold %.2f ms, best %.2f ms\n", first.cold * 1e3,
                first.best * 1e3);
    std::printf(
        "    reference, one MeasureString + one DrawString into the layout rectangle (%d x %d): cold %.2f ms, "
        "best %.2f ms\n",
        layoutWidth, kHeight, reference.cold * 1e3, reference.best * 1e3);
    const double ra = first.best / reference.best;
    std::printf("    ratio %.2f (target at most 1.2) %s; cold ratio %.2f\n", ra, ra <= 1.2 ? "OK" : "MISSED",
                first.cold / reference.cold);
    BenchVerdict("text_control", "(a) first render / MeasureString + DrawString", ra, 1.2);
    std::printf(
        "    beside it, the same with the layout as tall as the text (every line drawn): best %.2f ms; "
        "first render over that %.2f\n",
        whole.best * 1e3, first.best / whole.best);
    const double rb = repaint.best / blit.best;
    std::printf(
        "(b) repaint with a valid cache (text and bar): cold %.2f us, best %.2f us, ratio %.2f (target at "
        "most 2) %s; heap allocations in %d repaints: %ld\n",
        repaint.cold * 1e6, repaint.best * 1e6, rb, rb <= 2.0 ? "OK" : "MISSED", kOps, repaintAllocations);
    BenchVerdict("text_control", "(b) repaint with a valid cache / BitBlt", rb, 2);
    const double rc = kept.best / blit.best;
    std::printf(
        "(c) one wheel step, scroll and repaint, the rows rendered ahead by the timer ticks: cold %.2f us, best "
        "%.2f us, ratio %.2f (target at most 4) %s; heap allocations in %d steps: %ld; runs left to render: %d\n",
        kept.cold * 1e6, kept.best * 1e6, rc, rc <= 4.0 ? "OK" : "MISSED", kOps, keptAllocations, keptRuns);
    BenchVerdict("text_control", "(c) wheel step, rows rendered ahead / BitBlt", rc, 4);
    std::printf(
        "    render-ahead: after the first paint %d runs of lines left, rendered in %d ticks (at least one run a "
        "tick), %.0f ms in all; a tick %.2f ms on average, best %.2f ms, longest %.2f ms (target: a tick at most "
        "10 ms of the 30 ms timer) %s\n",
        runsAtFirst, ticks, tickTotal * 1e3, ticks > 0 ? tickTotal / ticks * 1e3 : 0.0, tickBest * 1e3, tickWorst * 1e3,
        tickWorst <= 0.010 ? "OK" : "MISSED");
    BenchVerdict("text_control", "render-ahead, longest tick / ms", tickWorst * 1e3, 10);
    const double rw = wheel.best / blit.best;
    std::printf(
        "    worst case, steps into rows not yet rendered (no tick between steps; each step that meets new rows "
        "renders them and the view's height beside): cold %.2f us, best %.2f us, ratio %.2f %s; heap allocations "
        "in %d steps: %ld\n",
        wheel.cold * 1e6, wheel.best * 1e6, rw, rw <= 4.0 ? "OK" : "MISSED", kOps, wheelAllocations);
    const double rf = newLines / blit.best;
    std::printf(
        "    floor of the worst case: the lines %d steps bring into view, each drawn once by one DrawString, "
        "%.2f us a step (ratio %.2f)\n",
        kOps, newLines * 1e6, rf);
    BenchVerdict("text_control", "(c) wheel step into rows not rendered / BitBlt", rw, 4, rf);
    std::printf(
        "    of (c): the bar drawn again, its look unchanged %.2f us (ratio %.2f), the text's window composed and "
        "copied %.2f us "
        "(ratio %.2f)\n",
        barBest * 1e6, barBest / blit.best, composeBest * 1e6, composeBest / blit.best);
    std::printf(
        "    of (c): the wheel taken and the text's window drawn again, the bar not drawn %.2f us (ratio %.2f)\n",
        shiftBest * 1e6, shiftBest / blit.best);
    std::printf(
        "left out: (a) the control's construction and attributes and the reference's surface; (b) and (c) "
        "the window's own paint cycle and the final copy to the screen; (c) the message that carries the "
        "wheel to the control\n");

    shown.reset();
    return 0;
}
