// The list control without a window: rows inserted and deleted against a plain reference model,
// rows from XML, hostile values, where the view lies after a drawing, and link reports for rows
// that are gone.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvListCtrl.h"
#include "core/xml/CXmlDocument.h"
#include "tests/items/ListTestSkin.h"
#include <memory>
#include <random>
#include <vector>

namespace {

// Stands in for the window that owns the list. It keeps each control message for later reading and
// answers an update request on the spot, so the list can go through its draw and invalidate cycle
// with no message loop.
class ParentStub : public COrvObject {
public:
    struct Message {
        UINT id, msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({uID, uMsg, wParam, lParam});
        return 0;
    }
    // A request with bUpdate set is passed straight on to the control as SetUpdate(FALSE, 0), so
    // its next Draw has to render again. Reports without bUpdate, or without a control, are only
    // counted.
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* pControl) override {
        ++updates;
        if (bUpdate && pControl) pControl->SetUpdate(FALSE, 0);
        return 0;
    }
    std::vector<Message> messages;
    int updates = 0;
};

// A 32-bit memory surface standing for the window's paint buffer.
class Canvas {
public:
    // The negative height makes the bitmap top-down, so row 0 is the upper edge, and 32 bits a
    // pixel leave no padding at the end of a row. Pixel relies on both when it indexes the memory
    // as y * width + x.
    Canvas(int width, int height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // The screen DC only lends its format to the bitmap and the memory DC. Both live on
        // without it, so it can be released within the constructor.
        HDC screen = GetDC(nullptr);
        m_bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc.CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap);
        m_width = width;
        m_height = height;
    }
    // The bitmap has to be out of the DC before DeleteObject, since GDI does not delete a bitmap
    // that is still selected. m_dc itself is destroyed after this body, so it is still valid here.
    ~Canvas() {
        SelectObject(m_dc.GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
    }
    // What lies beneath the list is drawn again before each paint, as a window does.
    CDC& DC() {
        // Without this fill a translucent background would be blended over the previous paint, and
        // a pixel's value would depend on how often the test had drawn before.
        m_dc.FillSolidRect(0, 0, m_width, m_height, RGB(0, 0, 0));
        return m_dc;
    }
    // GDI may still hold drawing calls in its batch, so it is flushed before the memory is read
    // directly. The bytes also change order: the bitmap holds red in bits 16 to 23, a COLORREF in
    // bits 0 to 7, so the stored value 0x000000FF comes back as RGB(0, 0, 255). The point must lie
    // on the canvas, as nothing checks it.
    COLORREF Pixel(int x, int y) const {
        GdiFlush();
        const DWORD p = m_bits[y * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Gives every test a fresh list of 200 x 120 pixels. The numbers in the tests follow from that
// size and the list's defaults: rows 50 high and 192 wide, which leaves a strip of 8 pixels at the
// right for the bar.
class COrvListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ListTestSkin::Ensure();
        list = std::make_unique<COrvListCtrl>(nullptr, &parent);
        list->SetRect(CRect(0, 0, 200, 120));
    }
    int Append(LPCWSTR title, int check = -1) {
        return list->InsertItem(-1, title, check, Gdiplus::Color(0), -1, CString(), CString(), CString(), CString(),
                                Gdiplus::Color(0));
    }
    // Replaces the fixture's list with one built from XML, so pointers taken from the earlier list
    // are dead afterwards. A failed ASSERT leaves only this helper and the calling test runs on.
    // The document is gone when the helper returns, so the tests read only what the list has taken
    // over.
    void Load(const CString& xml) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadText(xml));
        CXmlNode root = doc.GetChild(L"listctrl");
        ASSERT_TRUE(root.IsValid());
        list = std::make_unique<COrvListCtrl>(nullptr, &parent);
        ASSERT_TRUE(list->Load(root, TRUE));
        // The rectangle is set after loading, so rows from XML are laid out against the same
        // 120-pixel view as rows inserted by hand.
        list->SetRect(CRect(0, 0, 200, 120));
    }
    // Declared before the list because members are destroyed in reverse order: the list holds a
    // pointer to the parent and has to go first.
    ParentStub parent;
    std::unique_ptr<COrvListCtrl> list;
};

