// The drop shadow: its kernel and computed picture, and real shadow windows under Xvfb that follow
// their dialog, hide with it and let clicks through.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/ScreenPixels.h"
#include "core/drawing/OrvGdiplus.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CWndShadow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <vector>

namespace {

using namespace testpump;

struct KernelCase {
    int dist2, r, t, h, d;
    int alpha;
};

// Whole-number results are where x87 and SSE roundings part: (2/3) x 255 is 170, not 169.
const KernelCase kKernelCases[] = {
    {0, 5, 0, 5, 150, 150},    {2, 5, 0, 5, 150, 114},    {9, 5, 0, 5, 150, 75},   {16, 5, 0, 5, 150, 50},
    {25, 5, 0, 5, 150, 25},    {26, 5, 0, 5, 150, 0},     {1, 2, 0, 2, 255, 170},  {4, 2, 0, 2, 255, 85},
    {16, 10, 5, 5, 150, 150},  {25, 10, 5, 5, 150, 150},  {64, 10, 5, 5, 150, 75}, {100, 10, 5, 5, 150, 25},
    {101, 10, 5, 5, 150, 0},   {49, 20, 0, 20, 255, 170}, {9, 5, 0, 5, 0, 0},      {441, 20, 0, 20, 255, 0},
    {400, 20, 0, 20, 255, 12},
};

TEST(CWndShadowKernel, ShadowKernelIsTheSameOnBothBitnesses) {
    for (const KernelCase& c : kKernelCases) {
        EXPECT_EQ(CWndShadow::KernelAlpha(c.dist2, c.r, c.t, c.h, c.d), c.alpha)
            << "dist2 " << c.dist2 << " r " << c.r << " t " << c.t << " h " << c.h << " d " << c.d;
    }
}

TEST(CWndShadowKernel, PreMultipliesTheColour) {
    EXPECT_EQ(CWndShadow::PreMultiply(RGB(255, 0, 0), 125), 0x7D7D0000u);
    EXPECT_EQ(CWndShadow::PreMultiply(RGB(0, 0, 255), 255), 0xFF0000FFu);
    EXPECT_EQ(CWndShadow::PreMultiply(RGB(255, 255, 255), 0), 0u);
}

BYTE AlphaAt(const std::vector<DWORD>& px, int width, int x, int y) {
    return static_cast<BYTE>(px[static_cast<size_t>(y) * width + x] >> 24);
}

TEST(CWndShadowKernel, DefaultShadowIsTheShapeMovedErodedAndBlurredButNotUnderTheParent) {
    CWndShadow shadow;
    ASSERT_TRUE(shadow.SetColor(RGB(255, 0, 0)));
    const int w = 40, h = 30;
    std::vector<int> left(h, 0), right(h, w);
    std::vector<DWORD> px;
    shadow.MakeShadow(px, w, h, left, right);
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h));
    struct {
        int x, y, alpha;
    } expect[] = {{35, 15, 125}, {39, 15, 25}, {20, 27, 75}, {20, 25, 125}, {20, 20, 0}, {0, 0, 0}, {34, 15, 0}};
    for (const auto& e : expect) EXPECT_EQ(AlphaAt(px, w, e.x, e.y), e.alpha) << e.x << "," << e.y;
    EXPECT_EQ(px[15 * w + 35], 0x7D7D0000u);  // red, premultiplied
}

TEST(CWndShadowKernel, SettersRefuseValuesOutOfRange) {
    CWndShadow s;
    EXPECT_FALSE(s.SetSize(21));
    EXPECT_FALSE(s.SetSize(-21));
    EXPECT_TRUE(s.SetSize(-20));
    EXPECT_FALSE(s.SetSharpness(21));
    EXPECT_TRUE(s.SetSharpness(20));
    EXPECT_FALSE(s.SetDarkness(256));
    EXPECT_FALSE(s.SetPosition(0, 21));
    EXPECT_FALSE(s.SetPosition(-21, 0));
    EXPECT_TRUE(s.SetPosition(20, -20));
    EXPECT_EQ(s.ShadowRect(CRect(100, 100, 200, 150)), CRect(140, 100, 200, 110));
}

