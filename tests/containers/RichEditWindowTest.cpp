// Rich edit controls in real dialogs under the display server, driven by real keys and mouse: typed
// characters of every kind, caret keys, an input-method composition, a mouse selection, RTF and text
// files streamed in, bad files, notifications, pixels and the text services' lifetime.
#include <gtest/gtest.h>
#include "controls/containers/COrvPanel.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/CTxtWinHost.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PressCounter.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <commctrl.h>
#include <string>
#include <vector>

namespace {

using namespace ContainersTestSkin;
using testpump::PumpUntil;

// The codes land in a global because the subclass procedure below is a free function with no
// object of its own. A test that reads the list clears it first.
std::vector<UINT> g_notifyCodes;

// Notes the code of each WM_NOTIFY and then hands every message on unchanged, so the dialog
// behaves as it would without the recorder. A null lParam is skipped because the code is read
// through it.
LRESULT CALLBACK RecordNotify(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NOTIFY && lParam) g_notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return DefSubclassProc(wnd, msg, wParam, lParam);
}

// Each test calls Open or OpenBody, which fill in dialog, hwnd and rich. Neither frees an earlier
// dialog, so a test that opens several deletes the old one and sets the pointer to null before the
// next call; TearDown closes whichever is left.
class RichEditWindowTest : public ::testing::Test {
protected:
    // The given attributes follow a fixed set that already holds multiline='1', so a test that
    // needs another multiline value builds its own body and calls OpenBody.
    void Open(const CString& attributes) {
        CString body =
            L"<richedit name='rich' id='60' pos='20,20,300,160' fontname='Tahoma' fontwidth='16' "
            L"multiline='1' ";
        body += attributes;
        body += L"/>";
        OpenBody(body);
    }
    // A dialog of the given body, which holds a rich edit of id 60.
    void OpenBody(const CString& body) {
        dialog = new CDlgBase(102, nullptr);
        CString xml = L"<dlg width='360' height='240' crbk='FFFFFF'><body>";
        xml += body;
        xml += L"</body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        // Real keys go to the window that is in the foreground and has the focus, so both are set
        // before any test types. The first paint and the pump after it let the dialog settle
        // before the control is looked up.
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        rich = dynamic_cast<COrvRichEdit*>(dialog->GetControl(60u));
        ASSERT_NE(rich, nullptr);
        ASSERT_NE(rich->GetTextServices(), nullptr);
    }
    void TearDown() override {
        // Tests that closed their dialog themselves left a null here, which delete accepts.
        delete dialog;
        testpump::Pump(20);
    }
    // A real click into the text: the control takes the focus.
    void ClickIn(POINT pt = POINT{40, 40}) {
        realinput::Click(hwnd, pt, realinput::Approach{true, realinput::Rounding::Down, 500});
        ASSERT_TRUE(PumpUntil([&] { return rich->GetFocusFlag(); }));
        ASSERT_EQ(dialog->GetFocusControl(), rich);
    }
    // Shift goes down before the key and comes up after it, so it covers just this stroke. The
    // pump after each stroke lets the dialog handle it before the next one is sent. Without shift,
    // 'A' types a small a.
    void Press(WORD vk, bool shift = false) {
        if (shift) realinput::Key(VK_SHIFT, false);
        realinput::Key(vk, false);
        realinput::Key(vk, true);
        if (shift) realinput::Key(VK_SHIFT, true);
        testpump::Pump(30);
    }
    // Typed text arrives some time after the keys are sent, so the text is polled until it matches
    // or the wait runs out.
    bool TextBecomes(const CString& text) {
        return PumpUntil([&] { return rich->GetText() == text; }, 3000);
    }
    // Writes into the test program folder, where the skin's relative file='...' names are found.
    // The content is a std::string, so it may hold zero bytes, as the UTF-16 case needs.
    CString WriteFile(LPCWSTR name, const std::string& bytes) {
        const CString path = Folder() + name;
        testfiles::WriteBytes(path, bytes);
        return path;
    }
    // Reads what is really on the window, in client coordinates, which match the positions in the
    // skin.
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }

    // The fixture owns the dialog. The control pointer is looked up from it, so rich and hwnd must
    // not be used once the dialog is deleted, until the next Open sets them again.
    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvRichEdit* rich = nullptr;
};

