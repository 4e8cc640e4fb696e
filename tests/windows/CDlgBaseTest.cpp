// The dialog with real windows under Xvfb: building from XML, painting read back from the screen,
// frame buttons, hover and focus by real mouse input, private messages, tasks, timers, drops and
// the clean-up order.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/RealInput.h"
#include "tests/support/ScreenPixels.h"
#include "tests/windows/PopupTestSupport.h"
#include "platform/AfxWin.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/IBaseTask.h"
#include "core/system/OrvSystem.h"
#include "core/drawing/DrawFunctions.h"
#include "tests/windows/TestBox.h"
#include "tests/windows/PopupTestSupport.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgBase.h"
#include <shlobj.h>
#include <commctrl.h>
#include <functional>
#include <vector>

// Stands at global scope, not in the unnamed namespace below, so that it is one program-wide type
// that another class can name as a friend; a class of this name inside the unnamed namespace would
// be a different type. The accessors read the dialog's members directly, and DrawBackground lets a
// test have the dialog paint into a DC of the test's own.
class CDlgBaseTestApi {
public:
    static BOOL DrawsPicture(CDlgBase* d) { return d->m_bDrawImage; }
    static int FadeWidth(CDlgBase* d) { return d->m_nFadeWidth; }
    static int FadeHeight(CDlgBase* d) { return d->m_nFadeHeight; }
    static UINT AnimationTimer(CDlgBase* d) { return d->m_uTimerAnimation; }
    static BOOL Captured(CDlgBase* d) { return d->m_bIsSetCapture; }
    static void DrawBackground(CDlgBase* d, CDC& dc, CRect client, CRect update) {
        d->DrawBackground(dc, client, update);
    }
    static COLORREF BackgroundColour(CDlgBase* d) { return d->m_clrBK; }
};
using Api = CDlgBaseTestApi;

namespace {

using namespace testpump;
using popuptest::Near;
using pumpedinput::ClickAt;
using pumpedinput::MoveTo;

// A pixel of the window as the screen shows it.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    // Runs a pending WM_PAINT at once. Without it the pixel could still come from before the last
    // change. The DC from GetDC starts at the client corner, so x and y are client coordinates.
    UpdateWindow(hwnd);
    HDC wnd = GetDC(hwnd);
    const COLORREF c = screenpixels::PixelOf(wnd, POINT{x, y});
    ReleaseDC(hwnd, wnd);
    return c;
}

// The process id keeps test processes running side by side from writing to each other's files.
// Within one process the same name gives the same path, so a second write replaces the first.
// GetTempPathW ends its result with a backslash, which is why the format has no separator.
// Deleting the file is left to the caller.
CString TempFile(LPCWSTR name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString path;
    path.Format(L"%sorvdlg_%lu_%s", base, GetCurrentProcessId(), name);
    return path;
}

// A 24-bit BMP file: the left half `left`, the right half `right`.
CString WriteBmp(LPCWSTR name, int w, int h, COLORREF left, COLORREF right) {
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16; a width of 200 needs exactly 600 and gets no padding.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The division rounds down, so with an odd width the middle column belongs to the
            // right half. At width 200, columns 0 to 99 take the left colour and 100 to 199 the
            // right one.
            COLORREF c = x < w / 2 ? left : right;
            BYTE* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            // A 24-bit BMP stores blue first, the reverse of the order in which RGB() takes its
            // arguments.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    // A positive height means the rows are stored from the bottom up. All rows here are alike, so
    // the loop above need not reverse them; a picture that differs from top to bottom would come
    // out upside down.
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    // The pixels follow straight after the two headers, 14 + 40 = 54 bytes in. For the 200 by 150
    // picture that makes a file of 54 + 600 * 150 = 90054 bytes.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
    CString path = TempFile(name);
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, &fh, sizeof(fh), &put, nullptr);
    WriteFile(f, &ih, sizeof(ih), &put, nullptr);
    WriteFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &put, nullptr);
    CloseHandle(f);
    return path;
}

CString WriteText(LPCWSTR name, const char* text) {
    CString path = TempFile(name);
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    // Writes the bytes without the closing null, so the file holds exactly the characters of the
    // text.
    WriteFile(f, text, static_cast<DWORD>(strlen(text)), &put, nullptr);
    CloseHandle(f);
    return path;
}

// A shell drop handle holding the files, dropped at a client point.
HGLOBAL MakeDrop(const std::vector<CString>& files, POINT pt) {
    // Starts at one for the extra null that ends the whole list, then each name adds its length
    // and its own null. Names of 3 and 5 characters need 1 + 4 + 6 = 11 wide characters.
    size_t chars = 1;
    for (const CString& f : files) chars += f.GetLength() + 1;
    // The zeroed memory supplies that last null: the copy loop below writes only the names with
    // their own terminators.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    auto* df = static_cast<DROPFILES*>(GlobalLock(h));
    // The names are found by this byte offset from the start of the block, here directly behind
    // the structure.
    df->pFiles = sizeof(DROPFILES);
    df->pt = pt;
    df->fNC = FALSE;
    df->fWide = TRUE;
    WCHAR* p = reinterpret_cast<WCHAR*>(df + 1);
    for (const CString& f : files) {
        wcscpy(p, f.GetString());
        // Steps over the name and its null, so the next name begins where a reader of the list
        // expects it.
        p += f.GetLength() + 1;
    }
    GlobalUnlock(h);
    // The block now belongs to whoever handles WM_DROPFILES. The tests send it to the dialog and
    // don't free it themselves; one of them checks that the handle has become invalid afterwards.
    return h;
}

// Keeps the window background a handler would store.
class BkStoreHandler : public COrvHandler {
public:
    // Only the store requests (message 3 from "skin.wnd") are recorded; reads find nothing kept.
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Counted and listed before the filter below, so these two cover every delivery while the
        // last... fields cover store requests only.
        ++calls;
        seen.emplace_back(id, msg);
        if (name != L"skin.wnd" || msg != 3) return 0;
        lastMsg = msg;
        lastKind = static_cast<int>(wParam);
        // The meaning of lParam depends on the kind: for 2 it is the address of a CString, copied
        // here so that the test can compare it after the call; for 1 it is the colour value
        // itself.
        if (wParam == 2 && lParam) lastFile = *reinterpret_cast<CString*>(lParam);
        if (wParam == 1) lastColour = static_cast<COLORREF>(lParam);
        return 0;
    }
    void OnInit() override {
        ++inits;
        if (onInit) onInit();
    }
    int calls = 0;
    int inits = 0;
    std::vector<std::pair<UINT, UINT>> seen;  // (id, message code) of every delivery
    UINT lastMsg = 0;
    // -1 stands for "nothing stored". Tests set it back to -1 before a step that must store
    // nothing, because a value left from an earlier step would hide the difference.
    int lastKind = -1;
    CString lastFile;
    COLORREF lastColour = 0;
    std::function<void()> onInit;
};

