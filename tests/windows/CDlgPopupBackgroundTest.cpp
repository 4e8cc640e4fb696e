// The popup's background picture with real windows under Xvfb: the three "bkmode" layouts and the
// picture-sized window of the image mode, and "bkalpha", all read back from the screen (a layered
// window's pushed image is only visible there).
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgPopup.h"
#include <cstdio>

namespace {

using namespace testpump;
using popuptest::Near;
using popuptest::OwnerWindow;
using popuptest::ScreenPixel;

// The picture: 60 x 40, every pixel a colour of its own position.
const int kPicWidth = 60;
const int kPicHeight = 40;
COLORREF PictureColour(int x, int y) { return RGB(4 * x, 4 * y, 100); }
// The owner's face (GRAY_BRUSH), seen where the popup lets it through.
const COLORREF kOwnerGrey = RGB(128, 128, 128);
const POINT kAt = {40, 40};

// A popup point that shows the picture's pixel src (within tolerance: stretched parts blend).
struct Sample {
    POINT at;
    POINT src;
    int tolerance;
};

struct BackgroundCase {
    const char* what;
    const wchar_t* attributes;  // of the popup element, besides bkimg
    bool atCreation;            // the picture and image mode given to Create instead of the XML
    SIZE size;                  // the popup window's
    Sample samples[4];
};

// Corners and the image mode's pixels map 1:1; the middle of a stretched part lands near its
// proportional source point.
const BackgroundCase kCases[] = {
    {"image mode: the picture's size wins over width and height",
     L"bkmode='image' width='120' height='80'",
     false,
     {60, 40},
     {{{0, 0}, {0, 0}, 2}, {{50, 30}, {50, 30}, 2}, {{59, 39}, {59, 39}, 2}, {{30, 5}, {30, 5}, 2}}},
    {"image mode at creation: the picture's size wins over the rectangle",
     L"",
     true,
     {60, 40},
     {{{0, 0}, {0, 0}, 2}, {{50, 30}, {50, 30}, 2}, {{59, 39}, {59, 39}, 2}, {{30, 5}, {30, 5}, 2}}},
    {"frame mode: four-pixel corners kept, the rest stretched",
     L"bkmode='frame' framesize='4' width='120' height='80'",
     false,
     {120, 80},
     {{{2, 2}, {2, 2}, 2}, {{117, 77}, {57, 37}, 2}, {{117, 2}, {57, 2}, 2}, {{60, 40}, {30, 20}, 10}}},
    {"no bkmode is the frame mode with its four-pixel frame",
     L"width='120' height='80'",
     false,
     {120, 80},
     {{{2, 2}, {2, 2}, 2}, {{117, 77}, {57, 37}, 2}, {{2, 77}, {2, 37}, 2}, {{60, 40}, {30, 20}, 10}}},
    {"mid mode: corners of the four edge sizes kept",
     L"bkmode='mid' width-lt='10' height-lt='6' width-rb='14' height-rb='8' width='120' height='80'",
     false,
     {120, 80},
     {{{8, 4}, {8, 4}, 2}, {{112, 76}, {52, 36}, 2}, {{108, 2}, {48, 2}, 2}, {{60, 40}, {30, 20}, 10}}},
};

class CDlgPopupBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        folder = testfiles::TempFolder(L"popupbk");
        picture = folder + L"picture.bmp";
        ASSERT_TRUE(testfiles::WriteBytes(picture, testimages::Bmp(kPicWidth, kPicHeight, PictureColour)));
        // The same picture with a fully transparent hole in its middle and an opaque black block.
        holed = folder + L"holed.png";
        ASSERT_TRUE(testfiles::WriteBytes(holed, testimages::Png(kPicWidth, kPicHeight, [](int x, int y) -> DWORD {
                                              if (x >= 20 && x < 40 && y >= 15 && y < 25) return 0;
                                              if (x >= 4 && x < 14 && y >= 26 && y < 36) return 0xFF000000u;
                                              const COLORREF c = PictureColour(x, y);
                                              return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) |
                                                     GetBValue(c);
                                          })));
        owner.Open(300, 300);
        Pump(30, Route::Direct);
    }
    void TearDown() override {
        owner.Close();
        Pump(20, Route::Direct);
        OrvSystem::Release();
        testfiles::RemoveFolder(folder);
    }
    // Shown at kAt with the given rectangle size, once its first image has been pushed.
    HWND Show(CDlgPopup* popup, BOOL created) {
        EXPECT_TRUE(created);
        HWND hwnd = popup->GetSafeHwnd();
        ShowWindow(hwnd, SW_SHOWNA);
        EXPECT_TRUE(PumpUntil([&] { return popup->GetPaintCount() > 0; }, 2000, Route::Direct));
        Pump(30, Route::Direct);
        return hwnd;
    }
    HWND OpenFromXml(const CString& attributes, const CString& file) {
        auto* popup = new CDlgPopup;
        popup->LoadXmlText(L"<popup " + attributes + L" autoclose='0' bkimg='" + file + L"'/>");
        return Show(popup, popup->Create(owner.hwnd, CRect(kAt.x, kAt.y, kAt.x + 10, kAt.y + 10), 1029));
    }
    void Close(HWND hwnd) {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 2000, Route::Direct));
    }
    COLORREF At(POINT p) { return ScreenPixel(kAt.x + p.x, kAt.y + p.y); }

    OwnerWindow owner;
    CString folder, picture, holed;
};