TEST_F(RichEditWindowTest, TypedLettersDigitsNumpadAndPunctuationArriveAsTheLayoutMakesThem) {
    Open(L"");
    ClickIn();
    // Number-pad digits need Num Lock, as on a real keyboard; it is put back as it was.
    const bool numLockWasOn = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    // One press flips Num Lock, so the same press at the end of the strokes flips it back.
    if (!numLockWasOn) Press(VK_NUMLOCK);
    struct Stroke {
        WORD vk;
        bool shift;
    };
    // One stroke for each expected character, in order: the shifted '2' gives @, VK_OEM_2 gives /,
    // the shifted VK_OEM_1 gives : and VK_OEM_7 gives the apostrophe. These pairs hold for a US
    // keyboard layout.
    const Stroke strokes[] = {{'A', false},          {'Z', true},      {'7', false},           {VK_NUMPAD3, false},
                              {VK_MULTIPLY, false},  {VK_ADD, false},  {VK_OEM_PERIOD, false}, {VK_OEM_COMMA, false},
                              {VK_OEM_MINUS, false}, {'2', true},      {VK_OEM_2, false},      {VK_SPACE, false},
                              {VK_OEM_1, true},      {VK_OEM_7, false}};
    for (const Stroke& s : strokes) Press(s.vk, s.shift);
    if (!numLockWasOn) Press(VK_NUMLOCK);
    EXPECT_TRUE(TextBecomes(L"aZ73*+.,-@/ :'")) << rich->GetText().ToUtf8();
}

TEST_F(RichEditWindowTest, CaretKeysMoveWhereTheNextCharacterGoes) {
    Open(L"");
    ClickIn();
    for (WORD vk : {'A', 'B', 'C'}) Press(vk);
    ASSERT_TRUE(TextBecomes(L"abc"));
    // From abc: Home and X give xabc, End and Y give xabcy, Left and Z give xabczy with the caret
    // after z. Two more Lefts put it between b and c, so Backspace removes b and xaczy is left.
    Press(VK_HOME);
    Press('X');
    Press(VK_END);
    Press('Y');
    Press(VK_LEFT);
    Press('Z');
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_BACK);
    EXPECT_TRUE(TextBecomes(L"xaczy")) << rich->GetText().ToUtf8();
}