// Reports through pointers to the test's own variables, so the test never has to touch the task
// once the queue has it. Those variables must outlive the run.
class RecordingTask : public Orvane::IBaseTask {
public:
    RecordingTask(int* runs, DWORD* thread) : IBaseTask(TASK_TYPE_ACTION), runs(runs), thread(thread) {}
    BOOL Execute(CTaskQueue*) override {
        ++*runs;
        *thread = GetCurrentThreadId();
        return TRUE;
    }
    int* runs;
    DWORD* thread;
};

// Clicks the close button of kFrameXml from inside the dialog's own modal loop.
void CALLBACK ClickCloseLater(HWND w, UINT, UINT_PTR, DWORD) {
    // A window timer keeps firing until it is killed, so it is stopped before the click; otherwise
    // a later tick would click again. The id must be the one the test passes to SetTimer. The
    // point (270, 14) is the middle of the close button at 260,4 to 280,24.
    KillTimer(w, 77);
    SetForegroundWindow(w);
    realinput::Click(w, CPoint(270, 14));
}

// A control with a title, for the "title" preset.
class TitleBox : public CControlBaseFont {
public:
    TitleBox(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {}
    void DrawControl(CDC&, CRect) override {}
    static LPCTSTR Name() { return L"titlebox"; }
    static CControlBase* Make(LPCTSTR element, HWND host, COrvObject* parent) {
        // Answers null for a missing name and for any element but its own, so registering this
        // factory does not take other elements over.
        return element && wcscmp(element, L"titlebox") == 0 ? new TitleBox(host, parent) : nullptr;
    }
};

// The layout the tests aim their clicks at. The points (50, 90) and (150, 90) lie in "a" and "b",
// (300, 200) shows the bare background, and x of 210, 240 and 270 at y 14 hits the three frame
// buttons. A minus sign in "pos" counts from the right or bottom edge, so "back" always fills the
// client area. Moving a box here means changing these points in many tests.
const wchar_t kFrameXml[] =
    L"<dlg title='Frame' width='320' height='240' crbk='204060' resize='1'>"
    L" <base>"
    L"  <testbox name='button.min' id='900' pos='200,4,220,24' color='00FF00'/>"
    L"  <testbox name='button.max' id='901' pos='230,4,250,24' color='0000FF'/>"
    L"  <testbox name='button.close' id='902' pos='260,4,280,24' color='FFFF00'/>"
    L" </base>"
    L" <body>"
    L"  <area name='back' pos='0,0,-0,-0' begin-transparent='100' end-transparent='100'/>"
    L"  <testbox name='a' id='11' pos='20,60,100,120' color='FF0000' tabstop='1'/>"
    L"  <testbox name='b' id='12' pos='120,60,200,120' color='00FFFF' tabstop='1'/>"
    L"  <nosuchthing name='skip'/>"
    L" </body>"
    L"</dlg>";

class CDlgBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever instance is still there, so that each test starts with its own handlers,
        // factories and dialog list.
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        TestBox::Register();
    }
    void TearDown() override {
        // The dialogs go before the system they were created under. Only dialogs that nobody else
        // owns belong in this list: one given to AddOrvDialog is owned by the system's list and
        // would be deleted twice if it were here as well.
        for (CDlgBase* d : owned) delete d;
        owned.clear();
        OrvSystem::Release();
        Pump(10);
    }
    // A modeless dialog from XML, shown and painted.
    CDlgBase* Open(const wchar_t* xml, std::function<void(CDlgBase*)> before = nullptr) {
        auto* d = new CDlgBase(102, nullptr);
        owned.push_back(d);
        d->SetXmlContent(xml);
        // Runs while the XML is set but no window or control exists yet, which is the moment for
        // presets.
        if (before) before(d);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a pointer. A failed creation is therefore reported,
        // but the caller still gets the dialog.
        EXPECT_TRUE(d->Create(102u, nullptr));
        Pump(60);
        return d;
    }
    OrvSystem* sys = nullptr;
    std::vector<CDlgBase*> owned;
};

// ---------------------------------------------------------------- construction and XML

TEST_F(CDlgBaseTest, BuildsBaseAndBodyTreesFromXml) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(d->IsInit());
    EXPECT_EQ(d->GetBaseControls().size(), 3u);
    // The body has four elements: "a" and "b" count as controls, "back" is kept in the list of
    // areas, and the fourth has a name no factory knows.
    EXPECT_EQ(d->GetControls().size(), 2u);  // the unknown element is skipped
    ASSERT_EQ(d->GetAreas().size(), 1u);
    EXPECT_EQ(d->GetAreas()[0]->GetName(), L"back");
    EXPECT_EQ(d->GetBaseControl(CString(L"button.close"))->GetID(), 902u);
    EXPECT_EQ(d->GetControl(12u)->GetName(), L"b");
    EXPECT_EQ(d->GetControl(CString(L"button.min")), nullptr);  // body lookups skip the base
    EXPECT_EQ(d->GetControl(CString(L"a"))->GetRect(), CRect(20, 60, 100, 120));
    CRect wr;
    GetWindowRect(hwnd, &wr);
    EXPECT_EQ(wr.Width(), 320);
    EXPECT_EQ(wr.Height(), 240);
    CRect cr;
    GetClientRect(hwnd, &cr);
    // The window has the thick frame style, checked below, yet its client area is as wide as the
    // window itself. The tests rely on this when they use window sizes as client sizes.
    EXPECT_EQ(cr.Width(), 320);  // no non-client area
    EXPECT_EQ(d->GetWindowText(), L"Frame");
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);  // no "appwin"
}

TEST_F(CDlgBaseTest, AttributesAndPresets) {
    CDlgBase* d = Open(L"<dlg width='200' height='150' resize='0' appwin='1' topmost='1'/>", [](CDlgBase* dlg) {
        // An empty name addresses the dialog itself, and the preset wins over the XML: the width
        // becomes 260 instead of 200 while the height stays at 150. The preset for "nobody" finds
        // no control and must do no harm.
        dlg->SetControlValue(L"", L"width", L"260");
        dlg->SetControlValue(L"nobody", L"visible", L"0");
    });
    HWND hwnd = d->GetSafeHwnd();
    EXPECT_EQ(d->GetMinSize().cx, 260);
    EXPECT_EQ(d->GetMinSize().cy, 150);
    EXPECT_EQ(d->GetRect(), CRect(0, 0, 260, 150));
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        int result;
    } cases[] = {
        {L"resize", L"", E_FAIL},
        {L"resize", L"1", 0},
        {L"img-ecm", L"1", 0},
        {L"img-shadow", L"", E_FAIL},
        {L"img-shadow", L"nofile.png", E_FAIL},
        {L"img-shadow", L"skin:none", E_FAIL},
        {L"crbk", L"00FF00", 1},
        {L"bogus", L"1", E_FAIL},
        {L"title", L"x", 1},
    };
    // The rows run in order on one dialog. It was opened with resize='0', the empty value fails,
    // and the "1" after it is what turns on the frame style checked below the loop.
    for (const Case& c : cases) EXPECT_EQ(d->SetAttribute(c.name, c.value, FALSE), c.result) << c.name;
    EXPECT_NE(GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0);  // "resize" acts at once
}

