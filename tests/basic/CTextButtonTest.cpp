// Text, link and hide buttons: colours and attributes, hit areas from the measured text, presses
// and clicks reported, the link opened through the shell (watched, never started), and their
// looks in a real dialog under the display server with real mouse input, read back from the screen.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "controls/basic/CHideButton.h"
#include "controls/basic/CLinkButton.h"
#include "controls/basic/CTextButton.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace testpump;

const COLORREF kBack = RGB(255, 255, 255);
// The control is 140 x 30 and sits inside a 200 x 60 canvas, so ink that leaves the control still
// lands on the canvas and can be seen.
const CRect kRect(10, 10, 150, 40);

Gdiplus::ARGB Opaque(BYTE r, BYTE g, BYTE b) { return Gdiplus::Color::MakeARGB(255, r, g, b); }

// Every shell call the link buttons make, instead of starting a program.
struct ShellCall {
    HWND hwnd;
    CString verb, file;
    // For these two only the fact that a pointer was given is kept; the link test expects null for
    // both.
    bool parameters, directory;
    INT show;
};
// Global because the hook is a plain function pointer with no context argument; ShellWatch empties
// it, so a test sees its own calls only.
std::vector<ShellCall> g_shellCalls;

// The strings go into CString members, so the record stays valid after the caller's buffers are
// gone. The result 42 counts as success, since ShellExecute reports failure with values up to 32.
HINSTANCE WINAPI WatchShell(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
    g_shellCalls.push_back({hwnd, verb, file, parameters != nullptr, directory != nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// Holds the hook for its own lifetime. The fixtures declare it as their first member, so it is
// installed before a control or dialog exists and taken back after they are destroyed.
class ShellWatch {
public:
    // SetShellOpen hands back the function it replaces, which the destructor needs to restore the
    // earlier state.
    ShellWatch() : m_old(CLinkButton::SetShellOpen(&WatchShell)) { g_shellCalls.clear(); }
    ~ShellWatch() { CLinkButton::SetShellOpen(m_old); }

private:
    CLinkButton::ShellOpenFn m_old;
};

// Creates the control from its XML element name. An unknown name or a control of another class
// leaves the pointer empty, so the rectangle is set only after the check. The caller owns the
// control, and the tests declare the parent first so that it outlives it.
template <class T>
std::unique_ptr<T> Make(LPCWSTR element, COrvObject* parent) {
    std::unique_ptr<T> c(dynamic_cast<T*>(OrvSystem::CreateControlByName(element, nullptr, parent)));
    if (c) c->SetRect(kRect);
    return c;
}

TEST(TextButtonsTest, DefaultColoursAndAttributes) {
    RecordingParent parent;
    auto text = Make<CTextButton>(L"textbtn", &parent);
    auto link = Make<CLinkButton>(L"linkbtn", &parent);
    auto hide = Make<CHideButton>(L"hidebtn", &parent);
    ASSERT_TRUE(text && link && hide);
    // The base class pointer lets one loop check all three kinds. The link differs from the others
    // in one default: its hover colour equals its pushed colour.
    struct Case {
        CTextCellButton* button;
        Gdiplus::ARGB normal, hover, pushed;
    } cases[] = {{text.get(), Opaque(39, 134, 230), Opaque(93, 169, 242), Opaque(21, 112, 235)},
                 {link.get(), Opaque(39, 134, 230), Opaque(21, 112, 235), Opaque(21, 112, 235)},
                 {hide.get(), Opaque(39, 134, 230), Opaque(93, 169, 242), Opaque(21, 112, 235)}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->GetTextColor().GetValue(), c.normal) << c.button->GetClassName();
        EXPECT_EQ(c.button->GetHoverColor().GetValue(), c.hover) << c.button->GetClassName();
        EXPECT_EQ(c.button->GetPushColor().GetValue(), c.pushed) << c.button->GetClassName();
        EXPECT_EQ(c.button->GetDisableColor().GetValue(), Opaque(128, 128, 128)) << c.button->GetClassName();
        EXPECT_FALSE(c.button->GetTabStop());
        // SetAttribute answers 1 for an attribute it took. Three numbers give an opaque colour, so
        // 10,20,30 reads back with alpha 255, while with four numbers the first is the alpha, as
        // the next check shows with 128.
        EXPECT_EQ(c.button->SetAttribute(L"crhover", L"10,20,30", TRUE), 1);
        EXPECT_EQ(c.button->GetHoverColor().GetValue(), Opaque(10, 20, 30));
        EXPECT_EQ(c.button->SetAttribute(L"crpush", L"128,1,2,3", TRUE), 1);
        EXPECT_EQ(c.button->GetPushColor().GetValue(), Gdiplus::Color::MakeARGB(128, 1, 2, 3));
    }
    EXPECT_EQ(hide->GetLabelColor().GetValue(), Opaque(56, 56, 56));
    // A bracketed name is a key into the string table, not literal text: [OK_TEXT] reads back as
    // Okay, here and in the link's href.
    EXPECT_EQ(hide->SetAttribute(L"text", L"[OK_TEXT]", TRUE), 1);
    EXPECT_EQ(hide->GetLabel(), L"Okay");
    EXPECT_EQ(link->SetAttribute(L"href", L"[OK_TEXT]", TRUE), 1);
    EXPECT_EQ(link->GetLink(), L"Okay");
    // Each attribute belongs to its own kind.
    EXPECT_EQ(text->SetAttribute(L"href", L"x", TRUE), E_FAIL);
    // The crtip attribute colours the label of a hide button, which a text button does not have,
    // so it answers E_FAIL.
    EXPECT_EQ(text->SetAttribute(L"crtip", L"000000", TRUE), E_FAIL);
    EXPECT_EQ(link->SetAttribute(L"text", L"x", TRUE), E_FAIL);
    EXPECT_EQ(hide->SetAttribute(L"href", L"x", TRUE), E_FAIL);
}

// The rightmost column of the canvas area that is not the background, -1 when there is none.
int RightmostInk(const TestCanvas& canvas, const CRect& area) {
    // Goes from right to left and stops at the first hit, so the result is the largest x with ink.
    // The right and bottom edges are exclusive, and the comparison is exact, so even a faint
    // smoothed edge counts.
    for (int x = area.right - 1; x >= area.left; --x)
        for (int y = area.top; y < area.bottom; ++y)
            if (canvas.Pixel(x, y) != kBack) return x;
    return -1;
}

// Regression: the label's box was its outline width and the gap, narrower than Wine's GDI+ lays
// the text out in, and the label lost its last letter ("Signed in as gues").
TEST(TextButtonsTest, HideButtonLabelIsDrawnWhole) {
    // Labels of different lengths and last letters, because a box that is too narrow shows up at
    // the end of the text.
    const LPCWSTR labels[] = {L"Signed in as guest", L"Write a line to the log", L"Start with Windows"};
    for (LPCWSTR label : labels) {
        SCOPED_TRACE(CString(label).ToAnsi());
        RecordingParent parent;
        auto hide = Make<CHideButton>(L"hidebtn", &parent);
        auto text = Make<CTextButton>(L"textbtn", &parent);
        ASSERT_TRUE(hide && text);
        // On a hide button "text" is the label that is shown at rest and "title" is the part shown
        // under the pointer. On a text button "title" is the whole caption, which is why the same
        // string goes into a different attribute below.
        ASSERT_EQ(hide->SetAttribute(L"text", label, TRUE), 1);
        ASSERT_EQ(hide->SetAttribute(L"title", L"Switch", TRUE), 1);
        // The same text as a text button, laid out across the whole control: where its ink ends.
        ASSERT_EQ(text->SetAttribute(L"title", label, TRUE), 1);
        TestCanvas canvas(200, 60, kBack);
        text->Draw(canvas.DC(), CRect(0, 0, 200, 60));
        const int whole = RightmostInk(canvas, kRect);
        // RightmostInk gives -1 for a blank canvas, so this stops the test before an empty
        // reference could match an empty hide button.
        ASSERT_GT(whole, kRect.left);
        // Both buttons draw on the same canvas. Without this fill the ink of the text button would
        // still be there and the comparison would pass whatever the hide button drew.
        canvas.Fill(kBack);
        hide->Draw(canvas.DC(), CRect(0, 0, 200, 60));  // pointer outside: the label alone
        // One pixel of play either way is allowed for smoothing. A missing last letter falls below
        // the lower bound, and a title drawn after the label would go over the upper one.
        EXPECT_GE(RightmostInk(canvas, kRect), whole - 1);
        EXPECT_LE(RightmostInk(canvas, kRect), whole + 1);
    }
}

class LinkButtonTest : public ::testing::Test {
protected:
    // The messages are cleared last, so anything reported while the attributes were set cannot mix
    // with what a test's clicks report.
    void SetUp() override {
        link = Make<CLinkButton>(L"linkbtn", &parent);
        ASSERT_NE(link, nullptr);
        link->SetAttribute(L"title", L"Open me", TRUE);
        link->SetAttribute(L"fontwidth", L"16", TRUE);
        parent.Clear();
    }
    // Drawing is also what measures the text. Until this has run, GetTextRect is empty and the
    // link has no area that takes a click, so tests call it before OnText.
    void Paint() {
        canvas.Fill(kBack);
        link->Draw(canvas.DC(), CRect(0, 0, 200, 60));
    }
    CPoint OnText() const { return link->GetTextRect().CenterPoint(); }
    // Calls the mouse handlers directly, with no window and no mouse move before the press, so a
    // press must work without an earlier hover.
    void Click(CPoint p) {
        link->OnControlLButtonDown(0, p);
        link->OnControlLButtonUp(0, p);
    }

    ShellWatch watch;
    RecordingParent parent;
    TestCanvas canvas{200, 60, kBack};
    // Declared last and therefore destroyed first, while the parent it points to and the shell
    // hook are still there.
    std::unique_ptr<CLinkButton> link;
};

TEST_F(LinkButtonTest, NeverPaintedItTakesNoClick) {
    EXPECT_TRUE(link->GetTextRect().IsRectEmpty());
    // The centre of the control would be a natural place to hit, but without a measured text there
    // is nothing to hit.
    Click(kRect.CenterPoint());
    EXPECT_TRUE(parent.messages.empty());
    auto hide = Make<CHideButton>(L"hidebtn", &parent);
    hide->SetAttribute(L"title", L"Show", TRUE);
    // The point (22, 15) is near the top left corner, where the title or label would start. The
    // same rule holds for the hide button: before the first paint it takes no press.
    hide->OnControlLButtonDown(0, CPoint(kRect.left + 12, kRect.top + 5));
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(LinkButtonTest, EmptyHrefReportsTheClickAndOpensNothing) {
    Paint();
    const CRect text = link->GetTextRect();
    // The measured area starts at the control's left edge and ends before its right edge, which
    // leaves room beside the text for the next checks.
    EXPECT_EQ(text.left, kRect.left);
    EXPECT_GT(text.Width(), 10);
    EXPECT_LT(text.right, kRect.right);
    // Beside the text the control does not react.
    EXPECT_FALSE(link->OnControlMouseMove(0, CPoint(kRect.right - 2, text.CenterPoint().y)));
    // At x = 148 the point is still within the control, which ends at 150, but to the right of the
    // text, so neither press nor release is reported.
    Click(CPoint(kRect.right - 2, text.CenterPoint().y));
    EXPECT_TRUE(parent.messages.empty());

    Click(OnText());
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
    EXPECT_TRUE(g_shellCalls.empty());
    // The release happened over the text, so the link goes back to its hover look and not to
    // normal.
    EXPECT_EQ(link->GetState(), CTextCellButton::STATE_HOVER);
}

TEST_F(LinkButtonTest, ClickOpensTheHrefWithTheOpenVerb) {
    link->SetAttribute(L"href", L"file:///C:/nowhere/orv-link-test.txt", TRUE);
    Paint();
    Click(OnText());
    // An assertion and not an expectation, because the lines below index the first call.
    ASSERT_EQ(g_shellCalls.size(), 1u);
    EXPECT_EQ(g_shellCalls[0].hwnd, nullptr);
    EXPECT_EQ(g_shellCalls[0].verb, L"open");
    EXPECT_EQ(g_shellCalls[0].file, L"file:///C:/nowhere/orv-link-test.txt");
    EXPECT_FALSE(g_shellCalls[0].parameters);
    EXPECT_FALSE(g_shellCalls[0].directory);
    EXPECT_EQ(g_shellCalls[0].show, SW_SHOWNORMAL);
    // Opening the href comes on top of the two reports and does not replace them.
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));

    // Pressed, dragged off the text and released outside: the press only, nothing opened.
    parent.Clear();
    link->OnControlLButtonDown(0, OnText());
    // The point (170, 45) is outside the whole control. A link that is held down stays pressed
    // while the pointer is away, which lets it follow the release.
    link->OnControlMouseMove(MK_LBUTTON, CPoint(kRect.right + 20, kRect.bottom + 5));
    EXPECT_EQ(link->GetState(), CTextCellButton::STATE_PRESSED);
    link->OnControlLButtonUp(0, CPoint(kRect.right + 20, kRect.bottom + 5));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN}));
    // The count is still 1 from the click above, since the shell calls are not cleared in between.
    EXPECT_EQ(g_shellCalls.size(), 1u);
    EXPECT_EQ(link->GetState(), CTextCellButton::STATE_NORMAL);

    // A disabled link takes nothing.
    link->SetControlDisable(TRUE);
    parent.Clear();
    Click(OnText());
    EXPECT_TRUE(parent.messages.empty());
    // Also unchanged from the first click: a disabled link neither reports nor opens.
    EXPECT_EQ(g_shellCalls.size(), 1u);
}

