// Select boxes: grid geometry, items from XML, hover and selection looks read back from a real
// window, the record a click reports, and hostile grids and short item lists.
#include <gtest/gtest.h>
#include "tests/basic/ButtonHostWindow.h"
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "controls/basic/CSelectBox.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ButtonTestSkin;

// Checks select boxes that are loaded from XML, first with mouse events handed straight to the
// control and then with the real pointer over a host window. A click reaches the parent as a
// message carrying a record, and the two recorder classes copy that record so the tests can
// compare its kind, colour or picture number with the cell clicked. The window tests wait for the
// hover cell before they press, since real input arrives through the message queue. Screen pixels
// then show whether the frame, hover and selection looks match that state.
const COLORREF kBack = RGB(40, 40, 40);
// In the same order as the first eight items of kColourGrid, so cell k is compared with entry k.
const COLORREF kColours[] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),     RGB(200, 200, 0),
                             RGB(0, 200, 200), RGB(200, 0, 200), RGB(100, 100, 100), RGB(250, 250, 250)};

// Compares each channel on its own, since blending may round by a step or so. At the default
// tolerance 200 matches 203 but not 204. The channels are promoted to int before subtracting, so a
// negative difference does not wrap.
bool Near(COLORREF a, COLORREF b, int tolerance = 3) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Records the select box's reports together with a copy of the record they carried.
class ChoiceParent : public RecordingParent {
public:
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        // Copied during the call, so later checks do not depend on how long the sender keeps its
        // record. A message without a record is still passed on to the base class and counted
        // there.
        if (uMsg == MSG_BUTTON_DOWN && lParam) choices.push_back(*reinterpret_cast<const SelectBoxSelectInfo*>(lParam));
        return RecordingParent::OnMessage(uID, uMsg, wParam, lParam);
    }
    std::vector<SelectBoxSelectInfo> choices;
};

// The same recording for a host with a real window. Its 140 x 80 area leaves background visible
// round a grid that ends at (110, 60).
class ChoiceHost : public ButtonHostWindow {
public:
    ChoiceHost() : ButtonHostWindow(140, 80, kBack) {}
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == MSG_BUTTON_DOWN && lParam) choices.push_back(*reinterpret_cast<const SelectBoxSelectInfo*>(lParam));
        return ButtonHostWindow::OnMessage(uID, uMsg, wParam, lParam);
    }
    std::vector<SelectBoxSelectInfo> choices;
};

// A select box loaded from XML like a dialog loads it.
std::unique_ptr<CSelectBox> Load(COrvObject& parent, HWND hwnd, const wchar_t* xml) {
    // The document lives only until this function returns, so the box must have taken what it
    // needs from the XML by then.
    CXmlDocument doc;
    if (!doc.LoadText(xml)) return nullptr;
    std::unique_ptr<CSelectBox> box(
        dynamic_cast<CSelectBox*>(OrvSystem::CreateControlByName(L"selectbox", hwnd, &parent)));
    // A box that was made but refused its XML becomes null too, so callers have one failure to
    // test for.
    if (box && !box->Load(doc.GetChild(L"selectbox"), TRUE)) box.reset();
    return box;
}

// The position is 100 x 50, so four columns and two rows give 25 x 25 cells. The ninth item has no
// cell, and the hover colour begins with its alpha, 128, about half strength.
const wchar_t kColourGrid[] =
    L"<selectbox name='palette' pos='10,10,110,60' col='4' row='2' crframe='000000' crhover='128,255,255,255'>"
    L"<item color='C80000'/><item color='00C800'/><item color='0000C8'/><item color='C8C800'/>"
    L"<item color='00C8C8'/><item color='C800C8'/><item color='646464'/><item color='FAFAFA'/>"
    L"<item color='010203'/>"
    L"</selectbox>";

