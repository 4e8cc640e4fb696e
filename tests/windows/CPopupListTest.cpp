// The drop-down list and the skin chooser on the real popup base: layout, real pointer and key
// input, reports, deletion while its own code runs, skin choices reaching every dialog, and
// open/close cycles that leave windows and memory as they were.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/RealInput.h"
#include "tests/windows/PopupTestSupport.h"
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgSkin.h"
#include "windows/CPopupList.h"
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testpump;

// One row of the layout table: three inputs, then what the list must work out from them. With
// descriptions a row's height depends on its distance from the selected row: 44 for the selected
// row, 33 next to it and 24 two away, so selecting row 1 gives 33, 44, 33. Without descriptions
// the three rows are 24 high.
struct LayoutCase {
    bool descriptions;
    int selected;
    int maxHeight;
    std::vector<int> heights;
    int content;
    int window;
    bool scrollBar;
};

// One rule for every row: the content is the rows as laid out plus the margins.
const LayoutCase kLayouts[] = {
    {false, 0, 0, {24, 24, 24}, 76, 76, false},  {true, 1, 0, {33, 44, 33}, 114, 114, false},
    {true, 0, 0, {44, 33, 24}, 105, 105, false}, {true, 2, 0, {24, 33, 44}, 105, 105, false},
    {false, 0, 60, {24, 24, 24}, 76, 60, true},  {false, 0, 200, {24, 24, 24}, 76, 200, false},
};

// Walks the table with a fresh list per case. The list is never opened, so the layout must be
// complete from the setters and AddItem alone, without a window. A maximum height of 0 sets no
// limit; 60 is below the content of 76 and brings the scroll bar, while 200 is above it and does
// not.
TEST(CPopupListLayout, ContentHeightFollowsTheRowsForAFirstOrLastSelectedRow) {
    for (const LayoutCase& c : kLayouts) {
        auto* list = new CPopupList();
        list->SetWidth(150);
        list->SetMaxHeight(c.maxHeight);
        for (int i = 0; i < 3; ++i) list->AddItem(L"row", c.descriptions ? L"about" : L"", L"v", 0, CString());
        list->SetCurSel(c.selected);
        int y = 2;
        // The expected top starts at the upper margin of 2 and grows by each row's height. For
        // heights 33, 44, 33 the tops are 2, 35 and 79, so a gap or overlap between rows fails
        // here.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->GetItemRect(i).top, y) << "row " << i;
            EXPECT_EQ(list->GetItemRect(i).Height(), c.heights[i]) << "row " << i;
            // The rows end 2 before the width of 150, or 10 before it when the scroll bar is
            // shown.
            EXPECT_EQ(list->GetItemRect(i).right, c.scrollBar ? 150 - 10 : 148);
            y += c.heights[i];
        }
        // Content is the row heights plus a margin of 2 above and below: 33 + 44 + 33 + 4 = 114.
        EXPECT_EQ(list->GetContentHeight(), c.content);
        EXPECT_EQ(list->GetScrollBar()->GetShow() != FALSE, c.scrollBar);
        // The bar is 8 wide and lies 1 inside the right, top and bottom edges of the 150 by 60
        // list. Its left edge at 141 leaves one pixel after the rows, which end at 140.
        if (c.scrollBar) {
            EXPECT_EQ(list->GetScrollBar()->GetRect(), CRect(141, 1, 149, 59));
        }
        delete list;  // never created: still the caller's
    }
}

// With two rows left after the first deletion, indexes 5 and 9 are out of range and must be
// refused with FALSE. Deleting row 0 twice then empties the list, which must leave the selection
// at -1 and the scroll offset at 0.
TEST(CPopupListLayout, DeletingTheSelectedLastRowSelectsTheOneBefore) {
    CPopupList list;
    for (int i = 0; i < 3; ++i) list.AddItem(L"row", L"", L"v", 0, CString());
    list.SetCurSel(2);
    EXPECT_TRUE(list.DeleteItem(2));
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_FALSE(list.DeleteItem(5));
    CString out;
    EXPECT_FALSE(list.GetItemName(9, out));
    list.DeleteItem(0);
    list.DeleteItem(0);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetScrollOffset(), 0);
}

// ---------------------------------------------------------------- real windows