TEST_F(CDlgBaseTest, PresetsReachControlsAfterTheyExist) {
    CDlgBase* d = Open(kFrameXml, [](CDlgBase* dlg) {
        // None of these controls exists yet, so the values have to be kept until the XML is built.
        // One name lies in the body and one in the base, which shows that both trees are searched.
        dlg->SetControlValue(L"b", L"visible", L"0");
        dlg->SetControlValue(L"button.max", L"disable", L"1");
        dlg->SetControlValue(L"a", L"check", L"true");  // not a check box: nothing
    });
    EXPECT_FALSE(d->GetControl(CString(L"b"))->IsVisible());
    EXPECT_TRUE(d->GetBaseControl(CString(L"button.max"))->GetDisable());
    EXPECT_TRUE(d->GetControl(CString(L"a"))->IsVisible());
}

TEST_F(CDlgBaseTest, TitlePresetReachesAControlWithATitle) {
    // Must come before Open: without the factory "titlebox" is an unknown element and would be
    // skipped, as in the frame XML.
    sys->AddControlFactory(new ControlFactoryInfo{&TitleBox::Name, &TitleBox::Make, nullptr});
    CDlgBase* d = Open(L"<dlg width='100' height='80'><body><titlebox name='t' title='old'/></body></dlg>",
                       [](CDlgBase* dlg) { dlg->SetControlValue(L"t", L"title", L"new"); });
    auto* t = dynamic_cast<TitleBox*>(d->GetControl(CString(L"t")));
    ASSERT_NE(t, nullptr);
    // The element's own title is "old", so "new" shows that the preset is applied after the
    // attributes of the XML.
    EXPECT_EQ(t->GetTitle(), L"new");
}

// Broken XML leaves nothing to show: the window stays hidden and the dialog never initialises (no
// timers, no handler's OnInit); its maker takes it back (CreateOrvDialog, DoModal).
TEST_F(CDlgBaseTest, BrokenXmlGivesAHiddenDialogThatNeverInitialises) {
    CDlgBase* d = Open(L"<dlg width='100' <<<");
    EXPECT_TRUE(IsWindow(d->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowVisible(d->GetSafeHwnd()));
    EXPECT_TRUE(d->GetControls().empty());
    EXPECT_FALSE(d->HasLoadedXml());
    EXPECT_FALSE(d->IsInit());
}

// ---------------------------------------------------------------- painting

TEST_F(CDlgBaseTest, PaintsColourBackgroundAndControls) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    // The skin writes colours as red, green, blue in hexadecimal, so crbk='204060' is RGB(0x20,
    // 0x40, 0x60). The four points cover the background, both body boxes and one base button.
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 300, 200), RGB(0x20, 0x40, 0x60)));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 50, 90), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 150, 90), RGB(0, 255, 255)));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 210, 10), RGB(0, 255, 0)));
    d->SetControlVisible(12u, FALSE);
    Pump(30);
    // Once "b" is hidden the background must show in its place. A paint that only left the box
    // out, without filling behind it, would still show the old colour.
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 150, 90), RGB(0x20, 0x40, 0x60)));
    d->SetBkColor(RGB(10, 200, 30));
    Pump(30);
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 300, 200), RGB(10, 200, 30)));
}

// Regression: a capture of the dialog (PrintWindow, as thumbnails and screen tools take it) got
// nothing drawn: the dialog left the caller's DC as it was, so its controls were missing there
// while the screen was right. The capture now shows what the screen shows.
TEST_F(CDlgBaseTest, PrintWindowCaptureShowsWhatTheScreenShowsRegression) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    RECT client;
    GetClientRect(hwnd, &client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A colour the dialog never draws: what is left of it was not painted.
    RECT all = {0, 0, client.right, client.bottom};
    HBRUSH fill = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(mem, &all, fill);
    DeleteObject(fill);
    // With PW_CLIENTONLY the capture starts at the client corner, so a point in the bitmap and the
    // same point in ScreenPixel mean the same place.
    EXPECT_TRUE(PrintWindow(hwnd, mem, PW_CLIENTONLY));
    const POINT points[] = {{300, 200}, {50, 90}, {150, 90}, {210, 10}};
    for (const POINT& p : points) {
        EXPECT_TRUE(Near(GetPixel(mem, p.x, p.y), ScreenPixel(hwnd, p.x, p.y)))
            << p.x << "," << p.y << ": " << std::hex << GetPixel(mem, p.x, p.y) << " printed, "
            << ScreenPixel(hwnd, p.x, p.y) << " on screen";
    }
    // The loop only compares the capture with the screen and would pass if both were wrong alike.
    // This ties one point to the colour the skin gives it.
    EXPECT_TRUE(Near(GetPixel(mem, 50, 90), RGB(255, 0, 0)));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// The kept paint buffer follows the client size: after growing, shrinking and growing again a box
// anchored to the bottom-right corner and the background around it show where they belong.
TEST_F(CDlgBaseTest, PaintBufferFollowsTheWindowSize) {
    CDlgBase* d = Open(
        L"<dlg width='320' height='240' crbk='204060' resize='1'>"
        L"<body><testbox name='corner' id='21' pos='-60,-50,-10,-10' color='FF0000'/></body></dlg>");
    HWND hwnd = d->GetSafeHwnd();
    struct Size {
        int w, h;
    };
    // All three sizes stay above the 320 by 240 of the XML, which is the minimum; a smaller one
    // would be raised and the assertion on the client width would fail.
    for (const Size size : {Size{420, 330}, Size{330, 250}, Size{480, 360}}) {
        SetWindowPos(hwnd, nullptr, 0, 0, size.w, size.h, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(20);
        CRect client;
        GetClientRect(hwnd, &client);
        ASSERT_EQ(client.Width(), size.w);
        // Repeats the box's "pos" by hand. At 420 by 330 the box is 360,280 to 410,320.
        const CRect box(size.w - 60, size.h - 50, size.w - 10, size.h - 10);
        int wrong = 0;
        // Samples a grid, since reading every pixel from the screen would be slow. The mismatches
        // are counted, so a bad paint gives one message instead of hundreds.
        for (int y = 0; y < size.h; y += 23) {
            for (int x = 0; x < size.w; x += 29) {
                const COLORREF want = box.PtInRect(CPoint(x, y)) ? RGB(255, 0, 0) : RGB(0x20, 0x40, 0x60);
                if (!Near(ScreenPixel(hwnd, x, y), want)) ++wrong;
            }
        }
        // The right and bottom edges of a rectangle lie outside it, so at 420 by 330 the last
        // pixel inside the box is (409, 319). The grid may miss this corner.
        EXPECT_TRUE(Near(ScreenPixel(hwnd, size.w - 11, size.h - 11), RGB(255, 0, 0))) << size.w;
        EXPECT_EQ(wrong, 0) << size.w << " x " << size.h;
    }
}

TEST_F(CDlgBaseTest, PictureBackgroundFadesIntoItsAverageColour) {
    CString file = WriteBmp(L"bk.bmp", 200, 150, RGB(255, 0, 0), RGB(0, 0, 255));
    CString xml;
    // The dialog is larger than the 200 by 150 picture on purpose, so that there is an area beyond
    // it to check.
    xml.Format(L"<dlg width='340' height='260' bkimg='%s'/>", file.GetString());
    CDlgBase* d = Open(xml);
    HWND hwnd = d->GetSafeHwnd();
    ASSERT_TRUE(Api::DrawsPicture(d));
    EXPECT_EQ(Api::FadeWidth(d), 100);
    EXPECT_EQ(Api::FadeHeight(d), 100);
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 20, 20), RGB(255, 0, 0)));
    COLORREF avg = d->GetBkColor();
    // Half the picture is pure red and half pure blue, so red and blue average 255 / 2, about 127,
    // and green stays 0.
    EXPECT_TRUE(Near(avg, RGB(127, 0, 127), 4));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 300, 230), avg));  // beyond the picture
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 0, 0), avg));      // first row and column keep the fill
    // The fade ends in the fill colour at the picture's right edge.
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 198, 20), avg, 12));

    // A file that does not load leaves the picture as it was.
    EXPECT_FALSE(d->LoadBkPictureFile(TempFile(L"missing.bmp")));
    // The file is looked up and refused before anything is replaced: the picture flag and the
    // pixel both have to survive the failed call.
    EXPECT_TRUE(Api::DrawsPicture(d));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 20, 20), RGB(255, 0, 0)));
    DeleteFileW(file);
}

