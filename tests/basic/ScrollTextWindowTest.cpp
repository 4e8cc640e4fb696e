// A scroll bar and a text control in a real dialog under the display server, driven by real mouse
// input: the thumb is dragged and paged and reports its positions, the wheel scrolls a wrapped
// text, and the pixels on screen move with them.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/basic/COrvText.h"
#include "core/system/COrvHandler.h"
#include "windows/CDlgBase.h"
#include <vector>

namespace {

using namespace ButtonTestSkin;
using testpump::PumpUntil;

// Sends real pointer and wheel input to controls in an open dialog and checks three things against
// each other: the control's own state, the messages its handler receives and the pixels on screen.
// Open builds the dialog from a body fragment and brings it to the front; after that, each input
// is followed by a wait for its effect before the next step. Settle comes before pixel comparisons
// that need a finished repaint.
COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

// Keeps the reports in the order they arrive, so front() is the first step of a drag and back()
// the last.
class RecordingHandler : public COrvHandler {
public:
    struct Seen {
        UINT id, msg;
        WPARAM wParam;
    };
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM wParam, LPARAM) override {
        seen.push_back({id, msg, wParam});
        return 0;
    }
    std::vector<Seen> seen;
};

class ScrollTextWindowTest : public ::testing::Test {
protected:
    // An ASSERT that fails here leaves only Open, not the test that called it.
    void Open(LPCWSTR body) {
        dialog = new CDlgBase(102, nullptr);
        CString xml = L"<dlg width='240' height='200'><body>";
        xml += body;
        xml += L"</body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        // Wheel input goes by focus and the mouse needs the window uncovered, so both are arranged
        // before any input is sent.
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
    }
    void TearDown() override {
        delete dialog;
        testpump::Pump(20);
    }
    void Settle() {
        // GetUpdateRect returns zero once no part of the window waits for painting. Running out of
        // time is not reported here; the checks that follow would show it.
        PumpUntil([this] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(ScrollTextWindowTest, ThumbDragsAndPagesUnderTheMouseAndReportsItsPosition) {
    Open(L"<scrollv name='bar' id='31' pos='200,10,212,190' image='skin:scroll_v' maxrange='1000' pagerange='100'/>");
    auto* bar = dynamic_cast<COrvScrollVertical*>(dialog->GetControl(31u));
    ASSERT_NE(bar, nullptr);
    RecordingHandler handler;
    bar->SetHandler(&handler);
    // Length 180, thumb 100 from the top: travel 80.
    ASSERT_EQ(bar->GetThumbRect(), CRect(200, 10, 212, 110));
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(hwnd, 206, 60) == kThumb; }));

    realinput::MoveTo(hwnd, POINT{206, 60});
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(hwnd, 206, 60) == kThumbHover; }));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    // The press must be seen before the pointer moves, or the drag could start from another point.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbState() == COrvScroll::THUMB_PRESSED; }));
    realinput::MoveTo(hwnd, POINT{206, 80});
    // The pointer went down 20 pixels, so the top goes from 10 to 30. Waiting here also keeps the
    // two moves from merging into one, which would lose the 250 expected as the first report.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbRect().top == 30; }));
    // Dragged past the end, the thumb stops at the bottom.
    realinput::MoveTo(hwnd, POINT{206, 199});
    // The pointer is now 139 pixels below the point where it took hold, but travel ends at 80,
    // which is position 1000.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollCurrentPos() == 1000; }));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbState() != COrvScroll::THUMB_PRESSED; }));
    EXPECT_EQ(bar->GetThumbRect(), CRect(200, 90, 212, 190));
    Settle();
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(hwnd, 206, 150) == kThumb; }));
    // y 40 was inside the thumb at the start (10 to 110) and is bare track now that the thumb
    // begins at 90.
    EXPECT_NE(WindowPixel(hwnd, 206, 40), kThumb);

    ASSERT_GE(handler.seen.size(), 2u);
    EXPECT_EQ(handler.seen.front().msg, static_cast<UINT>(MSG_SCROLL_CHANGE));
    EXPECT_EQ(handler.seen.front().id, 31u);
    EXPECT_EQ(handler.seen.front().wParam, 250u);  // 20 of 80 pixels of travel
    EXPECT_EQ(handler.seen.back().wParam, 1000u);

    // A press on the track above the thumb pages back by 180 x 100 / 1000 = 18 pixels.
    handler.seen.clear();
    realinput::MoveTo(hwnd, POINT{206, 20});
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }));
    // The top was at 90 and goes back 18 pixels to 72, which is 62 below the start of the bar.
    EXPECT_EQ(bar->GetThumbRect().top, 72);
    EXPECT_EQ(handler.seen.back().wParam, 775u);  // 62 x 1000 / 80
    EXPECT_TRUE(
        PumpUntil([&] { return WindowPixel(hwnd, 206, 75) == kThumbHover || WindowPixel(hwnd, 206, 75) == kThumb; }));
    // The handler is a local that dies before TearDown deletes the dialog, so the bar must let go
    // of it here.
    bar->SetHandler(nullptr);
}