TEST_F(CDlgPopupBackgroundTest, EachBackgroundModeLaysThePictureOutAndSizesTheWindow) {
    for (const BackgroundCase& c : kCases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = nullptr;
        if (c.atCreation) {
            auto* popup = new CDlgPopup;
            popup->SetAutoClose(FALSE);
            hwnd = Show(popup, popup->Create(CWnd::FromHandle(owner.hwnd),
                                             CRect(kAt.x, kAt.y, kAt.x + 200, kAt.y + 200), 1029, picture, 0, 4));
        } else {
            hwnd = OpenFromXml(c.attributes, picture);
        }
        ASSERT_TRUE(IsWindow(hwnd));
        CRect wr;
        GetWindowRect(hwnd, &wr);
        EXPECT_EQ(wr, CRect(kAt.x, kAt.y, kAt.x + c.size.cx, kAt.y + c.size.cy));
        CRect client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.Size(), CSize(c.size));
        for (const Sample& s : c.samples) {
            const COLORREF got = At(s.at), want = PictureColour(s.src.x, s.src.y);
            EXPECT_TRUE(Near(got, want, s.tolerance))
                << "at " << s.at.x << "," << s.at.y << ": " << std::hex << got << " for " << want;
        }
        // Beyond the window the owner shows.
        EXPECT_EQ(At(POINT{c.size.cx + 2, c.size.cy / 2}), kOwnerGrey);
        Close(hwnd);
    }
}

// With per-pixel alpha the picture's transparent hole shows the owner. "bkalpha" 0 pushes the
// image opaque, so the hole shows as the black of the empty image; neither mode uses a colour key,
// so the picture's own black stays on the screen.
TEST_F(CDlgPopupBackgroundTest, BkAlphaZeroPushesThePictureOpaqueWithoutColourKey) {
    // Wine shows a pushed pixel of alpha 0 as a hole whatever the push's flags say.
    const bool holesAlwaysShow = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const struct {
        int bkalpha;
        COLORREF hole;
    } cases[] = {{1, kOwnerGrey}, {0, RGB(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bkalpha " << c.bkalpha);
        CString attributes;
        attributes.Format(L"bkmode='image' bkalpha='%d'", c.bkalpha);
        HWND hwnd = OpenFromXml(attributes, holed);
        ASSERT_TRUE(IsWindow(hwnd));
        CRect wr;
        GetWindowRect(hwnd, &wr);
        EXPECT_EQ(wr.Size(), CSize(kPicWidth, kPicHeight));
        if (c.hole == kOwnerGrey || !holesAlwaysShow)
            EXPECT_EQ(At(POINT{30, 20}), c.hole) << std::hex << At(POINT{30, 20});
        else
            std::printf(
                "note: under Wine a transparent pixel shows through an opaque push too; the hole of "
                "\"bkalpha\" %d is not checked\n",
                c.bkalpha);
        EXPECT_EQ(At(POINT{8, 30}), RGB(0, 0, 0)) << "a colour key cut the black out: " << std::hex << At(POINT{8, 30});
        EXPECT_TRUE(Near(At(POINT{5, 5}), PictureColour(5, 5), 2)) << std::hex << At(POINT{5, 5});
        EXPECT_TRUE(Near(At(POINT{50, 30}), PictureColour(50, 30), 2)) << std::hex << At(POINT{50, 30});
        Close(hwnd);
    }
}

}  // namespace