TEST_F(COrvListCtrlTest, InsertPutsRowsWhereAskedAndReturnsTheirIndex) {
    struct Case {
        int index;
        LPCWSTR title;
        int expected;
    };
    // A negative index or one past the end appends; the others insert before the row now at that
    // place. Traced: a, then a b, then c a b after index 0, then c a d b after index 2, and 99 and
    // -7 put e and f at the end as 4 and 5.
    const Case cases[] = {{-1, L"a", 0}, {-1, L"b", 1}, {0, L"c", 0}, {2, L"d", 2}, {99, L"e", 4}, {-7, L"f", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(list->InsertItem(c.index, c.title, -1, Gdiplus::Color(0), -1, CString(), CString(), CString(),
                                   CString(), Gdiplus::Color(0)),
                  c.expected)
            << CString(c.title).ToUtf8();
    const LPCWSTR order[] = {L"c", L"a", L"d", L"b", L"e", L"f"};
    ASSERT_EQ(list->GetItemCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(list->GetItemInfo(i)->strTitle == order[i]) << i;
    // Index 6 is the first one past the last row and -1 the first one before row 0. Both ends must
    // give the empty answers: nullptr, -1 and FALSE.
    EXPECT_EQ(list->GetItemInfo(6), nullptr);
    EXPECT_EQ(list->GetItemInfo(-1), nullptr);
    EXPECT_EQ(list->GetItemCheck(6), -1);
    EXPECT_FALSE(list->DeleteItem(6));
    EXPECT_FALSE(list->DeleteItem(-1));
}

// Random inserts, deletes, checks and clears against a plain vector: the same order, checks,
// rectangles and bar after every step.
TEST_F(COrvListCtrlTest, RandomOperationsMatchAPlainReferenceModel) {
    struct Ref {
        CString title;
        int check;
    };
    std::vector<Ref> ref;
    // The seed is fixed and mt19937 yields the same numbers everywhere, so a failure at a given
    // step can be repeated.
    std::mt19937 random(20240611u);
    int serial = 0;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(random() % 100);
        const int n = static_cast<int>(ref.size());
        // Of 100 rolls 55 insert, 30 delete, 14 set a check and one clears. The list therefore
        // tends to grow by about a quarter of a row a step until a clear takes it back to nothing.
        if (op < 55) {
            const int at = static_cast<int>(random() % (n + 3)) - 1;  // -1 .. n + 1
            CString title;
            title.Format(L"r%d", serial++);
            const int check = static_cast<int>(random() % 3) - 1;
            const int index = list->InsertItem(at, title, check, Gdiplus::Color(0), -1, CString(), CString(), CString(),
                                               CString(), Gdiplus::Color(0));
            // Index n is the end already, so it gives the same place as an append. With n = 3, the
            // indices -1, 3 and 4 all lead to 3.
            const int expected = (at < 0 || at >= n) ? n : at;
            ASSERT_EQ(index, expected) << step;
            ref.insert(ref.begin() + expected, Ref{title, check});
        } else if (op < 85) {
            // Runs from -1 to n, so both invalid neighbours of the valid range come up, and an
            // empty list still has two values to draw from.
            const int at = static_cast<int>(random() % (n + 2)) - 1;
            const BOOL ok = list->DeleteItem(at);
            ASSERT_EQ(ok != FALSE, at >= 0 && at < n) << step;
            if (ok) ref.erase(ref.begin() + at);
        } else if (op < 99) {
            // An empty list has no row to check, and the modulo by n below would divide by zero.
            // Skipping the comparisons is no loss because the step has changed nothing.
            if (n == 0) continue;
            const int at = static_cast<int>(random() % n);
            const int check = static_cast<int>(random() % 2);
            list->SetItemCheck(at, check);
            ref[static_cast<size_t>(at)].check = check;
        } else {
            list->ClearItems();
            ref.clear();
        }
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(ref.size())) << step;
        // Comparing every row costs time in proportion to the list, so it runs on each 50th step
        // and whenever fewer than 8 rows are left, where the edges lie. Count and bar are compared
        // after each step that changes something.
        if (step % 50 == 0 || ref.size() < 8) {
            for (size_t i = 0; i < ref.size(); ++i) {
                const int k = static_cast<int>(i);
                ASSERT_TRUE(list->GetItemInfo(k)->strTitle == ref[i].title) << step << " " << i;
                ASSERT_EQ(list->GetItemCheck(k), ref[i].check) << step << " " << i;
                // Row rectangles are in the list's own coordinates and do not move with the view.
                // Their width stays 192 even while the bar is hidden, as with one or two rows
                // here.
                ASSERT_EQ(list->GetItemRect(k), CRect(0, k * 50, 192, (k + 1) * 50)) << step << " " << i;
            }
        }
        const int total = static_cast<int>(ref.size()) * 50;
        ASSERT_EQ(list->GetVScroll()->GetScrollMaxRange(), total) << step;
        // The bar appears only when the rows are higher than the view: two rows make 100 and need
        // none, three make 150 and do.
        ASSERT_EQ(list->GetVScroll()->GetShow() != FALSE, total > 120) << step;
    }
}

TEST_F(COrvListCtrlTest, RowsLoadFromXmlWithTheirTextsChecksPicturesAndColours) {
    CString xml;
    // Row one has its texts, colour and link, row two an empty check and a transparent back
    // colour, row three a picture file that is missing, and row four nothing at all, which still
    // has to count as a row. The two %s take the check picture and then row two's picture.
    xml.Format(
        L"<listctrl row-height='30' img-check='%s'>"
        L"<row id='first' title='One' check='1' time='10:00' crtext='FF0000' link1='Open' linkaction1='link:a'/>"
        L"<row title='Two' check='' image='%s' right-img='3' crback='0,0,0,0'/>"
        L"<row title='Three' content='More' image='nosuchpicture.bmp' link2='Go' linkaction2='link:b'/>"
        L"<row/>"
        L"</listctrl>",
        ListTestSkin::Picture(L"check.bmp").GetString(), ListTestSkin::Picture(L"picture.bmp").GetString());
    Load(xml);
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetRowHeight(), 30);
    EXPECT_EQ(list->GetCheckCell(), CSize(ListTestSkin::kCheck, ListTestSkin::kCheck));
    const ListRowInfo* one = list->GetItemInfo(0);
    EXPECT_TRUE(one->strId == L"first");
    EXPECT_EQ(one->nCheck, 1);
    EXPECT_TRUE(one->strTime == L"10:00");
    EXPECT_TRUE(one->bUseTitleColor);
    EXPECT_EQ(one->clrText.GetValue(), Gdiplus::Color(255, 255, 0, 0).GetValue());
    EXPECT_TRUE(one->Links().strLinkAction1 == L"link:a");
    const ListRowInfo* two = list->GetItemInfo(1);
    // An empty check attribute counts as no check, -1, and not as an unchecked 0.
    EXPECT_EQ(two->nCheck, -1);
    ASSERT_NE(two->pImage, nullptr);
    EXPECT_EQ(two->sizeImage, CSize(ListTestSkin::kPicture, ListTestSkin::kPicture));
    EXPECT_EQ(two->nRightImageIndex, 3);
    // The row names a crback, but with alpha 0 it counts as having no background of its own.
    EXPECT_FALSE(two->bUseBackColor);
    // A picture that does not load leaves the row without one.
    EXPECT_EQ(list->GetItemInfo(2)->pImage, nullptr);
    EXPECT_TRUE(list->GetItemInfo(2)->strContent == L"More");
    EXPECT_FALSE(list->IsSingleLine());
    EXPECT_TRUE(list->GetItemInfo(3)->strTitle.IsEmpty());
    EXPECT_EQ(list->GetVScroll()->GetScrollMaxRange(), 120);
    EXPECT_FALSE(list->GetVScroll()->GetShow());  // 4 x 30 fits 120
}