TEST_F(RichEditWindowTest, InputMethodCompositionReachesTheText) {
    Open(L"title='ab'");
    ClickIn();
    // The caret goes between a and b, so the test also shows that composed characters are inserted
    // there and not appended. The messages are posted, so they pass through the queue in this
    // order.
    rich->SetSel(1, 1);
    PostMessageW(hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
    PostMessageW(hwnd, WM_IME_CHAR, 0x4E2D, 1);
    PostMessageW(hwnd, WM_IME_CHAR, 0x6587, 1);
    PostMessageW(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
    // The literal is split before b because b is a hex digit and would otherwise be read as part
    // of the escape \x6587.
    EXPECT_TRUE(
        TextBecomes(L"a\x4E2D\x6587"
                    L"b"))
        << rich->GetText().ToUtf8();
}

TEST_F(RichEditWindowTest, MouseDragSelectsText) {
    Open(L"title='hello wide world of text'");
    const CRect text = rich->GetTextRect();
    // Character 11 is the w of "world": "hello" takes 0 to 4, "wide" 6 to 9, with spaces at 5 and
    // 10. Dragging from 0 to there should select "hello wide ", and the checks below allow one
    // character either way.
    const CPoint start = rich->PosFromChar(0);
    const CPoint end = rich->PosFromChar(11);
    ASSERT_GT(end.x, start.x);
    // A few pixels below the top of the line, so the pointer is on the text and not on its upper
    // edge.
    const int y = start.y + 6;
    ASSERT_TRUE(text.PtInRect(CPoint(start.x, y)));
    realinput::MoveTo(hwnd, POINT{start.x + 1, y}, realinput::Approach{true, realinput::Rounding::Down, 500});
    // The button stays down until the LEFTUP below. Waiting for the focus in between shows that
    // the press has been handled before the pointer moves on, so the move counts as a drag.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(PumpUntil([&] { return rich->GetFocusFlag(); }));
    realinput::MoveTo(hwnd, POINT{end.x + 1, y}, realinput::Approach{true, realinput::Rounding::Down, 500});
    testpump::Pump(100);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    testpump::Pump(100);
    // Starts at values the checks reject, so a GetSel that filled in nothing would fail the test.
    CHARRANGE cr = {-1, -1};
    rich->GetSel(cr);
    EXPECT_EQ(cr.cpMin, 0);
    EXPECT_GE(cr.cpMax, 10);
    EXPECT_LE(cr.cpMax, 12);
    // Giving the capture back kept the focus where the click put it.
    EXPECT_TRUE(rich->GetFocusFlag());
    EXPECT_EQ(dialog->GetFocusControl(), rich);
}

TEST_F(RichEditWindowTest, RtfFileLoadsWithBoldColourAndTwoParagraphs) {
    // The file must exist before Open, because the control loads it while the dialog is created.
    // In RTF the first space after a control word only ends that word, which is why \b0 is
    // followed by two.
    WriteFile(L"about_test.rtf",
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red200\\green0\\blue0;}"
              "\\f0\\fs20 Plain \\b Bold\\b0  and \\cf1 red\\cf0 .\\par Second paragraph\\par}");
    Open(L"file='about_test.rtf'");
    const CString all = rich->GetTextRange(0, -1);
    EXPECT_EQ(all.Find(L"Plain Bold and red."), 0) << all.ToUtf8();
    EXPECT_GT(all.Find(L"Second paragraph"), 0) << all.ToUtf8();
    EXPECT_GE(rich->GetLineCount(), 2);
    // In "Plain Bold and red." the word Bold takes positions 6 to 9 and red 15 to 17; the end of a
    // range is not included.
    EXPECT_EQ(rich->GetTextRange(6, 10), L"Bold");
    EXPECT_EQ(rich->GetTextRange(all.Find(L"Second"), -1).Left(6), L"Second");

    CHARFORMAT2W cf = {};
    // Each format is read from a single character inside a word: the o of Bold, the l of Plain and
    // the e of red. A selection across words could mix formats.
    rich->SetSel(7, 8);
    rich->GetSelectionCharFormat(cf);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    rich->SetSel(1, 2);
    rich->GetSelectionCharFormat(cf);
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
    rich->SetSel(16, 17);
    rich->GetSelectionCharFormat(cf);
    // With CFE_AUTOCOLOR set, the text would use the system colour and crTextColor would not
    // count, so the flag is checked first.
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(cf.crTextColor, RGB(200, 0, 0));
}

// Regression: in a scrolled panel the caret went where the text lies in the content, not where it
// shows: as far below the text as the panel had scrolled.
TEST_F(RichEditWindowTest, InAScrolledPanelTheCaretShowsAtTheText) {
    // The 900 high rectangle makes the content taller than the 190 high panel, so there is
    // something to scroll. Unscrolled, the rich edit starts at 10 + 80 = 90 in the window.
    OpenBody(
        L"<div name='panel' id='50' pos='10,10,340,200' img-scroll='skin:scroll_v' scroll-width='12'>"
        L"<rect name='tall' pos='0,0,300,900' color='FFFFFF'/>"
        L"<richedit name='rich' id='60' pos='10,80,200,170' fontname='Tahoma' fontwidth='16' multiline='1'/>"
        L"</div>");
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(50u));
    ASSERT_NE(panel, nullptr);
    // How far one wheel notch scrolls is not assumed: notches are sent one by one, each waiting
    // for the offset to grow, until it reaches 40 or 20 have been sent.
    for (int i = 0; i < 20 && panel->GetOffsetY() < 40; ++i) {
        const int before = panel->GetOffsetY();
        realinput::Wheel(hwnd, POINT{280, 120}, -120);
        PumpUntil([&] { return panel->GetOffsetY() > before; }, 500);
    }
    const int offset = panel->GetOffsetY();
    // At least 40, so that a caret placed without regard to the scrolling would lie 40 or more too
    // low and miss the 30 pixel limit below.
    ASSERT_GE(offset, 40);
    ASSERT_LT(offset, 70);  // the rich edit still shows
    CRect visible;
    // GetRect gives the place in the panel's content and MapToWindow the place on screen. With an
    // offset of 50, for example, the top is 90 - 50 = 40.
    const CRect shown = COrvPanel::MapToWindow(rich, rich->GetRect(), visible);
    ASSERT_EQ(shown.top, 10 + 80 - offset);
    ClickIn(POINT{shown.left + 30, shown.top + 20});
    Press('A');
    ASSERT_TRUE(TextBecomes(L"a"));
    POINT caret = {};
    // GetCaretPos answers in client coordinates, so the result compares directly with the mapped
    // rectangle.
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_GE(caret.y, shown.top);
    EXPECT_LT(caret.y, shown.top + 30) << "caret " << caret.x << "," << caret.y << ", offset " << offset;
    EXPECT_GT(caret.x, shown.left);
    EXPECT_LT(caret.x, shown.left + 60);
}