TEST_F(CDlgBaseTest, TranslucentDialogIsLayered) {
    CDlgBase* d = Open(L"<dlg width='120' height='90' translucent='200' crtransparent='FF00FF'/>");
    HWND hwnd = d->GetSafeHwnd();
    ASSERT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    // The XML names a transparent colour too, but with a constant alpha only the alpha may be in
    // force. The key flag must stay clear.
    EXPECT_EQ(flags & LWA_COLORKEY, 0u);
}

// A composing desktop shows a "translucent" dialog over what lies beneath it at that constant alpha;
// a bare X server shows it opaque.
TEST_F(CDlgBaseTest, TranslucentDialogShowsTheWindowBeneathThrough) {
    if (!screenpixels::Composited()) GTEST_SKIP() << screenpixels::kNotComposited;
    popuptest::OwnerWindow beneath;  // painted with the grey stock brush
    beneath.Open(400, 300, 20, 20);
    const COLORREF grey = RGB(128, 128, 128), face = RGB(255, 0, 0);
    for (const int alpha : {200, 64}) {
        CString xml;
        xml.Format(L"<dlg width='160' height='120' crbk='FF0000' translucent='%d'/>", alpha);
        CDlgBase* d = Open(xml);
        SetWindowPos(d->GetSafeHwnd(), HWND_TOP, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        // The expected mix for alpha 200 is about 255 * 200/255 + 128 * 55/255 = 228 for red and
        // 28 for green and blue. The lower alpha of 64 lets much more grey through, about 160 and
        // 96.
        const COLORREF want = screenpixels::Over(face, alpha, grey);
        // The middle of the 160 by 120 dialog placed at (100, 80), which is (180, 140) on the
        // screen. The desktop composes in its own time, so the colour is waited for instead of
        // read once.
        const COLORREF seen = screenpixels::Awaited(POINT{100 + 80, 80 + 60}, want, 4);
        EXPECT_TRUE(screenpixels::Near(seen, want, 4)) << "alpha " << alpha << ": " << screenpixels::Text(seen)
                                                       << " on the screen, " << screenpixels::Text(want) << " expected";
        // Takes the window away before the next alpha is shown at the same place. The object stays
        // in the fixture's list and is deleted in TearDown.
        d->DestroyWindow();
    }
    beneath.Close();
}

// The window owns its region after SetWindowRgn: resizing again and again must keep a valid one.
TEST_F(CDlgBaseTest, WindowRegionStaysTheWindowsAfterResizes) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    for (int i = 0; i < 5; ++i) {
        // The widths run from 330 to 370 in steps of 10. The last one, 330 + 4 * 10, is what the
        // region and the area are compared with below.
        SetWindowPos(hwnd, nullptr, 0, 0, 330 + i * 10, 250, SWP_NOMOVE | SWP_NOZORDER);
        Pump(5);
    }
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The copy belongs to the test and is deleted here; the window's own region is never touched.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, probe), ERROR);
    RECT box;
    GetRgnBox(probe, &box);
    EXPECT_EQ(box.right, 370);
    EXPECT_EQ(box.bottom, 250);
    DeleteObject(probe);
    // Controls follow their "pos" on resize.
    EXPECT_EQ(d->GetAreas()[0]->GetRect(), CRect(0, 0, 370, 250));
    SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);  // below the minimum
    CRect wr;
    GetWindowRect(hwnd, &wr);
    // The size of 100 by 100 is raised to the width and height of the XML, which serve as the
    // minimum size.
    EXPECT_EQ(wr.Width(), 320);
    EXPECT_EQ(wr.Height(), 240);
}

TEST_F(CDlgBaseTest, ResizeHitTestUsesTheBorderTable) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    CRect wr;
    GetWindowRect(hwnd, &wr);
    const int W = wr.Width(), H = wr.Height();
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {{1, 1, HTTOPLEFT},      {3, H - 3, HTBOTTOMLEFT},      {3, 0, HTTOP},
                 {W - 1, 1, HTTOPRIGHT}, {W - 3, H - 3, HTBOTTOMRIGHT}, {1, 100, HTLEFT},
                 {W - 2, 100, HTRIGHT},  {100, H - 1, HTBOTTOM},        {100, 100, HTCLIENT}};
    for (const Case& c : cases) {
        // WM_NCHITTEST carries screen coordinates, so the window's corner is added to each point.
        // The table is not symmetrical: (3, H - 3) is still the bottom left corner, while (3, 0)
        // is already the top edge.
        LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + c.x, wr.top + c.y));
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
    }
}

// ---------------------------------------------------------------- input

