// A rich edit on a tab page that a "div" file fills, hidden at first and shown by a real click on
// its tab, as applications lay out their pages: its text must show on screen like in a plain dialog.
#include <gtest/gtest.h>
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/COrvTabCtrl.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <string>

namespace {

using testpump::PumpUntil;

bool Dark(COLORREF c) { return c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; }

class RichEditInTabPageTest : public ::testing::Test {
protected:
    void Open(const char* page) {
        testfiles::WriteBytes(ContainersTestSkin::Folder() + L"xml\\rich_page.xml", page);
        dialog = new CDlgBase(102, nullptr);
        dialog->SetXmlContent(
            L"<dlg width='420' height='300' crbk='FFFFFF'><body>"
            L"<tabctrl id='50' name='tabs' pos='10,10,410,290' tab-height='30' item-width='90' crtext='000000'>"
            L"<tab name='first' title='First' pos='0,30,-0,-0' active='true'>"
            L"<rect pos='0,0,-0,-0' color='C0E0FF'/></tab>"
            L"<tab name='second' title='Second' pos='0,30,-0,-0' div='xml\\rich_page.xml'/>"
            L"</tabctrl></body></dlg>");
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        tab = dynamic_cast<COrvTabCtrl*>(dialog->GetControl(50u));
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(tab->GetItemCount(), 2);
        rich = dynamic_cast<COrvRichEdit*>(tab->GetItem(1)->pControl->GetControl(CString(L"rich")));
        ASSERT_NE(rich, nullptr);
        ASSERT_NE(rich->GetTextServices(), nullptr);
    }
    void TearDown() override {
        delete dialog;
        testpump::Pump(20);
    }
    void ShowSecondPage() {
        realinput::Approach how;
        how.waitMs = 1000;
        realinput::Click(hwnd, POINT{10 + 90 + 45, 25}, how);
        ASSERT_TRUE(PumpUntil([&] { return tab->GetSelectItem() == 1; }));
        // The page may slide in; it has settled once the window has nothing left to paint.
        testpump::Pump(600);
        PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
    }
    // Dark pixels inside the rectangle, every second pixel of every second row.
    int DarkPixelsIn(const CRect& rc) {
        HDC dc = GetDC(hwnd);
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y += 2) {
            for (int x = rc.left; x < rc.right; x += 2) {
                if (Dark(GetPixel(dc, x, y))) ++n;
            }
        }
        ReleaseDC(hwnd, dc);
        return n;
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvTabCtrl* tab = nullptr;
    COrvRichEdit* rich = nullptr;
};

struct PageCase {
    const char* label;
    const char* pos;   // of the rich edit on the page
    const char* more;  // further attributes
    CRect expected;    // the rich edit's rectangle in the window once the page is placed
};

// Regression: a rich edit that scrolls by itself ("autovscroll") on a page loaded from a "div" file
// drew no text once its tab was clicked. Its text had been streamed in before the text services knew
// the control's rectangle, into a view of no size, and scrolled far past its end to keep the caret
// in view; placed on the page later, the view stayed there.
TEST_F(RichEditInTabPageTest, AutoScrollingRichEditOnADivFilePageShowsItsTextWhenItsTabIsClickedRegression) {
    CreateDirectoryW(ContainersTestSkin::Folder() + L"text", nullptr);
    testfiles::WriteBytes(
        ContainersTestSkin::Folder() + L"text\\page.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}{\\colortbl;\\red47\\green120\\blue192;}\n"
        "\\f0\\fs20{\\b\\cf1 Kestamo} shows the windowless controls, every one described by "
        "the skin.\\par\n\\par\nA second paragraph of plain text.\\par\n}\n");
    const PageCase cases[] = {
        {"title, fixed place", "20,20,360,200", "title=\"WWWWWWWW WWWWWWWW WWWWWWW WWWWWWWWW\"",
         CRect(30, 60, 370, 240)},
        {"RTF file, fixed place", "20,20,360,200", "file=\"text\\page.rtf\"", CRect(30, 60, 370, 240)},
        // Against the page's edges: no room at all until the page is placed.
        {"RTF file, page edges", "20,20,-20,-20", "file=\"text\\page.rtf\"", CRect(30, 60, 390, 270)},
    };
    for (const PageCase& c : cases) {
        std::string page =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div>\n"
            "  <rect name=\"frame\" pos=\"16,16,-16,-16\" color=\"FFFFFF\" crframe=\"7F8C99\" "
            "frame-width=\"1\"/>\n  <richedit name=\"rich\" pos=\"";
        page += c.pos;
        page += "\" multiline=\"1\" wordwrap=\"1\" autovscroll=\"1\" fontname=\"Tahoma\" fontwidth=\"13\" ";
        page += c.more;
        page += "/>\n</div>\n";
        Open(page.c_str());
        if (HasFatalFailure()) return;
        EXPECT_FALSE(rich->IsVisible()) << c.label;
        ShowSecondPage();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(rich->IsVisible()) << c.label;
        EXPECT_EQ(rich->GetRect(), c.expected) << c.label;
        POINT scrolled = {-1, -1};
        rich->SendTextMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled), nullptr);
        EXPECT_EQ(scrolled.y, 0) << c.label;
        EXPECT_GT(DarkPixelsIn(rich->GetRect()), 50) << c.label;
        delete dialog;
        dialog = nullptr;
    }
}

}  // namespace