// A dialog that records the list's reports and can act inside them.
class ReportDialog : public CDlgBase {
public:
    ReportDialog() : CDlgBase(102, nullptr) {}
    // The report is stored before the hook runs, so the hook already finds it in the vector. The
    // hook runs inside the list's own call, which lets a test close or destroy the list while the
    // list's code is still on the stack.
    LRESULT OnDlgMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override {
        reports.push_back({msg, lParam});
        if (onReport) onReport();
        return 0;
    }
    struct Report {
        UINT msg;
        LPARAM row;
    };
    // Grows for the life of the dialog and is not cleared between reports, so a test that reads
    // the first entry relies on no earlier report having come in.
    std::vector<Report> reports;
    // May stay empty, in which case reports are just recorded.
    std::function<void()> onReport;
};

// Writes a single-colour 24-bit bitmap to the temporary folder and returns its path. The name
// holds the process id and the size but not the colour, so a second call with the same size
// overwrites the first file. A test that needs two pictures at once must give them different
// sizes.
CString TempBmp(int w, int h, COLORREF colour) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString path;
    path.Format(L"%sorvlist_%lu_%dx%d.bmp", base, GetCurrentProcessId(), w, h);
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 9 needs 27 bytes and gets 28; a
    // width of 8 needs 24 and stays at 24.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> px(static_cast<size_t>(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &px[static_cast<size_t>(y) * stride + x * 3];
            // Pixels are stored blue first, then green, then red, the reverse of the order in
            // RGB().
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow straight after the two headers.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(px.size());
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, &fh, sizeof(fh), &put, nullptr);
    WriteFile(f, &ih, sizeof(ih), &put, nullptr);
    WriteFile(f, px.data(), static_cast<DWORD>(px.size()), &put, nullptr);
    CloseHandle(f);
    return path;
}

// Reads the composed screen, not a window's own drawing, so the result is the colour of whatever
// lies on top at that point. The point is in screen coordinates.
COLORREF ScreenPixel(POINT pt) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// Adds one to the int that the parameter points at. Returning TRUE keeps the enumeration going;
// FALSE would stop it at the first window.
BOOL CALLBACK CountWindow(HWND, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    return TRUE;
}

// Counts the thread's windows that are not child windows, hidden ones included, so a popup that
// was closed but not destroyed still shows up.
int ThreadWindows() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}

// Gives each test a new system object and one dark dialog that records reports. A list handed to
// the dialog by OpenList is no longer the test's to delete: closing it leads to its deletion,
// possibly some messages later, so tests watch it through a CPopupRef.
class PopupListWindowTest : public ::testing::Test {
protected:
    // The system object must exist before the dialog is built. Releasing first drops one that an
    // earlier test may have left behind.
    void SetUp() override {
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        dlg = new ReportDialog();
        dlg->SetXmlContent(L"<dlg width='300' height='300' crbk='404040'><body/></dlg>");
        ASSERT_TRUE(dlg->Create(102u, nullptr));
        // SWP_NOSIZE makes the two zeros count for nothing: the dialog moves to (100, 100) and
        // keeps the size from its XML.
        dlg->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The pointer waits away from where the lists open: selection follows it.
        realinput::MoveTo(nullptr, CPoint(1200, 1000), realinput::Approach{true, realinput::Rounding::Down, 500});
        Pump(50);
    }
    // The dialog goes before the system it was created under, and the last pump handles messages
    // still queued from both.
    void TearDown() override {
        delete dlg;
        OrvSystem::Release();
        Pump(10);
    }
    // A list of five rows, opened below the dialog's top-left corner.
    CPopupList* OpenList(int maxHeight = 0, CString deleteImage = CString()) {
        // Everything that affects the layout is set before the popup opens, so the window is
        // created at its final size. A maximum height of 0 leaves the list at its full height, and
        // an empty image path leaves the delete button without a picture. Each row's value is the
        // same text as its name.
        auto* list = new CPopupList();
        list->SetParentObject(dlg);
        list->SetWidth(160);
        list->SetMaxHeight(maxHeight);
        if (!deleteImage.IsEmpty()) {
            EXPECT_TRUE(list->SetDeleteImage(deleteImage));
        }
        for (int i = 0; i < 5; ++i) {
            CString name;
            name.Format(L"Row %d", i);
            list->AddItem(name, L"", name, 0, CString());
        }
        dlg->OpenDlgPopup(list, CRect(20, 20, 180, 40), 77, TRUE);
        Pump(60);
        return list;
    }
    // A click where the pointer rests: the list reports the choice of that row.
    void ClickReportsTheChoice(int row) {
        // The caller must already have moved the pointer onto the row and seen it selected, and no
        // report may have come in before, because the first entry is the one checked. The ASSERT
        // leaves this helper alone, not the calling test, and keeps the first entry from being
        // read while there is none.
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
        ASSERT_TRUE(PumpUntil([&] { return !dlg->reports.empty(); }, 2000));
        EXPECT_EQ(dlg->reports[0].msg, static_cast<UINT>(CPopupList::MSG_LIST_CHOOSE));
        EXPECT_EQ(dlg->reports[0].row, row);
    }
    OrvSystem* sys = nullptr;
    ReportDialog* dlg = nullptr;
};