TEST(CWndShadowKernel, EmptyOrHostileShapesGiveNoPixelsOutOfBounds) {
    CWndShadow s;
    std::vector<DWORD> px;
    s.MakeShadow(px, 0, 0, {}, {});
    EXPECT_TRUE(px.empty());
    s.MakeShadow(px, 10, 10, {}, {});  // no rows at all: an empty shape
    ASSERT_EQ(px.size(), 100u);
    for (DWORD p : px) EXPECT_EQ(p, 0u);
    s.SetSize(-20);
    s.MakeShadow(px, 10, 10, std::vector<int>(10, -50), std::vector<int>(10, 500));
    EXPECT_TRUE(px.empty());
}

// ---------------------------------------------------------------- real windows

// A plain window of one colour beneath the shadow that counts the presses reaching it.
int g_catcherDowns = 0;
COLORREF g_catcherColour = RGB(255, 255, 255);
LRESULT CALLBACK CatcherProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_LBUTTONDOWN) ++g_catcherDowns;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH fill = CreateSolidBrush(g_catcherColour);
        FillRect(dc, &ps.rcPaint, fill);
        DeleteObject(fill);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

HWND MakeCatcher(const CRect& screen, COLORREF colour = RGB(255, 255, 255)) {
    g_catcherColour = colour;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CatcherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvShadowCatcher";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, screen.left, screen.top, screen.Width(),
                             screen.Height(), nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(w);
    return w;
}

CRect WindowRectOf(HWND w) {
    CRect r;
    GetWindowRect(w, &r);
    return r;
}

const wchar_t kShadowXml[] =
    L"<dlg title='Shadowed' width='200' height='150' crbk='3060C0' shadow-size='10'>"
    L"<body/></dlg>";

class CWndShadowWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        g_catcherDowns = 0;
    }
    void TearDown() override {
        for (CDlgBase* d : owned) delete d;
        owned.clear();
        if (catcher) DestroyWindow(catcher);
        OrvSystem::Release();
        Pump(10);
    }
    CDlgBase* Open(const wchar_t* xml) {
        auto* d = new CDlgBase(102, nullptr);
        owned.push_back(d);
        d->SetXmlContent(xml);
        EXPECT_TRUE(d->Create(102u, nullptr));
        Pump(80);
        return d;
    }
    OrvSystem* sys = nullptr;
    HWND catcher = nullptr;
    std::vector<CDlgBase*> owned;
};

