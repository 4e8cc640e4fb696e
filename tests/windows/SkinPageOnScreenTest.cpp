// Claims of docs/skins.md checked in real dialogs with real input: the scroll bar example with the
// pictures the page shows (docs/pictures) draws its arrows, thumb and, under the pointer, its track
// in the colours the page names, read back from the screen; and a wheel notch moves a tree's view
// by what the page's example says.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvTreeCtrl.h"
#include "core/system/OrvSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <regex>
#include <string>

namespace {

using testpump::PumpUntil;

const COLORREF kBackground = RGB(255, 0, 255);
const COLORREF kTrack = RGB(200, 200, 200);
const COLORREF kThumb = RGB(48, 112, 192);
const COLORREF kArrowBack = RGB(230, 230, 230);
const COLORREF kArrowMark = RGB(60, 60, 60);

// The xml block that follows the strip's picture on the page; empty when the page shows none.
std::string StripExample(const std::string& page) {
    const size_t picture = page.find("![scroll strip](pictures/scroll_strip.png)");
    if (picture == std::string::npos) return std::string();
    const size_t open = page.find("```xml\n", picture);
    if (open == std::string::npos) return std::string();
    const size_t start = open + 7;
    const size_t close = page.find("```", start);
    return close == std::string::npos ? std::string() : page.substr(start, close - start);
}

class SkinPageOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = testfiles::ReadBytes(testfiles::WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
        ASSERT_FALSE(page.empty());
        folder = testfiles::TempFolder(L"skin_page");
        OrvSystem::Release();
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 0, 102, CString());
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        testpump::Pump(10);
        testfiles::RemoveFolder(folder);
    }
    // A modeless dialog of that body on a magenta ground, at 100, 100 and in front.
    CDlgBase* Show(const std::string& body, int width, int height) {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"page\" width=\"" +
                                std::to_string(width) + "\" height=\"" + std::to_string(height) +
                                "\" crbk=\"FF00FF\"><body>\n" + body + "</body></dlg>";
        CDlgBase* dialog =
            OrvSystem::CreateOrvDialog(CString::FromUtf8(xml.c_str()), nullptr, CString(), FALSE, 102, TRUE);
        if (!dialog) return nullptr;
        ::MoveWindow(dialog->GetSafeHwnd(), 100, 100, width, height, TRUE);
        ::SetForegroundWindow(dialog->GetSafeHwnd());
        testpump::Pump(100);
        return dialog;
    }

    std::string page;
    CString folder;
};