// The horizontal alignment has no effect on a link, whereas the vertical one does: the text keeps
// left = 10 and gets bottom = 40.
TEST_F(LinkButtonTest, CentredLinkStillStartsAtTheLeftEdge) {
    link->SetAttribute(L"align", L"center", TRUE);
    link->SetAttribute(L"valign", L"bottom", TRUE);
    Paint();
    const CRect text = link->GetTextRect();
    EXPECT_EQ(text.left, kRect.left);
    EXPECT_EQ(text.bottom, kRect.bottom);
    // No ink on the right half, where a centred text would reach.
    // The ink starts at the left edge and ends about where the measured text does (GDI+ pads a
    // drawn string by a fraction of its em size); a centred text would start some 40 pixels in.
    int inkLeft = kRect.right, inkRight = 0;
    // Looks at one-pixel columns to find the first and last with ink. The start values are chosen
    // so that a blank canvas fails: inkLeft would stay at 150, far above the limit of 15.
    for (int x = kRect.left; x < kRect.right; ++x) {
        if (canvas.CountDiffering(CRect(x, kRect.top, x + 1, kRect.bottom), kBack, 8) == 0) continue;
        inkLeft = std::min(inkLeft, x);
        inkRight = x;
    }
    EXPECT_LE(inkLeft, kRect.left + 5);
    EXPECT_LE(inkRight, text.right + 8) << text.left << ".." << text.right;
    EXPECT_GT(canvas.CountDiffering(text, kBack, 8), 0);
}