TEST_F(CDlgBaseTest, HoverFocusAndCaptureFollowRealMouseInput) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    auto* b = static_cast<TestBox*>(d->GetControl(12u));
    MoveTo(hwnd, CPoint(50, 90));
    EXPECT_EQ(d->GetHoverControl(), a);
    EXPECT_TRUE(a->hovered);
    MoveTo(hwnd, CPoint(150, 90));
    EXPECT_EQ(d->GetHoverControl(), b);
    EXPECT_FALSE(a->hovered);
    EXPECT_TRUE(b->hovered);

    // The press is sent without its release so that the state in between can be seen: the control
    // has focus and capture, and the window holds the system's mouse capture for it.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    Pump(30);
    EXPECT_EQ(d->GetFocusControl(), b);
    EXPECT_EQ(d->GetCaptureControl(), b);
    EXPECT_EQ(GetCapture(), hwnd);
    EXPECT_EQ(b->downs, 1);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    Pump(30);
    EXPECT_EQ(b->ups, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(d->GetCaptureControl(), nullptr);
    // The release ends the capture but not the hover, because the pointer still rests on "b".
    EXPECT_EQ(d->GetHoverControl(), b);

    // A base control wins over a body control under the same point.
    MoveTo(hwnd, CPoint(265, 10));
    EXPECT_EQ(d->GetHoverControl(), d->GetBaseControl(902u));

    // Tab walks the body controls that have "tabstop".
    d->SetFocusControl(nullptr);
    MoveTo(hwnd, CPoint(300, 200));
    // Only the area "back" lies under (300, 200), and an area does not become the hover control.
    // The focus was cleared as well, so the next lookup starts from nothing and gives the first
    // stop.
    EXPECT_EQ(d->GetHoverControl(), nullptr);
    EXPECT_EQ(d->GetNextFocusControl(), a);
    d->SetFocusControl(a);
    EXPECT_EQ(d->GetNextFocusControl(), b);
    EXPECT_EQ(d->GetPrevFocusControl(), b);  // wraps backwards from the first

    // Leaving the window forgets the hover control.
    d->SetFocusControl(nullptr);
    MoveTo(hwnd, CPoint(150, 90));
    ASSERT_EQ(d->GetHoverControl(), b);
    // Client coordinates, so this is up and to the left of the window. The window learns of the
    // leave by a message that comes later, hence the wait below.
    POINT outside = {-50, -50};
    MoveTo(hwnd, outside);
    EXPECT_TRUE(PumpUntil([&] { return d->GetHoverControl() == nullptr; }, 1000));
    EXPECT_FALSE(b->hovered);
}

TEST_F(CDlgBaseTest, FrameButtonsMinimiseMaximiseByRealClicks) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    ClickAt(hwnd, CPoint(240, 14));
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
    RECT wr;
    // Read while the window is maximised, since the hit test below needs the new corner. At normal
    // size a point one pixel in and 100 down is the left resize border, as the border table test
    // shows.
    GetWindowRect(hwnd, &wr);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(hwnd, probe), ERROR);
    DeleteObject(probe);
    // Maximised: no resize borders.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, wr.top + 100)), HTCLIENT);
    // The maximise button moved with its "pos"? It keeps its place, so a second click restores.
    ClickAt(hwnd, CPoint(240, 14));
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) == FALSE; }));

    ClickAt(hwnd, CPoint(210, 14));
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }));
    ShowWindow(hwnd, SW_RESTORE);
    Pump(30);
    EXPECT_FALSE(IsIconic(hwnd));
}

TEST_F(CDlgBaseTest, CloseButtonEndsAModalDialogOnRelease) {
    auto* d = new CDlgBase(102, nullptr);
    // Open cannot be used here: it creates a modeless window, while DoModal makes its own.
    owned.push_back(d);
    d->SetXmlContent(kFrameXml);
    auto* handler = new BkStoreHandler;
    sys->AddOrvHandler(handler);
    d->SetHandler(handler);
    int stage = 0;
    // DoModal does not return until the dialog ends, so whatever is to happen inside has to be set
    // going from OnInit. The captured locals stay valid because the call ends before they go out
    // of scope.
    handler->onInit = [&] {
        HWND hwnd = d->GetSafeHwnd();
        SetTimer(hwnd, 77, 30, &ClickCloseLater);
        stage = 1;
    };
    INT_PTR r = d->DoModal();
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(handler->inits, 1);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_FALSE(IsWindow(d->GetSafeHwnd()));
}

TEST_F(CDlgBaseTest, EndMessageEndsModalLoopWithItsResult) {
    auto* d = new CDlgBase(102, nullptr);
    owned.push_back(d);
    d->SetXmlContent(L"<dlg width='100' height='80'/>");
    auto* handler = new BkStoreHandler;
    sys->AddOrvHandler(handler);
    d->SetHandler(handler);
    // The request to close is made during initialisation, before the loop has handled any input.
    // It must not be lost, and its result must come out of DoModal.
    handler->onInit = [&] { d->PostCloseYes(); };
    EXPECT_EQ(d->DoModal(), IDYES);
}

TEST_F(CDlgBaseTest, CloseWithHideActionHidesTheWindow) {
    CDlgBase* d = Open(
        L"<dlg width='200' height='100'><base>"
        L"<testbox name='button.close' id='902' pos='150,4,170,24' action='hide-window'/>"
        L"</base></dlg>");
    HWND hwnd = d->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    ASSERT_TRUE(IsWindowVisible(hwnd));
    MoveTo(hwnd, CPoint(160, 14));
    // Press and release are sent apart, unlike in a click, to show that the press alone does not
    // hide the window.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    Pump(30);
    EXPECT_TRUE(IsWindowVisible(hwnd));  // nothing before the release
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) == FALSE; }));
    EXPECT_TRUE(IsWindow(hwnd));
    // WM_CLOSE goes the same way.
    ShowWindow(hwnd, SW_SHOW);
    // SendMessageW returns after the dialog has handled the message, so the window can be checked
    // without pumping.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(CDlgBaseTest, CloseWithoutCloseButtonIsIgnored) {
    CDlgBase* d = Open(L"<dlg width='100' height='80'/>");
    // The counterpart of the test above: WM_CLOSE acts through the control named "button.close",
    // and this skin has none.
    SendMessageW(d->GetSafeHwnd(), WM_CLOSE, 0, 0);
    Pump(20);
    EXPECT_TRUE(IsWindowVisible(d->GetSafeHwnd()));
}

TEST_F(CDlgBaseTest, EscapeAndReturnNeverEndTheDialog) {
    CDlgBase* d = Open(L"<dlg width='100' height='80'/>");
    HWND hwnd = d->GetSafeHwnd();
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        MSG msg = {hwnd, WM_KEYDOWN, key, 1, 0, {0, 0}};
        // TRUE means the key was consumed here. Left alone it would reach the standard dialog
        // handling, which turns Escape into cancel and Return into the default button.
        EXPECT_TRUE(CWnd::WalkPreTranslateTree(&msg));
    }
    Pump(20);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(CDlgBaseTest, WheelStepsGoToTheControlUnderThePointer) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    struct Case {
        short delta;
        std::vector<UINT> steps;
        BOOL taken;
    } cases[] = {{60, {}, FALSE}, {-60, {}, FALSE}, {120, {FALSE}, TRUE}, {-240, {TRUE, TRUE}, TRUE}};
    for (const Case& c : cases) {
        // Each row is judged by its own steps. The first two rows add up to zero, so the third
        // would start level even if part steps were carried over.
        a->scrolls.clear();
        POINT p = {50, 90};
        ClientToScreen(hwnd, &p);
        // One wheel step is 120, so 60 gives no step and the message is not taken, while -240
        // gives two. The cast keeps the sign bits of a negative turn (-240 becomes 0xFF10). The
        // position is in screen coordinates, unlike in most mouse messages.
        LRESULT r = SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(p.x, p.y));
        EXPECT_EQ(a->scrolls, c.steps) << c.delta;
        EXPECT_EQ(r != 0, c.taken != 0) << c.delta;
    }
}