TEST_F(COrvListCtrlTest, HostileValuesAreTakenSafely) {
    EXPECT_EQ(list->SetAttribute(L"img-check", L"", TRUE), E_FAIL);
    EXPECT_EQ(list->SetAttribute(L"img-sep", L"missing.png", TRUE), E_FAIL);
    EXPECT_EQ(list->SetAttribute(L"font-title", L"nosuchfont", TRUE), E_FAIL);
    EXPECT_EQ(list->SetAttribute(L"no-such", L"1", TRUE), E_FAIL);
    struct Case {
        LPCWSTR value;
        int height;
    };
    // The height is held between 1 and 4096: 0 and -5 become 1, 2000000000 becomes 4096, and 24
    // stays as it is.
    const Case heights[] = {{L"0", 1}, {L"-5", 1}, {L"2000000000", 4096}, {L"24", 24}};
    for (const Case& c : heights) {
        list->SetAttribute(L"row-height", c.value, FALSE);
        EXPECT_EQ(list->GetRowHeight(), c.height) << CString(c.value).ToUtf8();
    }
    // Huge rows and many of them still draw, scroll to the end and hit-test.
    list->SetAttribute(L"row-height", L"4096", FALSE);
    for (int i = 0; i < 1000; ++i) Append(L"tall");
    Canvas canvas(200, 120);
    // INT_MAX is far past the bar's range of 1000 x 4096 = 4,096,000. The view must stop where the
    // last row ends at its lower edge, at 4,096,000 - 120 = 4,095,880.
    list->GetVScroll()->SetScrollCurrentPos(INT_MAX);
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    EXPECT_EQ(list->GetLastViewRow(), 999);
    EXPECT_EQ(list->GetScrollOffset(), 1000LL * 4096 - 120);
    // Height 110 in the view is 4,095,990 in the rows, and row 999 begins at 4,091,904.
    list->OnControlMouseMove(0, CPoint(10, 110));
    EXPECT_EQ(list->GetHoverRow(), 999);
    // A check picture is cut into six cells whatever its width.
    EXPECT_EQ(list->SetAttribute(L"img-check", ListTestSkin::Picture(L"picture.bmp"), FALSE), 0);
    EXPECT_EQ(list->GetCheckCell().cx, 2);
    list->SetAttribute(L"row-height", L"1", FALSE);
    // A thousand rows one pixel high are drawn into an empty rectangle. Nothing is asserted after
    // it; the draw only has to return.
    list->SetRect(CRect(0, 0, 0, 0));
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
}