TEST_F(CWndShadowWindowTest, ShadowSizeMakesACentredShadowOwnedByTheDialog) {
    CDlgBase* d = Open(kShadowXml);
    HWND shadow = d->GetShadow().GetSafeHwnd();
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_EQ(GetWindow(shadow, GW_OWNER), d->GetSafeHwnd());
    wchar_t cls[64] = {};
    GetClassNameW(shadow, cls, 64);
    EXPECT_STREQ(cls, L"ZavikShadowWnd");
    const LONG ex = GetWindowLongW(shadow, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_TRUE(IsWindowVisible(shadow));
    CRect expected = WindowRectOf(d->GetSafeHwnd());
    expected.InflateRect(10, 10);
    EXPECT_EQ(WindowRectOf(shadow), expected);
}

// The dialog sets its shadow up before making it: the shadow is computed and pushed once, in its
// final size and place, not once more for each setting.
TEST_F(CWndShadowWindowTest, OpeningADialogComputesItsShadowOnce) {
    CDlgBase* d = Open(kShadowXml);
    ASSERT_TRUE(IsWindow(d->GetShadow().GetSafeHwnd()));
    EXPECT_EQ(d->GetShadow().GetComputeCount(), 1);
}

TEST_F(CWndShadowWindowTest, ShadowFollowsMovesWithoutBeingComputedAgain) {
    CDlgBase* d = Open(kShadowXml);
    HWND dlg = d->GetSafeHwnd(), shadow = d->GetShadow().GetSafeHwnd();
    ASSERT_TRUE(IsWindow(shadow));
    const int computed = d->GetShadow().GetComputeCount();
    EXPECT_GE(computed, 1);
    for (POINT to : {POINT{100, 120}, POINT{101, 120}, POINT{340, 200}}) {
        SetWindowPos(dlg, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(10);
        CRect expected = WindowRectOf(dlg);
        expected.InflateRect(10, 10);
        EXPECT_EQ(WindowRectOf(shadow), expected);
    }
    EXPECT_EQ(d->GetShadow().GetComputeCount(), computed);
    // The end of an interactive move at the same size keeps the picture.
    SendMessageW(dlg, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(d->GetShadow().GetComputeCount(), computed);
}

TEST_F(CWndShadowWindowTest, ShadowHidesWhileTheParentIsMaximisedOrHidden) {
    CDlgBase* d = Open(kShadowXml);
    HWND dlg = d->GetSafeHwnd(), shadow = d->GetShadow().GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(shadow));
    struct {
        int show;
        bool shadowVisible;
    } steps[] = {{SW_MAXIMIZE, false}, {SW_RESTORE, true},   {SW_HIDE, false},
                 {SW_SHOW, true},      {SW_MINIMIZE, false}, {SW_RESTORE, true}};
    for (const auto& s : steps) {
        ShowWindow(dlg, s.show);
        Pump(80);
        EXPECT_EQ(IsWindowVisible(shadow) != FALSE, s.shadowVisible) << "after ShowWindow " << s.show;
        EXPECT_EQ(d->GetShadow().IsShown() != FALSE, s.shadowVisible) << "after ShowWindow " << s.show;
    }
    CRect expected = WindowRectOf(dlg);
    expected.InflateRect(10, 10);
    EXPECT_EQ(WindowRectOf(shadow), expected);
}

TEST_F(CWndShadowWindowTest, ShadowIsDrawnAndLetsClicksThrough) {
    catcher = MakeCatcher(CRect(40, 40, 600, 500));
    Pump(30);
    CDlgBase* d = Open(kShadowXml);
    HWND dlg = d->GetSafeHwnd(), shadow = d->GetShadow().GetSafeHwnd();
    SetWindowPos(dlg, HWND_TOP, 150, 150, 0, 0, SWP_NOSIZE);
    Pump(80);
    const CRect wr = WindowRectOf(dlg);
    // Just outside the dialog's right edge, in the shadow's solid band.
    const POINT inShadow = {wr.right + 2, wr.top + wr.Height() / 2};
    const POINT beyond = {wr.right + 40, wr.top + wr.Height() / 2};
    const CRect sr = WindowRectOf(shadow);
    ASSERT_TRUE(sr.PtInRect(inShadow));
    EXPECT_NE(WindowFromPoint(inShadow), shadow);
    const COLORREF dark = screenpixels::At(inShadow), plain = screenpixels::At(beyond);
    EXPECT_EQ(plain, RGB(255, 255, 255));
    EXPECT_LT(GetRValue(dark) + GetGValue(dark) + GetBValue(dark), 3 * 200) << std::hex << dark;
    realinput::Click(nullptr, inShadow);
    EXPECT_TRUE(PumpUntil([] { return g_catcherDowns > 0; }, 2000));
}

// A composing desktop blends the shadow over the window beneath: each screen pixel is the shadow's
// own premultiplied pixel plus what lies beneath at the rest of the alpha. A bare X server shows the
// premultiplied pixels as they stand: a solid black frame around the dialog.
TEST_F(CWndShadowWindowTest, ShadowBlendsOverTheWindowBeneath) {
    if (!screenpixels::Composited()) GTEST_SKIP() << screenpixels::kNotComposited;
    const COLORREF under = RGB(40, 200, 120);
    catcher = MakeCatcher(CRect(40, 40, 600, 500), under);
    Pump(30);
    CDlgBase* d = Open(kShadowXml);
    HWND dlg = d->GetSafeHwnd();
    SetWindowPos(dlg, HWND_TOP, 150, 150, 0, 0, SWP_NOSIZE);
    Pump(80);
    const CRect wr = WindowRectOf(dlg), sr = WindowRectOf(d->GetShadow().GetSafeHwnd());
    // The picture the shadow pushed, made again for the dialog's rectangular shape.
    std::vector<DWORD> picture;
    d->GetShadow().MakeShadow(picture, wr.Width(), wr.Height(), std::vector<int>(wr.Height(), 0),
                              std::vector<int>(wr.Height(), wr.Width()));
    ASSERT_EQ(picture.size(), static_cast<size_t>(sr.Width()) * sr.Height());
    // The solid band beside the right edge, its fading rim, the band below and the corner.
    const POINT points[] = {{wr.right + 2, wr.CenterPoint().y},
                            {wr.right + 8, wr.CenterPoint().y},
                            {wr.CenterPoint().x, wr.bottom + 4},
                            {wr.right + 4, wr.bottom + 4}};
    for (const POINT& p : points) {
        const DWORD px = picture[static_cast<size_t>(p.y - sr.top) * sr.Width() + (p.x - sr.left)];
        EXPECT_GT(px >> 24, 0u) << "no shadow at " << p.x << "," << p.y;
        const COLORREF want = screenpixels::OverPremultiplied(px, under);
        const COLORREF seen = screenpixels::Awaited(p, want, 4);
        EXPECT_TRUE(screenpixels::Near(seen, want, 4))
            << p.x << "," << p.y << " alpha " << (px >> 24) << ": " << screenpixels::Text(seen) << " on the screen, "
            << screenpixels::Text(want) << " expected";
    }
}

// Regression: the shadow kept the dialog's "img-shadow" image as a raw pointer, and setting the
// attribute again deleted it: the next picture the shadow made (any resize) read the freed image.
// The shadow shares the image now, and is given the new one when the attribute sets one.
TEST_F(CWndShadowWindowTest, SettingTheShadowImageAgainLeavesTheShadowAPictureThatLives) {
    const CString folder = testfiles::TempFolder(L"shadowimg");
    ASSERT_TRUE(
        testfiles::WriteBytes(folder + L"red.bmp", testimages::Bmp(30, 30, [](int, int) { return RGB(220, 0, 0); })));
    ASSERT_TRUE(
        testfiles::WriteBytes(folder + L"green.bmp", testimages::Bmp(30, 30, [](int, int) { return RGB(0, 200, 0); })));
    catcher = MakeCatcher(CRect(40, 40, 600, 500));
    Pump(30);
    const CString xml = L"<dlg title='Pictured' width='200' height='150' crbk='3060C0' img-shadow='" + folder +
                        L"red.bmp' shadow-wlt='10' shadow-hlt='10' shadow-wrb='10' shadow-hrb='10'><body/></dlg>";
    CDlgBase* d = Open(xml.GetString());
    HWND dlg = d->GetSafeHwnd();
    ASSERT_NE(d->GetShadow().GetSafeHwnd(), nullptr);
    SetWindowPos(dlg, HWND_TOP, 150, 150, 0, 0, SWP_NOSIZE);
    Pump(80);
    auto band = [&] {
        const CRect wr = WindowRectOf(dlg);
        return screenpixels::At(POINT{wr.right + 4, wr.top + wr.Height() / 2});
    };
    ASSERT_TRUE(PumpUntil([&] { return band() == RGB(220, 0, 0); }, 2000)) << std::hex << band();

    // A value that does not load: the dialog lets its image go, the shadow keeps drawing its own
    // share, also when a resize makes the picture again.
    EXPECT_EQ(d->SetAttribute(L"img-shadow", folder + L"missing.bmp", FALSE), E_FAIL);
    // Other images loaded meanwhile take the freed memory, as a running program's do.
    std::vector<Gdiplus::Bitmap*> others;
    for (int i = 0; i < 16; ++i) others.push_back(new Gdiplus::Bitmap(30, 30, PixelFormat32bppARGB));
    SetWindowPos(dlg, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(80);
    EXPECT_TRUE(PumpUntil([&] { return band() == RGB(220, 0, 0); }, 2000)) << std::hex << band();
    for (Gdiplus::Bitmap* b : others) delete b;

    // A value that loads: the shadow draws the new image.
    EXPECT_EQ(d->SetAttribute(L"img-shadow", folder + L"green.bmp", FALSE), 0);
    SetWindowPos(dlg, nullptr, 0, 0, 240, 170, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(80);
    EXPECT_TRUE(PumpUntil([&] { return band() == RGB(0, 200, 0); }, 2000)) << std::hex << band();
}

TEST_F(CWndShadowWindowTest, DestroyingTheDialogTakesItsShadowAlong) {
    CDlgBase* d = Open(kShadowXml);
    HWND dlg = d->GetSafeHwnd(), shadow = d->GetShadow().GetSafeHwnd();
    ASSERT_TRUE(IsWindow(shadow));
    const LONG_PTR proc = GetWindowLongPtrW(dlg, GWLP_WNDPROC);
    EXPECT_NE(proc, 0);
    d->DestroyWindow();
    Pump(10);
    EXPECT_FALSE(IsWindow(shadow));
    EXPECT_EQ(d->GetShadow().GetSafeHwnd(), nullptr);
}

TEST_F(CWndShadowWindowTest, DialogWithoutShadowSettingsHasNone) {
    CDlgBase* d = Open(L"<dlg width='120' height='80'><body/></dlg>");
    EXPECT_EQ(d->GetShadow().GetSafeHwnd(), nullptr);
}

}  // namespace