TEST_F(CDlgBaseTest, TabMovesTheFocusThroughTabStops) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    CControlBase* a = d->GetControl(11u);
    CControlBase* b = d->GetControl(12u);
    MSG tab = {hwnd, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&tab));
    EXPECT_EQ(d->GetFocusControl(), a);
    EXPECT_EQ(d->GetHoverControl(), a);  // no hover control: the first body control became it
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&tab));
    EXPECT_EQ(d->GetFocusControl(), b);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&tab));
    EXPECT_EQ(d->GetFocusControl(), a);  // wraps around
}

TEST_F(CDlgBaseTest, ShortcutOfTheCloseButtonEndsTheDialog) {
    CDlgBase* d = Open(
        L"<dlg width='200' height='100'><base>"
        L"<testbox name='button.close' id='902' pos='150,4,170,24' shortcut='F5'/>"
        L"</base></dlg>");
    HWND hwnd = d->GetSafeHwnd();
    MSG key = {hwnd, WM_KEYDOWN, VK_F5, 1, 0, {0, 0}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&key));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) == FALSE; }));  // a modeless end hides it
}

TEST_F(CDlgBaseTest, RepaintRequestMarksControlsDrawnOverTheRequester) {
    CDlgBase* d = Open(
        L"<dlg width='200' height='100'><body>"
        L"<testbox name='under' pos='10,10,60,60'/>"
        L"<testbox name='over' pos='40,40,90,90'/>"
        L"<testbox name='apart' pos='120,10,160,50'/>"
        L"</body></dlg>");
    CControlBase* under = d->GetControl(CString(L"under"));
    CControlBase* over = d->GetControl(CString(L"over"));
    CControlBase* apart = d->GetControl(CString(L"apart"));
    // Marks every control as up to date first, so a FALSE afterwards can only come from the
    // repaint request. "under" and "over" share the square from 40,40 to 60,60; "apart" begins at
    // x 120 and touches neither.
    for (CControlBase* c : d->GetControls()) c->SetUpdate(TRUE, 0);
    under->UpdateControl(TRUE);
    EXPECT_FALSE(under->IsUpdate());
    EXPECT_FALSE(over->IsUpdate());  // drawn over it and overlapping
    EXPECT_TRUE(apart->IsUpdate());
    for (CControlBase* c : d->GetControls()) c->SetUpdate(TRUE, 0);
    over->UpdateControl(TRUE);
    EXPECT_TRUE(under->IsUpdate());  // beneath: only copied again
}

// Areas left out of a paint under a later opaque cache change no pixel: the dialog's paint of a
// rectangle equals the background and every control drawn one after the other. Half-transparent
// areas show what was under them when their caches were made, so a cache made again over a
// missing control would differ too.
TEST_F(CDlgBaseTest, PaintLeavesOutOnlyWhatALaterCacheHides) {
    struct Case {
        const char* name;
        CRect update;
        bool overStale;   // the covering area's cache is made again in this paint
        bool overHidden;  // and the covering area is hidden
    };
    const Case cases[] = {
        {"whole client, valid caches", CRect(0, 0, 200, 120), false, false},
        {"inside the cover", CRect(30, 30, 70, 70), false, false},
        {"across the cover's edge", CRect(5, 5, 100, 60), false, false},
        {"cover made again", CRect(0, 0, 200, 120), true, false},
        {"cover hidden", CRect(0, 0, 200, 120), false, true},
    };
    // "over" covers "under" completely, so "under" can be left out when the cover's cache is
    // valid. "top" crosses the cover's edge, and "after" stands clear of all of them, so neither
    // may be dropped.
    CDlgBase* d = Open(
        L"<dlg width='200' height='120' crbk='204060'><body>"
        L"<area name='under' pos='20,20,80,80' color='FF0000' begin-transparent='40' end-transparent='60'/>"
        L"<area name='over' pos='10,10,120,100' color='00FF00' begin-transparent='50' end-transparent='50'/>"
        L"<area name='top' pos='60,60,160,110' color='0000FF' begin-transparent='30' end-transparent='70'/>"
        L"<area name='after' pos='130,20,150,40' color='FFFFFF' begin-transparent='50' end-transparent='50'/>"
        L"</body></dlg>");
    CControlBase* over = d->GetControl(CString(L"over"));
    ASSERT_NE(over, nullptr);
    HDC screen = GetDC(nullptr);
    const CRect client(0, 0, 200, 120);
    for (const Case& c : cases) {
        // Set for every row, not just the hidden one, because all rows share one dialog and the
        // state of the row before would carry on.
        over->SetControlVisible(!c.overHidden);
        Pump(20);
        // Index 0 is the dialog's paint, index 1 the one control after another.
        COLORREF* bits[2] = {};
        HDC mem[2] = {};
        HBITMAP dib[2] = {};
        HGDIOBJ old[2] = {};
        for (int k = 0; k < 2; ++k) {
            mem[k] = CreateCompatibleDC(screen);
            // A DIB section gives direct access to its pixels, so the two results can be compared
            // in memory, all 24000 of them, without a GetPixel call for each.
            dib[k] = Create32BitTopDownDib(client.Width(), client.Height(), reinterpret_cast<void**>(&bits[k]));
            old[k] = SelectObject(mem[k], dib[k]);
            // What the paint leaves alone stays magenta in both.
            CDC dc(mem[k], FALSE);
            dc.FillSolidRect(&client, RGB(255, 0, 255));
            // Done in both passes: painting makes the cache again, so after the first pass the
            // second would otherwise start with a valid one and not test the same thing.
            if (c.overStale) over->SetUpdate(FALSE, 0);
            if (k == 0) {
                Api::DrawBackground(d, dc, client, c.update);
            } else {
                dc.FillSolidRect(&c.update, Api::BackgroundColour(d));
                // The plain reference paint. The order of the lists is the drawing order, bottom
                // to top, with both kinds of areas under the controls; it has to stay the same as
                // the dialog's own order.
                for (auto* list : {&d->GetAreas(), &d->GetBaseAreas(), &d->GetControls(), &d->GetBaseControls()}) {
                    for (CControlBase* control : *list) control->Draw(dc, c.update);
                }
            }
        }
        // GDI may hold drawing calls back in a batch. They have to be finished before the pixels
        // are read through the pointers.
        GdiFlush();
        int differing = 0;
        for (int i = 0; i < client.Width() * client.Height(); ++i) {
            // The top byte is masked out because plain GDI drawing does not keep it meaningful;
            // only the colour counts.
            if ((bits[0][i] & 0xFFFFFF) != (bits[1][i] & 0xFFFFFF)) ++differing;
        }
        EXPECT_EQ(differing, 0) << c.name;
        for (int k = 0; k < 2; ++k) {
            SelectObject(mem[k], old[k]);
            DeleteObject(dib[k]);
            DeleteDC(mem[k]);
        }
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(CDlgBaseTest, TrayDoubleClickBringsTheWindowBack) {
    CDlgBase* d = Open(L"<dlg width='100' height='80'/>");
    HWND hwnd = d->GetSafeHwnd();
    ShowWindow(hwnd, SW_HIDE);
    SendMessageW(hwnd, WM_ORV_TRAY, 1, WM_RBUTTONDOWN);  // not a tray action
    EXPECT_FALSE(IsWindowVisible(hwnd));
    SendMessageW(hwnd, WM_ORV_TRAY, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(CDlgBaseTest, TrayClickQueuesAnActionMessageForTheHandlers) {
    auto* d = new CDlgBase(102, nullptr);
    d->SetXmlContent(L"<dlg width='100' height='80'/>");
    // The system's list owns this dialog from here on, so it is not put into the fixture's list.
    sys->AddOrvDialog(d);
    auto* handler = new BkStoreHandler;
    sys->AddOrvHandler(handler);
    ASSERT_TRUE(d->Create(102u, nullptr));
    // Creating the dialog can already deliver messages. Clearing the record makes sure that what
    // is found below came from the tray click.
    handler->seen.clear();
    SendMessageW(d->GetSafeHwnd(), WM_ORV_TRAY, 1, WM_LBUTTONDOWN);
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& m : handler->seen)
            if (m.first == 800 && m.second == MSG_BUTTON_UP) return true;
        return false;
    }));
}