TEST_F(LinkButtonTest, HostileWidthIsLoggedAndDrawsNothing) {
    // The log line names the control, so it needs a name the test can search for.
    link->SetAttribute(L"name", L"vast", TRUE);
    // A width close to the largest 32-bit integer. The link must refuse to draw rather than lay
    // out text or allocate for such a size.
    link->SetRect(CRect(0, 0, 0x7FFFFFF0, 30));
    Paint();
    // With a tolerance of 0 not a single pixel may have changed.
    EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 200, 60), kBack, 0), 0);
    EXPECT_GE(ButtonTestSkin::LogText().Find(L"Text button vast"), 0);
    link->SetAttribute(L"fontwidth", L"0", TRUE);  // no font can be made
    link->SetRect(kRect);
    Paint();
    // Two outcomes are accepted, no measured area or one that starts at the left edge; what
    // matters is that painting without a usable font returns normally.
    EXPECT_TRUE(link->GetTextRect().IsRectEmpty() || link->GetTextRect().left == kRect.left);
}

// ---- in a real dialog ---------------------------------------------------------------------------

class RecordingHandler : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM, LPARAM) override {
        reports.push_back({id, msg});
        return 0;
    }
    std::vector<std::pair<UINT, UINT>> reports;
};

// Pixels of a client rectangle as the screen shows them; counts those near a colour.
class ScreenShot {
public:
    // Takes the picture once; later changes on the screen need a new object. The vector has one
    // entry per pixel, for example 140 x 30 = 4200 for the text button.
    ScreenShot(HWND hwnd, const CRect& rc) : m_rc(rc), m_pixels(static_cast<size_t>(rc.Width()) * rc.Height()) {
        HDC wnd = GetDC(hwnd);
        HDC mem = CreateCompatibleDC(wnd);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = rc.Width();
        // A negative height makes the bitmap top-down, so the first row in memory is the top row
        // of the rectangle.
        bi.bmiHeader.biHeight = -rc.Height();
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(mem, 0, 0, rc.Width(), rc.Height(), wnd, rc.left, rc.top, SRCCOPY);
        // GDI may batch its calls, so the copy has to be finished before the bitmap's memory is
        // read directly.
        GdiFlush();
        // Rows of 32-bit pixels have no padding, so the size is exactly four bytes per pixel. The
        // bits belong to the bitmap and must be copied before it is deleted.
        memcpy(m_pixels.data(), bits, m_pixels.size() * 4);
        // The bitmap has to be out of the device context before it can be deleted, hence this
        // order.
        SelectObject(mem, old);
        DeleteObject(dib);
        DeleteDC(mem);
        ReleaseDC(hwnd, wnd);
    }
    int Near(COLORREF c, int tolerance = 24) const {
        int n = 0;
        for (DWORD px : m_pixels) {
            // The bitmap stores red in the high byte and COLORREF stores it in the low one: kRed
            // is 0x0000C8 as a COLORREF and 0xC80000 here. The channels are therefore taken apart
            // by hand.
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (abs(r - GetRValue(c)) <= tolerance && abs(g - GetGValue(c)) <= tolerance &&
                abs(b - GetBValue(c)) <= tolerance)
                ++n;
        }
        return n;
    }

private:
    CRect m_rc;
    std::vector<DWORD> m_pixels;
};