TEST_F(PopupListWindowTest, SelectionFollowsThePointerAndAClickReportsTheChoice) {
    CPopupList* list = OpenList();
    HWND w = list->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(w));
    CRect wr;
    GetWindowRect(w, &wr);
    // Without descriptions each of the five rows is 24 high, and the margins add 4, so the window
    // is 124 high.
    EXPECT_EQ(wr.Height(), 5 * 24 + 4);
    CPopupRef ref(list);
    // Row 3 begins at 2 + 72 = 74, so y = 86 is its middle.
    realinput::MoveTo(w, CPoint(40, 2 + 24 * 3 + 12), realinput::Approach{true, realinput::Rounding::Down, 500});
    // The reference is tested before the list is touched, since pumping messages could delete the
    // list and leave the plain pointer dangling.
    ASSERT_TRUE(PumpUntil([&] { return ref.Get() && list->GetCurSel() == 3; }, 2000));
    Pump(60);
    // The selected row is drawn in the hover colour, read back from the screen.
    const COLORREF px = ScreenPixel(CPoint(wr.left + 150, wr.top + 2 + 24 * 3 + 3));
    // The pixel is read near the row's right end and 3 below its top, away from the short name.
    // Bounds are used in place of an exact colour: little red, strong blue.
    EXPECT_LT(GetRValue(px), 60);
    EXPECT_GT(GetBValue(px), 150);
    ClickReportsTheChoice(3);
    dlg->CloseDlgPopup();
    // Deletion may come after the close call has returned, so the test pumps until the reference
    // turns null.
    EXPECT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
}