// Return makes a line break only when the control wants it (with Ctrl held, only when it wants
// that too), and then exactly one; otherwise the key is the dialog's, where a shortcut takes it.
TEST_F(RichEditWindowTest, ReturnBreaksTheLineOnlyWhenWantedAndIsOtherwiseTheDialogs) {
    // In each case Return has exactly one taker: either the text gains one break, or one of the
    // dialog's buttons is pressed once.
    struct Case {
        LPCWSTR attributes;
        bool ctrl;
        int breaks;
        int dialogPresses;
    };
    // Both are wanted unless the skin says otherwise.
    const Case cases[] = {
        {L"multiline='1' wantreturn='0'", false, 0, 1},
        {L"multiline='1'", false, 1, 0},
        {L"multiline='1' wantctrlreturn='0'", true, 0, 1},
        {L"multiline='1'", true, 1, 0},
        {L"multiline='0'", false, 0, 1},
    };
    for (const Case& c : cases) {
        CString body = L"<richedit name='rich' id='60' pos='20,20,300,160' fontname='Tahoma' fontwidth='16' ";
        body += c.attributes;
        // One button takes plain Return and the other Ctrl+Return. Both report to the same
        // counter, so it shows that the dialog got the key whichever shortcut matched.
        body +=
            L"/><button name='plain' id='70' pos='20,180,100,210' shortcut='RETURN'/>"
            L"<button name='withctrl' id='71' pos='120,180,200,210' shortcut='ctrl+RETURN'/>";
        OpenBody(body);
        PressCounter counter;
        dialog->GetControl(70u)->SetHandler(&counter);
        dialog->GetControl(71u)->SetHandler(&counter);
        ClickIn();
        Press('X');
        // Press handles only Shift, so Ctrl is held around it here.
        if (c.ctrl) realinput::Key(VK_CONTROL, false);
        Press(VK_RETURN);
        if (c.ctrl) realinput::Key(VK_CONTROL, true);
        // Keys are handled in order, so once y is in the text the Return before it has been dealt
        // with. Without this, a count of no breaks could simply have been taken too early.
        Press('Y');
        const CString label = CString(c.attributes) + (c.ctrl ? L" ctrl" : L"");
        ASSERT_TRUE(PumpUntil([&] { return rich->GetText().Find(L'y') >= 0; })) << label.ToUtf8();
        const CString text = rich->GetText();
        int breaks = 0;
        // CR and LF are counted separately, so a CR LF pair would count as two and fail the cases
        // that expect one.
        for (int i = 0; i < text.GetLength(); ++i) breaks += text[i] == L'\r' || text[i] == L'\n' ? 1 : 0;
        EXPECT_EQ(text.Left(1), CString(L"x")) << label.ToUtf8();
        EXPECT_EQ(breaks, c.breaks) << label.ToUtf8() << ": " << text.ToUtf8();
        EXPECT_EQ(counter.presses, c.dialogPresses) << label.ToUtf8();
        // The counter lives for one pass of the loop only, so the buttons let go of it before the
        // dialog closes.
        dialog->GetControl(70u)->SetHandler(nullptr);
        dialog->GetControl(71u)->SetHandler(nullptr);
        delete dialog;
        dialog = nullptr;
    }
}