TEST_F(COrvListCtrlTest, EmptyListsAndListsShorterThanTheViewDrawAndTakeInput) {
    Canvas canvas(200, 120);
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    EXPECT_FALSE(list->OnControlMouseMove(0, CPoint(10, 10)));
    EXPECT_FALSE(list->OnControlLButtonDown(0, CPoint(10, 10)));
    EXPECT_FALSE(list->OnControlLButtonUp(0, CPoint(10, 10)));
    EXPECT_FALSE(list->OnControlLButtonDblClk(0, CPoint(10, 10)));
    EXPECT_FALSE(list->OnControlScroll(TRUE, 1, CPoint(10, 10)));
    // The view's background: white with 70 % of what lies beneath (black here) over it.
    const COLORREF empty = canvas.Pixel(100, 60);
    // 30 % of white over black is 0.3 x 255 = 76.5; the tolerance of 3 leaves room for rounding in
    // the blend.
    EXPECT_NEAR(GetRValue(empty), 77, 3);
    list->InsertItem(-1, L"", -1, Gdiplus::Color(0), -1, CString(), CString(), CString(), CString(),
                     Gdiplus::Color(255, 0, 0, 255));
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    EXPECT_EQ(canvas.Pixel(100, 25), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(100, 100), empty);        // below the only row
    // One row of 50 needs no bar, so the strip from 192 to 200 stays as the canvas was filled.
    EXPECT_EQ(canvas.Pixel(196, 25), RGB(0, 0, 0));  // the bar's strip is not the list's
}