// Rows from the list's XML: names (expanded), descriptions, values and pictures as given, a picture
// number without a dot taken as a resource and no file; on screen each picture in its row's box,
// and a click on a row reports that row.
TEST_F(PopupListWindowTest, RowsLoadedFromXmlShowTheirPicturesAndAClickReportsTheRow) {
    // The string must be known before the XML is loaded, because the first row's name is looked up
    // from it and compared as "First row" below.
    OrvSystem::SetString(L"LIST_FIRST", L"First row");
    const COLORREF kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 220);
    // The sizes differ so that the two pictures get two files; at equal sizes the blue one would
    // overwrite the green.
    const CString green = TempBmp(8, 8, kGreen), blue = TempBmp(9, 9, kBlue);
    auto* list = new CPopupList();
    list->SetParentObject(dlg);
    list->LoadXmlText(
        L"<popup><item name='[LIST_FIRST]' value='v0' image='" + green +
        L"'/><item name='Second' desc='About the second' value='v1' image='" + blue +
        L"'/><item name='Third' value='v2' image='7' crtext='220,0,0'/><other name='Not a row'/></popup>");
    list->SetWidth(160);
    // The fourth element is not an item and must not become a row.
    ASSERT_EQ(list->GetItemCount(), 3);
    const struct {
        LPCWSTR name, desc, value;
        CString file;
        UINT resource;
    } rows[] = {{L"First row", L"", L"v0", green, 0},
                {L"Second", L"About the second", L"v1", blue, 0},
                {L"Third", L"", L"v2", CString(), 7}};
    for (UINT i = 0; i < 3; ++i) {
        CString name, desc, value, file;
        // Starts at a number no row expects, so a call that leaves it unwritten fails the
        // comparison, even for the rows that expect 0.
        UINT resource = 99;
        ASSERT_TRUE(list->GetItemName(i, name) && list->GetItemDesc(i, desc) && list->GetItemValue(i, value) &&
                    list->GetItemImage(i, resource, file));
        EXPECT_STREQ(name, rows[i].name) << i;
        EXPECT_STREQ(desc, rows[i].desc) << i;
        EXPECT_STREQ(value, rows[i].value) << i;
        EXPECT_STREQ(file, rows[i].file) << i;
        EXPECT_EQ(resource, rows[i].resource) << i;
    }
    EXPECT_EQ(list->GetCurSel(), 0);

    dlg->OpenDlgPopup(list, CRect(20, 20, 180, 40), 77, TRUE);
    CPopupRef ref(list);
    HWND w = list->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(w));
    // A description in the list: the selected first row 44 high, the one below it 33, the last 24.
    CRect wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.Height(), 2 + 44 + 33 + 24 + 2);
    // Each picture stretched over the square box inside its row: (left + 1, top + 2) to
    // (left + height - 3, top + height - 2).
    const struct {
        int y;
        COLORREF colour;
    } boxes[] = {{2 + 44 / 2, kGreen}, {46 + 33 / 2, kBlue}};
    // The sampled points are the middles of the first two rows: 2 + 22 = 24 and 46 + 16 = 62. A
    // solid picture stays one colour when stretched, so the match can be exact; waiting allows for
    // the first paint.
    for (const auto& b : boxes) {
        const POINT at = {wr.left + 10, wr.top + b.y};
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(at) == b.colour; }, 2000)) << b.y;
    }
    // The last row starts at 2 + 44 + 33 = 79. Its picture is given as a resource number, so
    // neither file's colour may appear there.
    const COLORREF noPicture = ScreenPixel(CPoint(wr.left + 10, wr.top + 79 + 12));
    EXPECT_NE(noPicture, kGreen);
    EXPECT_NE(noPicture, kBlue);
    // The last row's name in its own colour: some of its text pixels are that red.
    EXPECT_TRUE(PumpUntil(
        [&] {
            // Smoothed text blends with the background, so the scan over the last row accepts a
            // range around the red and stops at the first match. The screen is read afresh on each
            // try.
            HDC screen = GetDC(nullptr);
            bool red = false;
            for (int y = 79; y < 79 + 24 && !red; ++y)
                for (int x = 5; x < 100 && !red; ++x) {
                    const COLORREF c = GetPixel(screen, wr.left + x, wr.top + y);
                    red = GetRValue(c) > 150 && GetGValue(c) < 60 && GetBValue(c) < 60;
                }
            ReleaseDC(nullptr, screen);
            return red;
        },
        2000));

    // The pointer on the last row selects it; the click reports it.
    realinput::MoveTo(w, CPoint(100, 79 + 12), realinput::Approach{true, realinput::Rounding::Down, 500});
    ASSERT_TRUE(PumpUntil([&] { return ref.Get() && list->GetCurSel() == 2; }, 2000));
    ClickReportsTheChoice(2);
    dlg->CloseDlgPopup();
    EXPECT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
}

// Uses real key strokes, and the order matters: the selection begins on row 0, the steps leave it
// on row 1, and the rest of the test starts from there.
TEST_F(PopupListWindowTest, KeysMoveTheSelectionReturnChoosesAndUpOnTheFirstRowCloses) {
    CPopupList* list = OpenList();
    HWND w = list->GetSafeHwnd();
    CPopupRef ref(list);
    // Real key strokes go to the focused window of the foreground thread, so the list needs both
    // calls before the first key.
    SetForegroundWindow(w);
    SetFocus(w);
    Pump(30);
    const struct {
        WORD key;
        int selected;
    } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}};
    for (const auto& s : steps) {
        realinput::Key(s.key, false);
        realinput::Key(s.key, true);
        EXPECT_TRUE(PumpUntil([&] { return list->GetCurSel() == s.selected; }, 2000)) << s.key;
    }
    realinput::Key(VK_RETURN, false);
    realinput::Key(VK_RETURN, true);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->reports.empty(); }, 2000));
    EXPECT_EQ(dlg->reports.back().row, 1);
    // Choosing has not closed the list, as the dialog did nothing with the report. The first Up
    // moves from row 1 to row 0 and the second, with no row above, closes the list.
    for (int i = 0; i < 2; ++i) {
        realinput::Key(VK_UP, false);
        realinput::Key(VK_UP, true);
        Pump(40);
    }
    EXPECT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
}