TEST_F(RichEditWindowTest, TextFilesLoadInTheirEncoding) {
    struct Case {
        LPCWSTR name;
        std::string bytes;
    };
    // Stored little-endian, the leading FEFF becomes the byte order mark FF FE. The length is
    // passed in bytes, two for each wchar_t on Windows, because the data holds zero bytes that
    // would end a plain C string.
    const std::wstring wide = L"\xFEFF\x00C4pfel \x4E2D";
    // The same text three ways: UTF-8 without a mark, UTF-8 with one, and UTF-16. All must read
    // back alike, with no mark left in the text.
    const Case cases[] = {
        {L"utf8_plain.txt", "\xC3\x84pfel \xE4\xB8\xAD"},
        {L"utf8_bom.txt", "\xEF\xBB\xBF\xC3\x84pfel \xE4\xB8\xAD"},
        {L"utf16.txt", std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.bytes);
        CString attr;
        attr.Format(L"file='%s'", c.name);
        Open(attr);
        EXPECT_EQ(rich->GetText(), L"\x00C4pfel \x4E2D") << CString(c.name).ToUtf8();
        delete dialog;
        dialog = nullptr;
    }
    // The name's text references are expanded ("APP_NAME" is "Panel Host" in the test skin).
    WriteFile(L"Panel Host.txt", "named by a reference");
    Open(L"file='[APP_NAME].txt'");
    EXPECT_EQ(rich->GetText(), L"named by a reference");
}

TEST_F(RichEditWindowTest, MissingOrMalformedFileIsLoggedAndLeavesNoText) {
    struct Case {
        LPCWSTR name;
        const char* bytes;  // null: no file
    };
    // The second file starts as RTF, but its groups are never closed.
    const Case cases[] = {{L"no_such_file.rtf", nullptr}, {L"broken.rtf", "{\\rtf1\\ansi{\\fonttbl"}};
    for (const Case& c : cases) {
        if (c.bytes) WriteFile(c.name, c.bytes);
        CString attr;
        // A title is given as well, to show that it does not stay as the text when the file fails
        // to load.
        attr.Format(L"title='kept?' file='%s'", c.name);
        Open(attr);
        EXPECT_EQ(rich->GetText(), L"") << CString(c.name).ToUtf8();
        EXPECT_GE(LogText().Find(c.name), 0) << CString(c.name).ToUtf8();
        // Direct loads of both answer FALSE and leave the text empty as well.
        rich->SetText(L"x");
        // The text was "x" just before, so finding it empty afterwards shows that the failed load
        // itself cleared it.
        EXPECT_FALSE(rich->LoadFile(Folder() + c.name));
        EXPECT_EQ(rich->GetText(), L"");
        delete dialog;
        dialog = nullptr;
    }
}

TEST_F(RichEditWindowTest, TextServiceNotificationsReachTheDialogAsWmNotify) {
    Open(L"");
    // Installed after Open, so only what the click and the key cause is recorded. Removing it
    // needs the same procedure and the same id, 1.
    ASSERT_TRUE(SetWindowSubclass(hwnd, &RecordNotify, 1, 0));
    g_notifyCodes.clear();
    rich->SetEventMask(ENM_SELCHANGE | ENM_CHANGE);
    ClickIn();
    Press('Q');
    ASSERT_TRUE(TextBecomes(L"q"));
    RemoveWindowSubclass(hwnd, &RecordNotify, 1);
    EXPECT_NE(std::find(g_notifyCodes.begin(), g_notifyCodes.end(), UINT(EN_SELCHANGE)), g_notifyCodes.end());
    // Both events were asked for in the mask, but a change is not reported as WM_NOTIFY: in Win32,
    // EN_CHANGE travels by WM_COMMAND.
    EXPECT_EQ(std::find(g_notifyCodes.begin(), g_notifyCodes.end(), UINT(EN_CHANGE)), g_notifyCodes.end());
}