TEST_F(ScrollTextWindowTest, WheelScrollsWrappedTextAndThePixelsMove) {
    CString words;
    // Enough text to wrap to more than the control's 180 pixels, without which there would be
    // nothing to scroll.
    for (int i = 0; i < 120; ++i) words += L"Wheel scrolled words wrap here. ";
    CString body;
    body.Format(
        L"<text name='long' id='41' pos='10,10,210,190' img-scroll='skin:scroll_v' scroll-width='10' "
        L"fontwidth='14' crtext='000000' crback='FFFFFF' title='%s'/>",
        words.GetString());
    Open(body);
    auto* text = dynamic_cast<COrvText*>(dialog->GetControl(41u));
    ASSERT_NE(text, nullptr);
    Settle();
    ASSERT_TRUE(text->GetScrollBar()->IsVisible());
    ASSERT_GT(text->GetContentHeight(), 180);
    EXPECT_EQ(text->GetScrollOffset(), 0);

    // One column of the text's window as it shows now.
    auto column = [&] {
        // Entry 0 is client row 10, the top of the control, and the 180 entries cover its full
        // height.
        std::vector<COLORREF> px;
        HDC dc = GetDC(hwnd);
        for (int y = 10; y < 190; ++y) px.push_back(GetPixel(dc, 40, y));
        ReleaseDC(hwnd, dc);
        return px;
    };
    const std::vector<COLORREF> before = column();
    int inked = 0;
    for (COLORREF c : before) inked += c != RGB(255, 255, 255);
    // The column must cross some letters; a blank one would match itself at any shift.
    ASSERT_GT(inked, 10);

    // -120 is one wheel notch towards the user, which moves the text on.
    realinput::Wheel(hwnd, POINT{60, 100}, -120);
    ASSERT_TRUE(PumpUntil([&] { return text->GetScrollOffset() > 0; }));
    const int moved = text->GetScrollOffset();
    EXPECT_EQ(text->GetScrollBar()->GetScrollCurrentPos(), 10);
    Settle();
    const std::vector<COLORREF> after = column();
    int same = 0, compared = 0;
    // Row y now must show what row y + moved showed before. With a shift of 20, rows 0 to 159 are
    // compared with old rows 20 to 179; the rows that newly came into view have nothing to be
    // compared with.
    for (size_t y = 0; y + moved < before.size(); ++y, ++compared) same += after[y] == before[y + moved];
    EXPECT_EQ(same, compared) << "moved " << moved;
    EXPECT_NE(after, before);

    realinput::Wheel(hwnd, POINT{60, 100}, 120);
    ASSERT_TRUE(PumpUntil([&] { return text->GetScrollOffset() == 0; }));
    Settle();
    EXPECT_EQ(column(), before);
}

}  // namespace