// Five rows make 124 of content in a window of 60, so the offset may run from 0 to 64. The wheel
// messages are sent directly, so each one is handled by the time the call returns.
TEST_F(PopupListWindowTest, WheelScrollsWithinTheMaximumHeight) {
    CPopupList* list = OpenList(60);
    HWND w = list->GetSafeHwnd();
    CRect wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.Height(), 60);
    ASSERT_TRUE(list->GetScrollBar()->GetShow());
    EXPECT_EQ(list->GetScrollOffset(), 0);
    // Ten turns are meant to overshoot the end and prove the limit. The turn is a signed value in
    // the upper word, hence the cast of -120; the position in the message is in screen
    // coordinates.
    for (int i = 0; i < 10; ++i)
        SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(wr.left + 10, wr.top + 10));
    // Never past the end: the last row's bottom at most at the bottom of the window.
    EXPECT_EQ(list->GetScrollOffset(), list->GetContentHeight() - 60);
    // Five notches in a single message must cover the whole 64 and stop at 0.
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 5), MAKELPARAM(wr.left + 10, wr.top + 10));
    EXPECT_EQ(list->GetScrollOffset(), 0);
    dlg->CloseDlgPopup();
    Pump(30);
}

// Scrolled to its end, the list reports the row drawn under the pointer, not the one that lies
// there before scrolling.
TEST_F(PopupListWindowTest, AClickOnAScrolledListReportsTheRowUnderThePointer) {
    // Row 4 lies at 98 to 122 in the content, with its middle at 110. Scrolled by 64 it is drawn
    // at y = 46, where row 1 lies in the unscrolled list, so a hit test that forgot the offset
    // would report 1 instead of 4.
    CPopupList* list = OpenList(60);
    HWND w = list->GetSafeHwnd();
    CRect wr;
    GetWindowRect(w, &wr);
    for (int i = 0; i < 10; ++i)
        SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(wr.left + 10, wr.top + 10));
    const int offset = list->GetScrollOffset();
    ASSERT_EQ(offset, list->GetContentHeight() - 60);
    // The middle of the last row on screen.
    const int y = list->GetItemRect(4).CenterPoint().y - offset;
    realinput::MoveTo(w, CPoint(60, y), realinput::Approach{true, realinput::Rounding::Down, 500});
    ASSERT_TRUE(PumpUntil([&] { return list->GetCurSel() == 4; }, 2000));
    ClickReportsTheChoice(4);
    dlg->CloseDlgPopup();
    Pump(30);
}

// The delete button belongs to the selected row. The first report must be the delete, so a press
// on the button may not be reported as a choice of the row beforehand.
TEST_F(PopupListWindowTest, PressAndReleaseOnTheDeleteButtonReportsADelete) {
    CPopupList* list = OpenList(0, TempBmp(64, 16, RGB(200, 0, 0)));
    HWND w = list->GetSafeHwnd();
    const CRect del = list->GetDeleteRect();  // row 0 selected
    // The picture is 64 wide and the button a quarter of that.
    ASSERT_EQ(del.Width(), 16);
    realinput::MoveTo(w, del.CenterPoint(), realinput::Approach{true, realinput::Rounding::Down, 500});
    Pump(60);
    // Press and release are sent apart, with messages pumped between them, so the list handles the
    // press on its own before the release arrives.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    Pump(60);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !dlg->reports.empty(); }, 2000));
    EXPECT_EQ(dlg->reports[0].msg, static_cast<UINT>(CPopupList::MSG_LIST_DELETE));
    EXPECT_EQ(dlg->reports[0].row, 0);
    dlg->CloseDlgPopup();
    Pump(30);
}