// These four match the hex colours in the dialog's XML, C80000 being 200, 0, 0. Any two differ by
// far more than the tolerance of 24 in some channel, so a pixel never counts for both.
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGrey = RGB(80, 80, 80);

class TextButtonsInDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.reset(new CDlgBase(102, nullptr));
        // Layout and handler are both given before Create, so the controls can be fetched by id
        // straight afterwards.
        dialog->SetXmlContent(
            L"<dlg width='240' height='170' crbk='FFFFFF'><body>"
            L"<textbtn name='text' id='51' pos='10,10,150,40' title='HHHH' fontwidth='20' crtext='C80000' "
            L"crhover='00A000' crpush='0000C8'/>"
            L"<linkbtn name='link' id='52' pos='10,50,150,80' title='HHHH' fontwidth='20' crtext='C80000' "
            L"crhover='00A000' crpush='0000C8'/>"
            L"<hidebtn name='hide' id='53' pos='10,90,230,120' text='MMM' title='HHHH' fontwidth='20' "
            L"crtip='505050' crtext='C80000' crhover='00A000' crpush='0000C8'/>"
            L"</body></dlg>");
        dialog->SetHandler(&handler);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        link = dynamic_cast<CLinkButton*>(dialog->GetControl(52u));
        hide = dynamic_cast<CHideButton*>(dialog->GetControl(53u));
        ASSERT_TRUE(link && hide);
        // This point is right of and below all three controls, so each test starts with nothing
        // hovered.
        MoveTo(CPoint(235, 160));
        // The link's text area exists only after the first paint, and the tests take their mouse
        // positions from it.
        ASSERT_TRUE(PumpUntil([&] { return !link->GetTextRect().IsRectEmpty(); }));
    }
    // The dialog goes first and the queue is emptied after it, so messages left over from its end
    // do not reach the next test.
    void TearDown() override {
        dialog.reset();
        Drain();
    }
    void MoveTo(CPoint p) {
        realinput::MoveTo(hwnd, p);
        Pump(60);
    }
    // Waits until the rectangle shows ink of colour and none of the others.
    bool ShowsOnly(const CRect& rc, COLORREF colour, std::vector<COLORREF> others) {
        // Repainting follows the input with a delay, so a fresh picture is taken on each try until
        // it fits or the time is up. At least 10 pixels of the colour are required, so a control
        // that draws nothing fails too.
        return PumpUntil(
            [&] {
                ScreenShot shot(hwnd, rc);
                if (shot.Near(colour) < 10) return false;
                for (COLORREF o : others)
                    if (shot.Near(o) > 0) return false;
                return true;
            },
            2000);
    }

    ShellWatch watch;
    RecordingHandler handler;
    std::unique_ptr<CDlgBase> dialog;
    HWND hwnd = nullptr;
    CLinkButton* link = nullptr;
    CHideButton* hide = nullptr;
};