TEST_F(SkinPageOnScreenTest, TheScrollStripExampleDrawsTrackThumbAndArrowsInThePagesColours) {
    const std::string example = StripExample(page);
    ASSERT_FALSE(example.empty()) << "docs/skins.md shows no scroll strip with its example";
    for (const char* name : {"scroll_strip.png", "scroll_up.png", "scroll_down.png"}) {
        const std::string bytes =
            testfiles::ReadBytes(testfiles::WinPath((std::string(ORV_SOURCE_ROOT "/docs/pictures/") + name).c_str()));
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(testfiles::WriteBytes(folder + CString::FromUtf8(name), bytes));
    }
    CDlgBase* dialog = Show(example, 120, 240);
    ASSERT_NE(dialog, nullptr);
    const HWND wnd = dialog->GetSafeHwnd();
    auto* bar = dynamic_cast<COrvScrollVertical*>(dialog->GetControl(CString(L"bar")));
    ASSERT_NE(bar, nullptr);
    const CRect rc = bar->GetRect();
    const CRect thumb = bar->GetThumbRect();
    ASSERT_TRUE(bar->IsThumbShown());
    const int x = rc.left + rc.Width() / 2;
    const int trackY = (thumb.bottom + rc.bottom - bar->GetArrowLength()) / 2;
    ASSERT_GT(trackY, thumb.bottom);
    const auto becomes = [&](int px, int py, COLORREF want) {
        POINT at = {px, py};
        ::ClientToScreen(wnd, &at);
        COLORREF seen = 0;
        const bool ok = PumpUntil([&] { return screenpixels::Near(seen = screenpixels::At(at), want, 24); }, 2000);
        return ok ? std::string()
                  : "at " + std::to_string(px) + "," + std::to_string(py) + " " + screenpixels::Text(seen) +
                        " instead of " + screenpixels::Text(want);
    };
    // The pointer elsewhere: the track is not drawn, what lies beneath shows.
    realinput::MoveTo(wnd, POINT{rc.right + 40, rc.top + 40},
                      realinput::Approach{true, realinput::Rounding::Down, 500});
    EXPECT_EQ(becomes(x, trackY, kBackground), "");
    EXPECT_EQ(becomes(x, thumb.CenterPoint().y, kThumb), "") << "the thumb";
    EXPECT_EQ(becomes(rc.left + 1, rc.top + 2, kArrowBack), "") << "the up arrow";
    EXPECT_EQ(becomes(x, rc.top + 10, kArrowMark), "") << "the up arrow's mark";
    EXPECT_EQ(becomes(x, rc.bottom - 10, kArrowMark), "") << "the down arrow's mark";
    // Over the bar, beside the thumb: the track.
    realinput::MoveTo(wnd, POINT{rc.left + 2, trackY + 3}, realinput::Approach{true, realinput::Rounding::Down, 500});
    EXPECT_EQ(becomes(x, trackY, kTrack), "") << "the track";
    EXPECT_EQ(becomes(x, thumb.CenterPoint().y, kThumb), "") << "the thumb over the track";
}

// The page's example of a tree: that many rows of that height in a view of that height, and the
// pixels a notch moves its view. Real notches move it by that on average, each by that rounded
// down or up.
TEST_F(SkinPageOnScreenTest, AWheelNotchMovesATreesViewByWhatThePageSays) {
    std::smatch claim;
    ASSERT_TRUE(std::regex_search(
        page, claim,
        std::regex(R"((\d+) rows of\s+(\d+) pixels in a view of (\d+) pixels move by [^=]*= ([\d.]+) pixels a notch)")))
        << "the page gives no example of a notch's movement";
    const int rows = std::stoi(claim[1]), rowHeight = std::stoi(claim[2]), view = std::stoi(claim[3]);
    const double perNotch = std::stod(claim[4]);
    std::string body = "<treectrl name=\"tree\" pos=\"0,0,200," + std::to_string(view) + "\" row-height=\"" +
                       std::to_string(rowHeight) + "\"><column title=\"n\"/>";
    for (int i = 0; i < rows; ++i) body += "<node><item title=\"row\"/></node>";
    body += "</treectrl>\n";
    CDlgBase* dialog = Show(body, 240, view + 40);
    ASSERT_NE(dialog, nullptr);
    auto* tree = dynamic_cast<COrvTreeCtrl*>(dialog->GetControl(CString(L"tree")));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetNodeCount(), rows);
    const int notches = 20;
    const realinput::Approach how{true, realinput::Rounding::Down, 500};
    int before = tree->GetVirtualTop();
    ASSERT_EQ(before, 0);
    for (int i = 1; i <= notches; ++i) {
        realinput::Wheel(dialog->GetSafeHwnd(), POINT{100, view / 2}, -WHEEL_DELTA, how);
        ASSERT_TRUE(PumpUntil([&] { return tree->GetVirtualTop() > before; })) << "notch " << i;
        const int step = tree->GetVirtualTop() - before;
        EXPECT_TRUE(step == static_cast<int>(perNotch) || step == static_cast<int>(perNotch) + 1)
            << "notch " << i << " moved " << step;
        before = tree->GetVirtualTop();
    }
    EXPECT_NEAR(static_cast<double>(before) / notches, perNotch, 0.1) << before << " pixels in " << notches;
}

}  // namespace