TEST_F(RichEditWindowTest, TextIsDrawnInsideTheControlOnly) {
    Open(L"title='WWWWWWWWWWWWWWWW WWWWWWWWWWWWWW WWWWWWWWWWWWWWWWW WWWWWWWWWWWW' wordwrap='1'");
    // Forces a full repaint and waits until nothing is left to paint, so that the pixels read
    // below are final.
    InvalidateRect(hwnd, nullptr, TRUE);
    PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
    // The three channels add up to 765 for white and 0 for black, so below 300 means text and not
    // the white dialog behind it.
    auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; };
    int inside = 0, outside = 0;
    const CRect rc = rich->GetRect();
    for (int y = 0; y < 240; y += 2) {
        for (int x = 0; x < 360; x += 2) {
            if (!dark(Pixel(x, y))) continue;
            if (rc.PtInRect(CPoint(x, y))) {
                ++inside;
            } else {
                ++outside;
            }
        }
    }
    // Without a least number of dark pixels inside, a control that drew nothing would pass the
    // check on the outside too.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(RichEditWindowTest, ClosingADialogWhoseRichEditHasTheFocusReleasesTheTextServices) {
    Open(L"title='going'");
    ClickIn();
    CTxtWinHost* host = rich->GetTextHost();
    ITextServices* services = rich->GetTextServices();
    // The one reference is the control's own. The test adds one to each object so that both
    // outlive the dialog and their counts can still be read.
    ASSERT_EQ(host->GetRefCount(), 1);
    host->AddRef();
    services->AddRef();
    delete dialog;
    dialog = nullptr;
    testpump::Pump(50);
    // The control gave up its reference; ours is the last, and with it the host lets the text
    // services go, so ours is their last too.
    EXPECT_EQ(host->Release(), 0u);
    // The host must be released first: while it lives it holds a reference to the services, and
    // this count would not reach 0.
    EXPECT_EQ(services->Release(), 0u);
}

// A bold font once asked for weight 400 + 700; the host reads the weight as bold from FW_BOLD on.
TEST_F(RichEditWindowTest, BoldFontIsFwBoldRegression) {
    Open(L"title='bold'");
    EXPECT_FALSE(rich->GetTextHost()->GetCharFormat().dwEffects & CFE_BOLD);
    rich->SetFont(L"Tahoma", 16, TRUE, FALSE, FALSE);
    EXPECT_TRUE(rich->GetTextHost()->GetCharFormat().dwEffects & CFE_BOLD);
    // Turned off again to show that the flag is cleared as well as set.
    rich->SetFont(L"Tahoma", 16, FALSE, FALSE, FALSE);
    EXPECT_FALSE(rich->GetTextHost()->GetCharFormat().dwEffects & CFE_BOLD);
}

// An end of -1 once sized the buffer from -1; it stands for the end of the text.
TEST_F(RichEditWindowTest, TextRangeToMinusOneIsTheRestOfTheTextRegression) {
    Open(L"title='0123456789'");
    EXPECT_EQ(rich->GetTextRange(0, -1), L"0123456789");
    EXPECT_EQ(rich->GetTextRange(4, -1), L"456789");
    // An end past the text is cut to its length: from 8 to 100 in ten characters leaves "89". A
    // start after the end, or a negative size for GetLine, gives an empty string.
    EXPECT_EQ(rich->GetTextRange(8, 100), L"89");
    EXPECT_EQ(rich->GetTextRange(7, 3), L"");
    EXPECT_EQ(rich->GetLine(0, -5), L"");
}

}  // namespace