// Guards the case where the opener destroys the list from within the list's report. The object
// must outlive the call that is still running in it and be deleted right after. From then on the
// plain list pointer is dead and just the reference may be asked.
TEST_F(PopupListWindowTest, ListDestroyedInsideItsOwnChoiceIsDeletedAfterwards) {
    CPopupList* list = OpenList();
    HWND w = list->GetSafeHwnd();
    CPopupRef ref(list);
    const int live = CDlgPopup::GetLiveCount();
    bool aliveDuring = false;
    // The hook holds references to locals of this test, so no report may arrive once the test body
    // has ended.
    dlg->onReport = [&] {
        ::DestroyWindow(w);                  // the opener takes the list down at once
        aliveDuring = ref.Get() != nullptr;  // its code is still on the stack: not deleted yet
    };
    // Sent within the same thread, the key is handled completely before this returns, so the
    // checks below need no pumping.
    SendMessageW(w, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(aliveDuring);
    EXPECT_EQ(ref.Get(), nullptr);  // gone once the key's dispatch has returned
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live - 1);
    EXPECT_EQ(dlg->GetDlgPopup(), nullptr);  // the dialog's reference is cleared too
}

TEST_F(PopupListWindowTest, HundredOpenCloseCyclesLeaveWindowsAndMemoryAsTheyWere) {
    for (int i = 0; i < 3; ++i) {  // warm-up: first-use allocations of GDI+ and the system
        OpenList();
        dlg->CloseDlgPopup();
        Pump(10);
    }
    // The baselines are taken after the warm-up; otherwise one-time allocations would count as
    // growth.
    const int windows = ThreadWindows(), live = CDlgPopup::GetLiveCount();
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const size_t memory = processcounters::PrivateBytes();
    for (int i = 0; i < 100; ++i) {
        OpenList();
        dlg->CloseDlgPopup();
        // Lets the closed popup finish its teardown before the next one opens, so the cycles do
        // not pile up.
        Drain();
        auto* skin = new CDlgSkin();
        skin->SetParentObject(dlg);
        skin->LoadXmlText(L"<popup width='120' height='80'><button name='skin.button.color' pos='4,4,40,24'/></popup>");
        dlg->OpenDlgPopup(skin, CRect(10, 10, 130, 90), WM_ORV_SKIN, TRUE);
        Drain();
        dlg->CloseDlgPopup();
        Drain();
    }
    Pump(50);
    EXPECT_EQ(ThreadWindows(), windows);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live);
    // 200 popups are opened and closed between the readings, so a single handle lost per popup
    // would far exceed the slack of 2.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi + 2);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 2);
    // A counter that reads 0 has measured nothing, and the comparison below would then mean
    // little.
    EXPECT_GT(memory, 0u);
    // 4 MB over 200 popups lets through about 20 KB each: enough for heap noise, too little for a
    // kept window bitmap of any real size.
    EXPECT_LT(processcounters::PrivateBytes(), memory + 4u * 1024 * 1024);
}

// ---------------------------------------------------------------- skin chooser

COLORREF ClientPixel(HWND w, int x, int y) {
    // Paints what is pending first, so the pixel read is not from before the last change. The
    // window must be uncovered at that point.
    UpdateWindow(w);
    POINT p = {x, y};
    ClientToScreen(w, &p);
    return ScreenPixel(p);
}

// The test addresses these controls by id. Boxes 14 and 15 share one rectangle and the second
// starts hidden, so switching panels means showing one and hiding the other. The two buttons' left
// edges are 40 apart, the distance the marker must travel.
const wchar_t kSkinXml[] =
    L"<popup width='200' height='120'>"
    L" <button name='skin.button.image' id='11' pos='10,4,40,24'/>"
    L" <button name='skin.button.color' id='12' pos='50,4,80,24'/>"
    L" <button name='skin.pic.select' id='13' pos='10,26,40,28'/>"
    L" <button name='skin.box.color' id='14' pos='10,30,190,110'/>"
    L" <button name='skin.box.image' id='15' pos='10,30,190,110' show='0'/>"
    L"</popup>";