TEST(CSelectBoxTest, ItemsLoadInOrderAndThoseBeyondTheGridAreRefused) {
    ChoiceParent parent;
    auto box = Load(parent, nullptr, kColourGrid);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetClassName(), L"selectbox");
    EXPECT_FALSE(box->IsImageMode());
    EXPECT_EQ(box->GetColumns(), 4);
    EXPECT_EQ(box->GetRows(), 2);
    // Nine items were offered and eight kept, yet loading succeeded: an item too many does not
    // fail the box.
    EXPECT_EQ(box->GetColorCount(), 8);
    EXPECT_FALSE(box->SetColor(Gdiplus::Color(255, 1, 1, 1), -1));
    // Cells are numbered 0 to 7 in a 4 x 2 grid, so 8 is the first number refused and 7 the last
    // taken.
    EXPECT_FALSE(box->SetColor(Gdiplus::Color(255, 1, 1, 1), 8));
    EXPECT_TRUE(box->SetColor(Gdiplus::Color(255, 1, 1, 1), 7));
    EXPECT_EQ(box->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

TEST(CSelectBoxTest, PictureItemsSwitchImageModeOnEvenWhenTheyDoNotLoad) {
    ChoiceParent parent;
    auto box = Load(parent, nullptr,
                    L"<selectbox pos='0,0,60,30' col='3' row='1'>"
                    L"<item image='skin:btn_strip'/><item image='skin:btn_broken'/><item image='nowhere.png'/>"
                    L"<item image='icon.bmp'/><item image='strip.bmp'/></selectbox>");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsImageMode());
    // Five items were offered to three cells, two of them with pictures that fail to load. The
    // count must not pass the grid, and setting cell 1 again below leaves it at 3.
    EXPECT_EQ(box->GetImageCount(), 3);
    EXPECT_TRUE(box->SetItemImage(CString(L"icon.bmp"), 1));
    EXPECT_FALSE(box->SetItemImage(CString(L"strip.bmp"), -1));
    EXPECT_FALSE(box->SetItemImage(CString(L"nowhere.png"), 0));
    EXPECT_EQ(box->GetImageCount(), 3);
    TestCanvas canvas(80, 40, kBack);
    // Nothing is compared here: the drawing only has to finish after pictures have failed to load.
    box->Draw(canvas.DC(), CRect(0, 0, 80, 40));
}

TEST(CSelectBoxTest, GeometryFollowsTheGridTable) {
    // Cell size is the whole-number quotient, and half of what is left over goes before the first
    // cell. For 102 x 51 that gives 25 x 25 cells starting at x 1, y 0: x 100 gives 99 / 25 = 3,
    // while x 101 gives 100 / 25 = 4, past the last column. Points outside the cells give (-1,
    // -1).
    struct Case {
        CRect rc;
        CPoint point;
        CPoint cell;
    } const cases[] = {
        {CRect(0, 0, 100, 50), CPoint(0, 0), CPoint(0, 0)},      {CRect(0, 0, 100, 50), CPoint(99, 49), CPoint(3, 1)},
        {CRect(0, 0, 100, 50), CPoint(25, 24), CPoint(1, 0)},    {CRect(0, 0, 102, 51), CPoint(0, 10), CPoint(-1, -1)},
        {CRect(0, 0, 102, 51), CPoint(1, 10), CPoint(0, 0)},     {CRect(0, 0, 102, 51), CPoint(100, 49), CPoint(3, 1)},
        {CRect(0, 0, 102, 51), CPoint(101, 49), CPoint(-1, -1)}, {CRect(0, 0, 102, 51), CPoint(50, 50), CPoint(-1, -1)},
    };
    for (const Case& c : cases) {
        ChoiceParent parent;
        // A new box for each case, so a hover cell left by the case before cannot pass for a hit.
        auto box = Load(parent, nullptr, kColourGrid);
        box->SetRect(c.rc);
        box->OnMouseMove(0, c.point);
        EXPECT_EQ(box->GetHoverCell(), c.cell) << c.rc.Width() << " at " << c.point.x << "," << c.point.y;
    }
}

