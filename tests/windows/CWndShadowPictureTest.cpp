// The drop shadow's picture mode with real windows under Xvfb: a dialog's "img-shadow" drawn in
// nine parts around it, the shadow window placed by the four edge sizes (the offsets play no part),
// read back from the screen at two dialog sizes.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "core/drawing/OrvGdiplus.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CWndShadow.h"
#include <memory>

namespace {

using namespace testpump;
using popuptest::Near;
using popuptest::ScreenPixel;

// The shadow picture: 40 x 40 in nine cells, split at columns 10 and 27 and rows 8 and 33, each of
// its own colour; the middle cell is transparent.
const int kPic = 40;
const COLORREF kCells[3][3] = {{RGB(220, 0, 0), RGB(0, 200, 0), RGB(0, 0, 220)},
                               {RGB(220, 220, 0), 0, RGB(220, 0, 220)},
                               {RGB(0, 220, 220), RGB(240, 140, 0), RGB(120, 0, 120)}};
int Band(int v, int first, int second) { return v < first ? 0 : v < second ? 1 : 2; }
DWORD ShadowPictureAt(int x, int y) {
    const int col = Band(x, 10, 27), row = Band(y, 8, 33);
    if (col == 1 && row == 1) return 0;
    const COLORREF c = kCells[row][col];
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Edge sizes given to the dialog: left 10, top 8, right 12, bottom 6. The right and bottom parts
// are drawn one pixel wider (13 and 7), so they match the picture's bands.
const CRect kEdges(10, 8, 12, 6);
const COLORREF kDialogColour = RGB(0x30, 0x60, 0xC0);

// A point of the shadow window (negative: from its right or bottom edge; kMiddle: its middle) and
// the picture cell expected there; cell (1, 1) is the transparent middle: the dialog shows.
const int kMiddle = 100000;
struct ShadowSample {
    int x, y;
    int col, row;
};
const ShadowSample kSamples[] = {
    {2, 2, 0, 0},
    {-2, 2, 2, 0},
    {2, -2, 0, 2},
    {-2, -2, 2, 2},
    {kMiddle, 3, 1, 0},
    {kMiddle, -2, 1, 2},
    {4, kMiddle, 0, 1},
    {-4, kMiddle, 2, 1},
    {-13, 2, 2, 0},
    {-14, 2, 1, 0},
    {2, -7, 0, 2},
    {2, -8, 0, 1},
    {kMiddle, kMiddle, 1, 1},
};

int Resolve(int v, int extent) { return v == kMiddle ? extent / 2 : v < 0 ? extent + v : v; }

CRect WindowRectOf(HWND w) {
    CRect r;
    GetWindowRect(w, &r);
    return r;
}

CRect Around(const CRect& wr) {
    return CRect(wr.left - kEdges.left, wr.top - kEdges.top, wr.right + kEdges.right, wr.bottom + kEdges.bottom);
}

class CWndShadowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override {
        delete dialog;
        dialog = nullptr;
        OrvSystem::Release();
        Pump(10);
        if (!folder.IsEmpty()) testfiles::RemoveFolder(folder);
    }
    CString folder;
    CDlgBase* dialog = nullptr;
};

TEST_F(CWndShadowPictureTest, PictureShadowIsDrawnInNinePartsAroundTheDialogByItsEdgeSizes) {
    folder = testfiles::TempFolder(L"shadowpic");
    const CString picture = folder + L"shadow.png";
    ASSERT_TRUE(testfiles::WriteBytes(picture, testimages::Png(kPic, kPic, ShadowPictureAt)));
    CString xml;
    xml.Format(
        L"<dlg title='Pictured' width='200' height='150' crbk='3060C0' img-shadow='%s' shadow-wlt='%d' "
        L"shadow-hlt='%d' shadow-wrb='%d' shadow-hrb='%d'><body/></dlg>",
        picture.GetString(), kEdges.left, kEdges.top, kEdges.right, kEdges.bottom);
    dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(xml);
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    HWND dlg = dialog->GetSafeHwnd(), shadow = dialog->GetShadow().GetSafeHwnd();
    ASSERT_TRUE(IsWindow(shadow));
    ASSERT_NE(dialog->GetShadow().GetShadowImage(), nullptr);

    for (SIZE size : {SIZE{200, 150}, SIZE{260, 180}}) {
        SCOPED_TRACE(testing::Message() << "dialog " << size.cx << " x " << size.cy);
        SetWindowPos(dlg, HWND_TOP, 150, 150, size.cx, size.cy, SWP_NOACTIVATE);
        const CRect wr(150, 150, 150 + size.cx, 150 + size.cy);
        // Growing redraws the shadow at the dialog's next paint.
        ASSERT_TRUE(PumpUntil([&] { return WindowRectOf(shadow) == Around(wr) && IsWindowVisible(shadow); }, 2000))
            << WindowRectOf(shadow).left << "," << WindowRectOf(shadow).top << "," << WindowRectOf(shadow).right << ","
            << WindowRectOf(shadow).bottom;
        ASSERT_EQ(WindowRectOf(dlg), wr);
        Pump(40);
        const CRect sr = WindowRectOf(shadow);
        for (const ShadowSample& s : kSamples) {
            const int x = sr.left + Resolve(s.x, sr.Width()), y = sr.top + Resolve(s.y, sr.Height());
            const COLORREF want = (s.col == 1 && s.row == 1) ? kDialogColour : kCells[s.row][s.col];
            const COLORREF got = ScreenPixel(x, y);
            EXPECT_TRUE(Near(got, want, 8))
                << "shadow point " << x - sr.left << "," << y - sr.top << ": " << std::hex << got << " for " << want;
        }
    }
}

// The computed shadow's offsets (5, 5 by default) do not move a picture shadow.
TEST_F(CWndShadowPictureTest, PictureShadowRectangleTakesTheEdgesAndNoOffset) {
    CWndShadow s;
    EXPECT_EQ(s.ShadowRect(CRect(100, 100, 200, 150)), CRect(105, 105, 205, 155));
    s.SetShadowImage(std::make_shared<Gdiplus::Bitmap>(kPic, kPic, PixelFormat32bppARGB), kEdges.left, kEdges.top,
                     kEdges.right, kEdges.bottom);
    EXPECT_EQ(s.ShadowRect(CRect(100, 100, 200, 150)), CRect(90, 92, 212, 156));
}

}  // namespace