// 4 rows of 50 in a 120-pixel view, the bar at 100 of 200: the rows from 40 pixels down are shown.
TEST_F(COrvListCtrlTest, ViewFollowsTheBarPosition) {
    const Gdiplus::Color colours[4] = {Gdiplus::Color(255, 255, 0, 0), Gdiplus::Color(255, 0, 255, 0),
                                       Gdiplus::Color(255, 0, 0, 255), Gdiplus::Color(255, 255, 255, 0)};
    for (const Gdiplus::Color& c : colours)
        list->InsertItem(-1, L"", -1, Gdiplus::Color(0), -1, CString(), CString(), CString(), CString(), c);
    ASSERT_EQ(list->GetVScroll()->GetScrollMaxRange(), 200);
    EXPECT_TRUE(list->GetVScroll()->GetShow());
    // The bar counts from 0 to 200, but the view can move only 200 - 120 = 80 pixels, so position
    // 100 means 100 x 80 / 200 = 40. The view then spans 40 to 160, which touches all four rows,
    // the last with 10 pixels.
    list->GetVScroll()->SetScrollCurrentPos(100);
    Canvas canvas(200, 120);
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    EXPECT_EQ(list->GetScrollOffset(), 40);
    EXPECT_EQ(list->GetFirstViewRow(), 0);
    EXPECT_EQ(list->GetLastViewRow(), 3);
    EXPECT_EQ(canvas.Pixel(50, 5), RGB(255, 0, 0));      // row 0 from 45
    EXPECT_EQ(canvas.Pixel(50, 15), RGB(0, 255, 0));     // row 1 from 50
    EXPECT_EQ(canvas.Pixel(50, 65), RGB(0, 0, 255));     // row 2
    EXPECT_EQ(canvas.Pixel(50, 115), RGB(255, 255, 0));  // row 3
    // Hit tests use the same offset.
    list->OnControlMouseMove(0, CPoint(50, 65));
    // 65 in the view plus the offset of 40 is 105, inside row 2, which runs from 100 to 150.
    EXPECT_EQ(list->GetHoverRow(), 2);
    EXPECT_EQ(list->GetItemRect(2), CRect(0, 100, 192, 150));
}

TEST_F(COrvListCtrlTest, SeparatorsLieOnTheNextRowsTopUnderItsBackground) {
    // Only row 1 has a colour of its own. The line below row 0 lies at y = 30, the first pixel of
    // row 1, and is drawn before that row's background; rows 2 and 3 have none, so their lines at
    // 60 and 90 stay in sight.
    Load(L"<listctrl row-height='30' crsep='255,0,255'><row/><row crback='0,0,255'/><row/><row/></listctrl>");
    Canvas canvas(200, 120);
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    // Row 1's background covers the line below row 0; the next lines show on the rows' tops.
    EXPECT_EQ(canvas.Pixel(150, 30), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(150, 45), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(150, 60), RGB(255, 0, 255));
    EXPECT_EQ(canvas.Pixel(150, 90), RGB(255, 0, 255));
}

TEST_F(COrvListCtrlTest, ARepaintWithAValidCacheRendersNothingAgainAndMovesRebuildNothing) {
    for (int i = 0; i < 100; ++i) Append(L"row");
    Canvas canvas(200, 120);
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    ASSERT_TRUE(list->IsUpdate());
    // A row's cut flag is set by rendering; cleared by hand it stays cleared while the cache is valid.
    list->GetItemInfo(0)->bTitleCut = 7;
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    EXPECT_EQ(list->GetItemInfo(0)->bTitleCut, 7);
    // Moves within the hover row change nothing.
    list->OnControlMouseMove(0, CPoint(10, 10));
    list->Draw(canvas.DC(), CRect(0, 0, 200, 120));
    list->GetItemInfo(0)->bTitleCut = 7;
    EXPECT_FALSE(list->OnControlMouseMove(0, CPoint(20, 12)));
    EXPECT_TRUE(list->IsUpdate());
}

TEST_F(COrvListCtrlTest, LinkReportForARowThatNoLongerExistsDoesNothing) {
    list->InsertItem(-1, L"a", -1, Gdiplus::Color(0), -1, L"one", L"link:x", L"two", L"link:y", Gdiplus::Color(0));
    // A report whose row was deleted meanwhile, and one of a row far past the end.
    list->DeleteItem(0);
    EXPECT_EQ(list->OnControlMessage(list->GetControlID(), MSG_BUTTON_DOWN, 0, 1), 0);
    // As a WPARAM, -1 is the largest unsigned value, and narrowed to an int it is -1 again.
    // Together with the 5 below, the row is out of range at both ends.
    EXPECT_EQ(list->OnControlMessage(list->GetControlID(), MSG_BUTTON_DOWN, static_cast<WPARAM>(-1), 0), 0);
    EXPECT_EQ(list->OnControlMessage(list->GetControlID(), MSG_BUTTON_DOWN, 5, 7), 0);
}

}  // namespace