TEST(CSelectBoxTest, RegressionHostileGridsAndShortListsDrawAndClickSafely) {
    ChoiceParent parent;
    // No cell of any size: 500 columns across 100 pixels, 0 rows.
    auto box =
        Load(parent, nullptr, L"<selectbox pos='0,0,100,50' col='500' row='0'><item color='FF0000'/></selectbox>");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetRows(), 1);
    TestCanvas canvas(120, 60, kBack);
    box->Draw(canvas.DC(), CRect(0, 0, 120, 60));
    // 100 / 500 is 0 in whole pixels, so there is no cell to paint and the background must stay
    // exactly as it was.
    EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 100, 50), kBack, 0), 0);
    box->OnMouseMove(0, CPoint(10, 10));
    box->OnLButtonDown(0, CPoint(10, 10));
    EXPECT_EQ(box->GetHoverCell(), CPoint(-1, -1));
    EXPECT_TRUE(parent.messages.empty());
    // Zero and negative counts must end up as at least one column, and a huge one is held to 4096,
    // which bounds the size of the grid.
    for (LPCWSTR bad : {L"0", L"-3", L"2147483647"}) {
        box->SetAttribute(L"col", bad, TRUE);
        EXPECT_GE(box->GetColumns(), 1);
        EXPECT_LE(box->GetColumns(), 4096);
    }

    // Two colours in a 4 x 2 grid: a click on an empty cell reports nothing and reads nothing.
    auto shortList = Load(parent, nullptr,
                          L"<selectbox pos='0,0,100,50' col='4' row='2'><item color='FF0000'/><item color='00FF00'/>"
                          L"</selectbox>");
    shortList->OnMouseMove(0, CPoint(80, 40));
    shortList->OnLButtonDown(0, CPoint(80, 40));
    // (80, 40) falls in column 3, row 1, which is cell 7 with only two colours loaded. The
    // selection still moves there; only the report is held back.
    EXPECT_EQ(shortList->GetSelectedCell(), CPoint(3, 1));
    EXPECT_TRUE(parent.choices.empty());
    shortList->Draw(canvas.DC(), CRect(0, 0, 120, 60));
    shortList->OnMouseMove(0, CPoint(30, 10));
    shortList->OnLButtonDown(0, CPoint(30, 10));
    ASSERT_EQ(parent.choices.size(), 1u);
    // Kind 1 marks a colour record. (30, 10) is cell 1, the second item, hence green.
    EXPECT_EQ(parent.choices[0].kind, 1);
    EXPECT_EQ(parent.choices[0].colour.GetValue(), Gdiplus::Color::MakeARGB(255, 0, 255, 0));

    // Fewer rows after loading: the items keep their order, those without a cell are not drawn.
    auto shrinking = Load(parent, nullptr, kColourGrid);
    shrinking->SetAttribute(L"row", L"1", TRUE);
    shrinking->Draw(canvas.DC(), CRect(0, 0, 120, 60));
    shrinking->OnMouseMove(0, CPoint(20, 30));
    // Drawn again with the pointer inside the box, so the hover look is also tried while there are
    // more items than cells.
    shrinking->Draw(canvas.DC(), CRect(0, 0, 120, 60));
}