TEST_F(CDlgBaseTest, DoubleClickOnTheCaptionMaximises) {
    CDlgBase* d = Open(
        L"<dlg width='200' height='100'><base>"
        L"<testbox name='win.caption' pos='0,0,-0,30' response='0'/>"
        L"</base></dlg>");
    HWND hwnd = d->GetSafeHwnd();
    // This message carries client coordinates. The caption control spans y 0 to 30, so 50 is below
    // it and 10 is on it.
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 50));  // below the caption
    Pump(30);
    EXPECT_FALSE(IsZoomed(hwnd));
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 10));
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
}

TEST_F(CDlgBaseTest, DeactivationForgetsHoverAndPress) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    // No real pointer is involved: the dialog's side and the control's own flag are both set by
    // hand, so that the deactivation has something to clear on each.
    d->SetHoverControl(a);
    a->hovered = TRUE;
    EXPECT_TRUE(SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0));
    EXPECT_EQ(d->GetHoverControl(), nullptr);
    EXPECT_FALSE(a->hovered);  // told with a move to (-1, -1)
}

TEST_F(CDlgBaseTest, TooltipIsOneToolOfTheDialog) {
    CDlgBase* d = Open(kFrameXml);
    CControlBase* a = d->GetControl(11u);
    d->SetTooltip(a, L"first", a->GetRect(), TRUE, 0);
    EXPECT_EQ(d->GetTooltipCtrlID(), 11u);
    d->SetTooltip(a, L"second", a->GetRect(), FALSE, 200);
    HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    for (; tip; tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr))
        if (GetWindow(tip, GW_OWNER) == d->GetSafeHwnd()) break;
    ASSERT_NE(tip, nullptr);
    // The second call replaced the first tool instead of adding one; two tools here would mean old
    // texts stay behind.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    d->ClearTooltip();
    // Clearing removes the tool but keeps the tooltip window, which still answers the message.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(CDlgBaseTest, HandOverMessageOnlyForTheMainDialog) {
    CDlgBase* d = Open(L"<dlg width='100' height='80'/>");  // not in the dialog list
    EXPECT_EQ(SendMessageW(d->GetSafeHwnd(), WM_ORVANE_APPLICATION, 7, 0), 0);
}

// ---------------------------------------------------------------- private messages, tasks, timers

TEST_F(CDlgBaseTest, TaskMessageRunsOnlyTheTaskTheQueueHandsOver) {
    auto* d = new CDlgBase(102, nullptr);
    d->SetXmlContent(L"<dlg width='100' height='80'/>");
    sys->AddOrvDialog(d);  // dialog 0: the list owns it
    ASSERT_TRUE(d->Create(102u, nullptr));
    CTaskQueue* queue = sys->GetTaskQueue();
    EXPECT_EQ(queue->GetUiWindow(), d->GetSafeHwnd());

    int runs = 0;
    DWORD thread = 0;
    // A complete, runnable task, so a count of zero below shows that the message was refused and
    // not that the task could not run.
    RecordingTask forged(&runs, &thread);
    // A 1027 from anywhere but the queue's hand-over runs nothing.
    EXPECT_EQ(SendMessageW(d->GetSafeHwnd(), WM_ORV_RUNTASK, reinterpret_cast<WPARAM>(&forged),
                           reinterpret_cast<LPARAM>(queue)),
              0);
    EXPECT_EQ(SendMessageW(d->GetSafeHwnd(), WM_ORV_RUNTASK, 0, 0), 0);
    EXPECT_EQ(runs, 0);

    auto* task = new RecordingTask(&runs, &thread);
    // Without this flag the task need not come back to the window's thread, and the comparison of
    // thread ids below would have nothing to prove.
    task->SetRunOnUiThread(TRUE);
    queue->AddTask(task);
    queue->Signal();
    // The hand-over arrives as a message to the dialog, so this thread has to pump for the task to
    // run at all.
    EXPECT_TRUE(PumpUntil([&] { return runs == 1; }));
    EXPECT_EQ(thread, GetCurrentThreadId());

    HWND hwnd = d->GetSafeHwnd();
    DestroyWindow(hwnd);
    EXPECT_EQ(queue->GetUiWindow(), nullptr);  // cleared with the window
}

TEST_F(CDlgBaseTest, AnimationTicksRunOnTheUserInterfaceThread) {
    CDlgBase* d = Open(kFrameXml);
    ASSERT_NE(Api::AnimationTimer(d), 0u);
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    auto* close = static_cast<TestBox*>(d->GetBaseControl(902u));
    // One control from the body and one from the base, since the ticks have to reach both trees.
    // Two ticks each show that the timer repeats.
    EXPECT_TRUE(PumpUntil([&] { return a->ticks >= 2 && close->ticks >= 2; }));
    EXPECT_EQ(a->tickThread, GetCurrentThreadId());
    EXPECT_EQ(close->tickThread, GetCurrentThreadId());
}

TEST_F(CDlgBaseTest, AutoCloseTimerHidesTheWindow) {
    CDlgBase* d = Open(L"<dlg width='100' height='80'/>");
    HWND hwnd = d->GetSafeHwnd();
    MoveTo(hwnd, CPoint(-40, -40));
    d->SetAutoCloseTimer(60, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) == FALSE; }));
}