TEST_F(TextButtonsInDialogTest, TextButtonTakesItsHoverAndPressedColours) {
    const CRect area(10, 10, 150, 40);
    EXPECT_TRUE(ShowsOnly(area, kRed, {kGreen, kBlue}));
    // Near the bottom right corner: the text button reacts over its whole rectangle, unlike the
    // link.
    MoveTo(CPoint(140, 35));  // anywhere in the control
    EXPECT_TRUE(ShowsOnly(area, kGreen, {kRed, kBlue}));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    EXPECT_TRUE(ShowsOnly(area, kBlue, {kRed, kGreen}));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    EXPECT_TRUE(ShowsOnly(area, kGreen, {kRed, kBlue}));
    // Waits for both reports before the comparison, which would otherwise depend on how fast the
    // queue is worked off.
    EXPECT_TRUE(PumpUntil([&] { return handler.reports.size() >= 2; }));
    EXPECT_EQ(handler.reports, (std::vector<std::pair<UINT, UINT>>{{51, MSG_BUTTON_DOWN}, {51, MSG_BUTTON_UP}}));
    MoveTo(CPoint(235, 160));
    EXPECT_TRUE(ShowsOnly(area, kRed, {kGreen, kBlue}));
}

TEST_F(TextButtonsInDialogTest, LinkHoversOnlyOverItsTextAndItsEmptyHrefOpensNothing) {
    const CRect area(10, 50, 150, 80);
    const CRect text = link->GetTextRect();
    // The control ends at x = 150 and the text well before that, so the pointer is inside the
    // control and the link must keep its normal colour.
    MoveTo(CPoint(145, text.CenterPoint().y));  // in the control, beside the text
    EXPECT_TRUE(ShowsOnly(area, kRed, {kGreen, kBlue}));
    MoveTo(text.CenterPoint());
    EXPECT_TRUE(ShowsOnly(area, kGreen, {kRed, kBlue}));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    EXPECT_TRUE(ShowsOnly(area, kBlue, {kRed, kGreen}));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    EXPECT_TRUE(PumpUntil([&] { return handler.reports.size() >= 2; }));
    EXPECT_EQ(handler.reports, (std::vector<std::pair<UINT, UINT>>{{52, MSG_BUTTON_DOWN}, {52, MSG_BUTTON_UP}}));
    EXPECT_TRUE(g_shellCalls.empty());
    EXPECT_TRUE(ShowsOnly(area, kGreen, {kRed, kBlue}));
}