// The palette in a real window: cells, hover and selection read back; a click reports its cell.
TEST(CSelectBoxWindowTest, AClickReportsTheCellAndTheLooksAreOnScreen) {
    ChoiceHost host;
    ASSERT_NE(host.Hwnd(), nullptr);
    std::unique_ptr<CSelectBox> loaded = Load(host, host.Hwnd(), kColourGrid);
    ASSERT_NE(loaded, nullptr);
    // Ownership leaves the unique_ptr before the host gets the box, so the two cannot both delete
    // it.
    CSelectBox* box = loaded.release();
    host.SetControl(box);
    SetForegroundWindow(host.Hwnd());
    host.Settle();
    host.Clear();

    // 25 x 25 cells from (10, 10): the inside of cell k starts one pixel in.
    auto centre = [](int k) { return POINT{10 + (k % 4) * 25 + 12, 10 + (k / 4) * 25 + 12}; };
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(Near(host.ScreenPixel(centre(k).x, centre(k).y), kColours[k])) << k;
    EXPECT_EQ(host.ScreenPixel(10, 20), RGB(0, 0, 0));   // the grid's left line
    // 10 + 4 * 25 = 110 is the rectangle's exclusive right edge, so the closing line lies one
    // pixel beyond the last cell.
    EXPECT_EQ(host.ScreenPixel(110, 20), RGB(0, 0, 0));  // its closing right line
    EXPECT_EQ(host.ScreenPixel(5, 5), kBack);

    realinput::MoveTo(host.Hwnd(), centre(6));
    // Cell 6 is column 6 % 4 = 2, row 6 / 4 = 1. Waiting for it ensures the press that follows
    // lands on a box that already knows where the pointer is.
    ASSERT_TRUE(host.PumpUntil([&] { return box->GetHoverCell() == CPoint(2, 1); }));
    host.Settle();
    // Half-strong white over the grey cell.
    EXPECT_TRUE(Near(host.ScreenPixel(centre(6).x, centre(6).y), RGB(178, 178, 178), 4));
    EXPECT_TRUE(Near(host.ScreenPixel(centre(5).x, centre(5).y), kColours[5]));

    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(host.PumpUntil([&] { return !host.choices.empty(); }));
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].kind, 1);
    EXPECT_EQ(host.choices[0].colour.GetValue(), Gdiplus::Color::MakeARGB(255, 100, 100, 100));
    // The first message since the clear comes from the click, so moving over the cells must send
    // none.
    EXPECT_EQ(host.messages[0].id, box->GetID());
    EXPECT_EQ(box->GetSelectedCell(), CPoint(2, 1));
    host.Settle();
    // Selected: a white frame one pixel inside the cell, no hover look over it.
    const int left = 10 + 2 * 25, top = 10 + 25;
    EXPECT_TRUE(Near(host.ScreenPixel(left + 1, top + 12), RGB(254, 254, 254)));
    EXPECT_TRUE(Near(host.ScreenPixel(left + 12, top + 1), RGB(254, 254, 254)));
    // The pointer is still on the cell, so its plain colour here shows that selecting removed the
    // hover look.
    EXPECT_TRUE(Near(host.ScreenPixel(centre(6).x, centre(6).y), kColours[6]));

    // Moving on the selected cell shows no hover; a second click on it reports nothing.
    realinput::MoveTo(host.Hwnd(), POINT{centre(6).x + 3, centre(6).y});
    // There is no change to wait for when nothing should happen, so the test pumps for a fixed
    // time and then looks. Three pixels to the right is still inside cell 6.
    testpump::Pump(60);
    EXPECT_EQ(box->GetHoverCell(), CPoint(-1, -1));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    testpump::Pump(100);
    // The earlier report is still the only one, so clicking the selected cell again added nothing.
    EXPECT_EQ(host.choices.size(), 1u);

    // Another cell: its colour and number go out.
    realinput::MoveTo(host.Hwnd(), centre(1));
    ASSERT_TRUE(host.PumpUntil([&] { return box->GetHoverCell() == CPoint(1, 0); }));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(host.PumpUntil([&] { return host.choices.size() == 2; }));
    EXPECT_EQ(host.choices[1].colour.GetValue(), Gdiplus::Color::MakeARGB(255, 0, 200, 0));
}

// Picture mode in a real window: a click on a cell reports kind 0 with the cell's number, which the
// box keeps as its chosen picture (the skin chooser's picture page goes by it).
TEST(CSelectBoxWindowTest, APictureCellClickReportsItsNumber) {
    ChoiceHost host;
    ASSERT_NE(host.Hwnd(), nullptr);
    // Six pictures leave two of the eight cells empty. The pictures are all the same, so only the
    // reported number can tell one cell from another.
    std::unique_ptr<CSelectBox> loaded =
        Load(host, host.Hwnd(),
             L"<selectbox name='pictures' pos='10,10,110,60' col='4' row='2' crframe='000000'>"
             L"<item image='icon.bmp'/><item image='icon.bmp'/><item image='icon.bmp'/><item image='icon.bmp'/>"
             L"<item image='icon.bmp'/><item image='icon.bmp'/></selectbox>");
    ASSERT_NE(loaded, nullptr);
    CSelectBox* box = loaded.release();
    ASSERT_TRUE(box->IsImageMode());
    host.SetControl(box);
    SetForegroundWindow(host.Hwnd());
    host.Settle();
    host.Clear();
    auto centre = [](int k) { return POINT{10 + (k % 4) * 25 + 12, 10 + (k / 4) * 25 + 12}; };
    // Going from 5 back to 2 covers both rows and shows that a later, lower number replaces the
    // chosen picture.
    for (int cell : {5, 2}) {
        const size_t before = host.choices.size();
        realinput::MoveTo(host.Hwnd(), centre(cell));
        ASSERT_TRUE(host.PumpUntil([&] { return box->GetHoverCell() == CPoint(cell % 4, cell / 4); })) << cell;
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
        // Compared with the count before this click, so exactly one new report is awaited and
        // back() is the one it sent.
        ASSERT_TRUE(host.PumpUntil([&] { return host.choices.size() == before + 1; })) << cell;
        EXPECT_EQ(host.choices.back().kind, 0) << cell;
        EXPECT_EQ(host.choices.back().imageIndex, cell);
        EXPECT_EQ(box->GetSelectedImage(), cell);
        EXPECT_EQ(box->GetSelectedCell(), CPoint(cell % 4, cell / 4));
    }
}

}  // namespace