// A skin record is read only when the skin chooser sends it; a bare 1025 from anywhere is ignored.
TEST_F(CDlgBaseTest, SkinMessageTrustsOnlyTheSkinChooser) {
    auto* d = new CDlgBase(102, nullptr);
    d->SetXmlContent(L"<dlg width='100' height='80'/>");
    sys->AddOrvDialog(d);
    auto* store = new BkStoreHandler;
    sys->AddOrvHandler(store);
    ASSERT_TRUE(d->Create(102u, nullptr));
    HWND hwnd = d->GetSafeHwnd();
    const COLORREF before = d->GetBkColor();
    // The record itself is valid, with the same contents in the refused message and in the
    // accepted call. Only the way it is sent differs.
    SelectBoxSelectInfo info;
    info.kind = 1;
    info.colour = Gdiplus::Color(255, 10, 20, 30);
    SendMessageW(hwnd, WM_ORV_SKIN, 1001, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(d->GetBkColor(), before);
    SendMessageW(hwnd, WM_ORV_SKIN, 1001, 0x1234);  // a wild address is never read
    EXPECT_EQ(d->GetBkColor(), before);
    // The colour alone could be unchanged by chance; this shows that no store request went out
    // either.
    EXPECT_EQ(store->lastKind, -1);

    CDlgBase::SendSkinChoice(hwnd, &info);
    EXPECT_EQ(store->lastKind, 1);
    EXPECT_EQ(store->lastColour, RGB(10, 20, 30));
    // The handler keeps nothing, so the next reset falls back to the default colour; the colour
    // was shown and stored all the same.
    info.kind = 0;
    info.imageIndex = 3;  // no "SKIN_PIC_3" in this skin: nothing changes, nothing is stored
    // Forgets the 1 from the accepted choice above, so that a store request for the missing
    // picture would be noticed.
    store->lastKind = -1;
    CDlgBase::SendSkinChoice(hwnd, &info);
    EXPECT_EQ(store->lastKind, -1);
}

TEST_F(CDlgBaseTest, DroppedPicturesBecomeTheBackgroundOnlyWhenTheyLoad) {
    CDlgBase* d = Open(L"<dlg width='300' height='200'/>");
    HWND hwnd = d->GetSafeHwnd();
    auto* store = new BkStoreHandler;
    // Only added to the system, not set as the dialog's own handler. The store requests reach it
    // all the same.
    sys->AddOrvHandler(store);
    CString broken = WriteText(L"broken.PNG", "not a picture");
    CString good = WriteBmp(L"good.bmp", 60, 40, RGB(0, 200, 0), RGB(0, 200, 0));
    CString folder = TempFile(L"dir.png");
    CreateDirectoryW(folder, nullptr);

    // The order matters: the folder has a picture's name but is no file, and the second entry has
    // the right ending but no picture in it. Both must be passed over for the third to be reached.
    HGLOBAL drop = MakeDrop({folder, broken, good}, POINT{5, 5});
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE));  // released
    EXPECT_EQ(store->lastKind, 2);
    EXPECT_EQ(store->lastFile, good);
    ASSERT_TRUE(Api::DrawsPicture(d));
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 20, 20), RGB(0, 200, 0)));

    // Only a broken picture: the background stays and nothing is stored.
    store->lastKind = -1;
    // A new block is needed, because the window released the first one.
    drop = MakeDrop({broken}, POINT{5, 5});
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(store->lastKind, -1);
    EXPECT_TRUE(Near(ScreenPixel(hwnd, 20, 20), RGB(0, 200, 0)));
    DeleteFileW(broken);
    DeleteFileW(good);
    RemoveDirectoryW(folder);
}

TEST_F(CDlgBaseTest, DroppedFilesGoToTheHoverControlFirst) {
    CDlgBase* d = Open(kFrameXml);
    HWND hwnd = d->GetSafeHwnd();
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    a->takeDrops = TRUE;
    // The drop is offered to the hover control, so the pointer has to be on "a" before the message
    // is sent; the point inside the drop matches it.
    MoveTo(hwnd, CPoint(50, 90));
    ASSERT_EQ(d->GetHoverControl(), a);
    CString good = WriteBmp(L"hover.bmp", 20, 20, RGB(1, 2, 3), RGB(1, 2, 3));
    HGLOBAL drop = MakeDrop({good}, POINT{50, 90});
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    ASSERT_EQ(a->drops.size(), 1u);
    EXPECT_EQ(a->drops[0], good);
    // The file is a loadable picture, so without the control taking it the dialog would have made
    // it the background.
    EXPECT_FALSE(Api::DrawsPicture(d));
    DeleteFileW(good);
}

// ---------------------------------------------------------------- removal and deletion

TEST_F(CDlgBaseTest, RemovedControlsAreForgottenAsHoverFocusAndCapture) {
    CDlgBase* d = Open(kFrameXml);
    auto* a = static_cast<TestBox*>(d->GetControl(11u));
    auto* b = d->GetControl(12u);
    d->SetHoverControl(a);
    d->SetFocusControl(a);
    d->SetCaptureControl(a);
    // Deleting the control must also take it off the dialog's list. If it stayed there, the dialog
    // would reach a dead pointer at the next paint and delete it again in TearDown.
    delete a;  // a top-level control deleted directly
    EXPECT_EQ(d->GetHoverControl(), nullptr);
    EXPECT_EQ(d->GetFocusControl(), nullptr);
    EXPECT_EQ(d->GetCaptureControl(), nullptr);
    ASSERT_EQ(d->GetControls().size(), 1u);
    EXPECT_EQ(d->GetControls()[0], b);
    Pump(40);  // painting and ticks go on without it
    EXPECT_EQ(d->GetControl(11u), nullptr);
}

// Deleting a dialog stops its timers and destroys its window before its controls go.
TEST_F(CDlgBaseTest, DeletingADialogDestroysItsWindowBeforeItsControls) {
    // Not put into the fixture's list, because the test deletes the dialog itself further down.
    auto* d = new CDlgBase(102, nullptr);
    d->SetXmlContent(kFrameXml);
    ASSERT_TRUE(d->Create(102u, nullptr));
    HWND hwnd = d->GetSafeHwnd();
    Pump(80);  // ticks are flowing
    // Starts at -1 so that three outcomes can be told apart: 0 means the window was gone when the
    // control was deleted, another value that it still existed, and -1 that nothing was recorded.
    int alive = -1;
    // The address of a local is handed to the control, which writes to it while the dialog is
    // being deleted, so the variable has to live past that delete.
    static_cast<TestBox*>(d->GetControl(11u))->windowAliveAtDelete = &alive;
    EXPECT_GT(d->GetTimerCount(), 0);
    delete d;
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    Pump(80);  // ticks posted before the delete find no owner
}

}  // namespace