TEST_F(TextButtonsInDialogTest, HideButtonShowsItsTitleOnlyWhileThePointerIsInside) {
    const CRect area(10, 90, 230, 120);
    // With the pointer outside, only the label in its crtip colour is visible, and the title is in
    // none of its three colours.
    EXPECT_TRUE(ShowsOnly(area, kGrey, {kRed, kGreen, kBlue}));
    // Over the label: the title appears in its own colour.
    MoveTo(CPoint(14, 100));
    EXPECT_TRUE(hide->IsPointerInside());
    // Grey is not among the unwanted colours here, so the check says nothing about the label while
    // the title is shown.
    EXPECT_TRUE(ShowsOnly(area, kRed, {kGreen, kBlue}));
    const CRect title = hide->GetTitleRect();
    // The title starts more than 10 pixels right of the control's edge at 10, which leaves room
    // for the label before it.
    EXPECT_GT(title.left, 10 + 10);
    MoveTo(title.CenterPoint());
    EXPECT_TRUE(ShowsOnly(area, kGreen, {kRed, kBlue}));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    // Gives the dialog time to handle the press before the release is sent.
    Pump(30);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    EXPECT_TRUE(PumpUntil([&] { return handler.reports.size() >= 2; }));
    EXPECT_EQ(handler.reports, (std::vector<std::pair<UINT, UINT>>{{53, MSG_BUTTON_DOWN}, {53, MSG_BUTTON_UP}}));
    MoveTo(CPoint(235, 160));
    EXPECT_FALSE(hide->IsPointerInside());
    EXPECT_TRUE(ShowsOnly(area, kGrey, {kRed, kGreen, kBlue}));
}

}  // namespace