// Sends the chooser the messages its controls would send, with no real pointer, and checks the
// result on the screen in both dialogs, though the chooser was opened from the first one.
TEST(CDlgSkinTest, ColourAndPictureChoicesRepaintEveryOpenDialog) {
    OrvSystem::Release();
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    auto* keeper = new popuptest::BkKeeper;
    // The system takes over the handler, which is why the test never deletes it.
    sys->AddOrvHandler(keeper);
    std::vector<CDlgBase*> dialogs;
    for (int i = 0; i < 2; ++i) {
        auto* d = new CDlgBase(102, nullptr);
        d->SetXmlContent(L"<dlg width='120' height='90'><body/></dlg>");
        // Registering each dialog puts it within reach of a skin choice and hands its deletion to
        // the system's release. At x = 100 and 300 with a width of 120 the dialogs do not cover
        // each other.
        sys->AddOrvDialog(d);
        ASSERT_TRUE(d->Create(102u, nullptr));
        d->SetWindowPos(nullptr, 100 + i * 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dialogs.push_back(d);
    }
    Pump(60);
    auto* skin = new CDlgSkin();
    skin->SetParentObject(dialogs[0]);
    skin->LoadXmlText(kSkinXml);
    EXPECT_FALSE(skin->IsImagePanelShown());  // the XML shows the colour panel first
    dialogs[0]->OpenDlgPopup(skin, CRect(0, 300, 200, 420), WM_ORV_SKIN, TRUE);
    Pump(40);
    CPopupRef ref(skin);

    SelectBoxSelectInfo info;
    info.kind = 1;
    info.colour = Gdiplus::Color(255, 200, 30, 40);
    // The choice travels as a pointer to a local, so the local has to stay alive and unchanged for
    // the length of the call.
    skin->OnPopupMessage(14, MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&info));
    Pump(60);
    for (CDlgBase* d : dialogs) {
        const COLORREF px = ClientPixel(d->GetSafeHwnd(), 60, 45);
        EXPECT_NEAR(GetRValue(px), 200, 8);
        EXPECT_NEAR(GetGValue(px), 30, 8);
    }
    // The picture panel, then a picture cell: every dialog shows the picture.
    CControlBase* marker = skin->GetControl(13u);
    // Read after opening and compared as a difference, so the check does not depend on where the
    // chooser put the marker at first.
    const int markerX = marker->GetRect().left;
    skin->OnPopupMessage(11, MSG_BUTTON_UP, 0, 0);
    skin->OnPopupMessage(11, MSG_BUTTON_UP, 0, 0);  // twice: the marker moves once
    EXPECT_EQ(marker->GetRect().left, markerX - 40);
    EXPECT_TRUE(skin->GetControl(15u)->GetShow());
    EXPECT_FALSE(skin->GetControl(14u)->GetShow());
    const CString picture = TempBmp(120, 90, RGB(20, 180, 60));
    {
        CString xml = TempBmp(1, 1, 0) + L".xml";
        // One UTF-16 unit takes at most 3 bytes in UTF-8, so a path of MAX_PATH units fits.
        char path[MAX_PATH * 3] = {};
        WideCharToMultiByte(CP_UTF8, 0, picture.GetString(), -1, path, sizeof(path), nullptr, nullptr);
        std::string text = std::string("<root><res type='img' name='SKIN_PIC_2' file='") + path + "'/></root>";
        HANDLE f = CreateFileW(xml, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
        CloseHandle(f);
        // The picture has to be registered before it is chosen: the 2 in its resource name matches
        // the image index sent below. The XML file can be deleted once it has been parsed.
        ASSERT_TRUE(sys->ParseResourceXml(xml, L""));
        DeleteFileW(xml);
    }
    info.kind = 0;
    info.imageIndex = 2;
    skin->OnPopupMessage(15, MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&info));
    Pump(60);
    // The handler must hear of the picture choice as well as the dialogs.
    EXPECT_EQ(keeper->kind, 2);
    for (CDlgBase* d : dialogs) {
        const COLORREF px = ClientPixel(d->GetSafeHwnd(), 30, 30);
        EXPECT_NEAR(GetRValue(px), 20, 10);
        EXPECT_NEAR(GetGValue(px), 180, 10);
    }
    EXPECT_NE(ref.Get(), nullptr);  // the chooser stays open
    dialogs[0]->CloseDlgPopup();
    Pump(30);
    OrvSystem::Release();  // deletes the dialogs and the handler it holds
    Pump(10);
}

}  // namespace
