// The edges of a life: the service object released under a modal box or restarted from a click
// while its release still waits, a handler's OnInit that removes its dialog, itself or the whole
// object, the main dialog's application timer when that dialog goes, and the background store that
// removes itself while it is asked. Real windows and input over the poisoned heap.
#include "tests/lifetime/DialogLifetimeFixture.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/CTxtWinHost.h"
#include "core/runtime/CLogWriter.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <cstdio>
#include <string>

namespace {

using namespace lifetime;

const UINT kTrayId = 800;  // the id the tray icon's clicks are reported with
// The picture beside the program: its first 16 columns are this colour.
const COLORREF kPictureColour = RGB(0, 90, 160);

// Counts its deletions into a record that outlives it.
class CountedHandler : public ScriptedHandler {
public:
    explicit CountedHandler(int& deletions) : deletions(deletions) {}
    ~CountedHandler() override { ++deletions; }

private:
    int& deletions;
};

// The object the environment made is gone with the case: the rest of the program gets a new one.
void RemakeEnvironmentObject() {
    OrvSystem::SetExePath(lifetime::Folder());
    if (!OrvSystem::HasInstance()) new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
}

class FirstAndLastMomentsTest : public DialogLifetimeTest {
protected:
    // Handlers and dialogs that a release deleted are no longer this case's to remove.
    void Forget() {
        handlers.clear();
        opened.clear();
    }
};

// ---------------------------------------------------------------- release under a modal box

// A click's handler opens a message box; while it is up a tray click, which comes as a task, asks
// for the release. The box returns -1, its caller goes on with its handler whole, and the object
// goes once, when the click's delivery has returned.
TEST_F(FirstAndLastMomentsTest, ReleaseFromATaskUnderAModalBoxWaitsForTheBoxAndItsCaller) {
    CDlgBase* main = Open(L"<button id='60' name='c' pos='20,20,120,50' title='Ask'/>");
    ASSERT_NE(main, nullptr);
    const HWND mainWnd = main->GetSafeHwnd();
    int deletions = 0;
    auto* h = new CountedHandler(deletions);
    OrvSystem::RegisterHandler(main, h, CString(), FALSE);
    handlers.push_back(h);
    int boxResult = 0;
    bool afterBox = false;
    bool wholeAfterBox = false;
    bool releasedInTask = false;
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (id == kTrayId && msg == MSG_BUTTON_UP) {
            OrvSystem::Release();
            releasedInTask = !OrvSystem::HasInstance();
            return;
        }
        if (id != kControlId || msg != MSG_BUTTON_UP || afterBox) return;
        // The shell posts the tray icon's clicks to the main dialog; this one arrives while the box is up.
        ::PostMessageW(mainWnd, WM_ORV_TRAY, 0, WM_LBUTTONDOWN);
        boxResult = OrvSystem::OrvMessageBox(main, L"Exit?", L"Box", 0x40);
        afterBox = true;
        wholeAfterBox = deletions == 0 && CDlgBase::IsLiveDialog(main) != FALSE;
    };
    Click(main, POINT{50, 35});
    ASSERT_TRUE(testpump::PumpUntil([&] { return afterBox && deletions > 0; }, 5000));
    testpump::Pump(60);
    EXPECT_TRUE(releasedInTask) << "the released object was still reachable";
    EXPECT_EQ(boxResult, -1);
    EXPECT_TRUE(wholeAfterBox) << "the handler or its dialog went while the box's caller ran";
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(OrvSystem::HasInstance());
    EXPECT_FALSE(CDlgBase::IsLiveDialog(main));
    EXPECT_FALSE(::IsWindow(mainWnd));
    Forget();
    RemakeEnvironmentObject();
}

// ---------------------------------------------------------------- a restart

const char kRestartIndex[] =
    "<?xml version='1.0' encoding='utf-8'?>\n<root>\n"
    "<res type='cfg' name='logfile' value='restart.log'/>\n"
    "<res type='cfg' name='loglevel' value='1'/>\n"
    "</root>\n";

bool FileHolds(const CString& path, const char* text) {
    std::string bytes = testfiles::ReadBytes(path);
    return bytes.find(text) != std::string::npos;
}

// Release, then a new object (another skin) and a dialog with a rich edit and a picture, all in
// one click: the old release runs as the click returns and leaves what the new object uses alone.
TEST_F(FirstAndLastMomentsTest, RestartFromAClickKeepsWhatTheNewObjectUses) {
    const CString restartFolder = testfiles::TempFolder(L"restart");
    testfiles::WriteBytes(restartFolder + L"btn.bmp",
                          testimages::Bmp(64, 16, [](int x, int) { return RGB(40 * (x / 16), 90, 160); }));
    ::CreateDirectoryW(restartFolder + L"xml", nullptr);
    testfiles::WriteBytes(restartFolder + L"xml\\resource.xml", kRestartIndex, sizeof(kRestartIndex) - 1);

    CDlgBase* old = Open(L"<button id='60' name='c' pos='20,20,120,50' title='Restart'/>");
    ASSERT_NE(old, nullptr);
    ScriptedHandler* h = Handle(old);
    CDlgBase* next = nullptr;
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (id != kControlId || msg != MSG_BUTTON_UP || next) return;
        OrvSystem::Release();
        OrvSystem::SetExePath(restartFolder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        next = OrvSystem::CreateOrvDialog(DialogXml(L"<richedit id='63' name='r' pos='20,20,280,90'/>"
                                                    L"<img id='64' name='p' pos='20,120,84,136' image='btn.bmp'/>",
                                                    L"next"),
                                          nullptr, CString(), FALSE, lifetime::kTemplate, TRUE);
        if (!next) return;
        ::MoveWindow(next->GetSafeHwnd(), 420, 300, 300, 200, TRUE);
        next->ShowWindow(SW_SHOW);
    };
    Click(old, POINT{50, 35});
    ASSERT_TRUE(testpump::PumpUntil([&] { return next != nullptr && !CDlgBase::IsLiveDialog(old); }, 5000));
    Forget();
    ASSERT_TRUE(OrvSystem::HasInstance());
    ASSERT_TRUE(CDlgBase::IsLiveDialog(next));
    opened.push_back(next);
    const HWND nextWnd = next->GetSafeHwnd();
    ::SetForegroundWindow(nextWnd);
    testpump::Pump(100);

    // The text services are still loaded: a click into the rich edit and a key typed there work.
    auto* edit = dynamic_cast<COrvRichEdit*>(next->GetControl(L"r"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(GetRichEditModule(), nullptr) << "the old release unloaded the new object's library";
    Click(next, POINT{60, 50});
    testpump::Pump(60);
    Tap('K');
    EXPECT_TRUE(
        testpump::PumpUntil([&] { return edit->GetText().Find(L"k") >= 0 || edit->GetText().Find(L"K") >= 0; }, 3000))
        << "typed text: " << edit->GetText().ToUtf8();

    // GDI+ still draws the picture, and decodes a new one.
    next->RedrawAll();
    POINT at = {24, 124};
    ::ClientToScreen(nextWnd, &at);
    const COLORREF seen = screenpixels::Awaited(at, kPictureColour, 8);
    EXPECT_TRUE(screenpixels::Near(seen, kPictureColour, 8)) << screenpixels::Text(seen);
    CDlgBase* later =
        OrvSystem::CreateOrvDialog(DialogXml(L"<img id='65' name='q' pos='10,10,74,26' image='btn.bmp'/>", L"later"),
                                   nullptr, CString(), FALSE, lifetime::kTemplate, TRUE);
    ASSERT_NE(later, nullptr);
    opened.push_back(later);
    ::MoveWindow(later->GetSafeHwnd(), 60, 500, 200, 100, TRUE);
    later->ShowWindow(SW_SHOW);
    later->UpdateWindow();
    POINT laterAt = {14, 14};
    ::ClientToScreen(later->GetSafeHwnd(), &laterAt);
    const COLORREF drawn = screenpixels::Awaited(laterAt, kPictureColour, 8);
    EXPECT_TRUE(screenpixels::Near(drawn, kPictureColour, 8)) << screenpixels::Text(drawn);

    // The log the new object started is still written to.
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"written after the restart");
    EXPECT_TRUE(FileHolds(restartFolder + L"restart.log", "written after the restart"))
        << "the old release ended the new object's log";

    Finish();
    OrvSystem::Release();
    RemakeEnvironmentObject();
    testfiles::RemoveFolder(restartFolder);
}

// ---------------------------------------------------------------- OnInit

// What a handler's OnInit does, and how it got to run.
struct InitCase {
    LPCWSTR name;
    enum Action { RemoveDialog, RemoveHandler, ReleaseObject } action;
    enum Way { DialogCreate, CreateOrvDialogModeless, RegisterWithInit } way;
};

const InitCase kInitCases[] = {
    {L"removes its dialog during Create", InitCase::RemoveDialog, InitCase::DialogCreate},
    {L"removes itself during its dialog's Create", InitCase::RemoveHandler, InitCase::DialogCreate},
    {L"removes itself when registered with init", InitCase::RemoveHandler, InitCase::RegisterWithInit},
    {L"releases the object during its dialog's Create", InitCase::ReleaseObject, InitCase::DialogCreate},
    {L"releases the object when registered with init", InitCase::ReleaseObject, InitCase::RegisterWithInit},
};

TEST_F(FirstAndLastMomentsTest, OnInitIsCodeOnTheStackLikeAnyReport) {
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        std::fprintf(stderr, "OnInit case: %s\n", CString(c.name).ToUtf8().c_str());
        const size_t damaged = poisonedheap::DamagedCount();
        // The demo's pattern: a dialog made without its window, its handler, then the window.
        CDlgBase* d = OrvSystem::CreateOrvDialog(DialogXml(L"<button id='60' name='c' pos='20,20,120,50'/>"), nullptr,
                                                 CString(), TRUE, lifetime::kTemplate, TRUE);
        ASSERT_NE(d, nullptr);
        int deletions = 0;
        bool returned = false;
        bool wholeAtReturn = false;
        auto* h = new CountedHandler(deletions);
        h->onInitCall = [&] {
            if (c.action == InitCase::RemoveDialog)
                System()->RemoveOrvDialog(d);
            else if (c.action == InitCase::RemoveHandler)
                System()->RemoveOrvHandler(h);
            else
                OrvSystem::Release();
            // Read through the record: the handler itself may be what went.
            wholeAtReturn = deletions == 0;
            returned = true;
        };
        BOOL made = TRUE;
        if (c.way == InitCase::DialogCreate) {
            OrvSystem::RegisterHandler(d, h, CString(), FALSE);
            made = d->Create(lifetime::kTemplate, nullptr);
        } else {
            OrvSystem::RegisterHandler(d, h, CString(), TRUE);
        }
        testpump::Pump(40);
        EXPECT_TRUE(returned);
        EXPECT_TRUE(wholeAtReturn) << "deleted under its own OnInit";
        switch (c.action) {
            case InitCase::RemoveDialog:
                EXPECT_FALSE(made) << "Create answered TRUE for a dialog that went";
                EXPECT_FALSE(CDlgBase::IsLiveDialog(d));
                EXPECT_EQ(deletions, 0);
                System()->RemoveOrvHandler(h);
                break;
            case InitCase::RemoveHandler:
                EXPECT_EQ(deletions, 1);
                if (CDlgBase::IsLiveDialog(d)) System()->RemoveOrvDialog(d);
                break;
            case InitCase::ReleaseObject:
                EXPECT_EQ(deletions, 1);
                EXPECT_FALSE(OrvSystem::HasInstance());
                EXPECT_FALSE(CDlgBase::IsLiveDialog(d));
                RemakeEnvironmentObject();
                break;
        }
        testpump::Pump(30);
        EXPECT_EQ(poisonedheap::DamagedCount(), damaged) << "freed memory was written to";
    }
}

// ---------------------------------------------------------------- timers of a dialog that goes

bool* s_removed = nullptr;
DWORD* s_removedAt = nullptr;

// Answers the box half a second after the main dialog was removed.
void CALLBACK AnswerTheBoxLater(HWND, UINT, UINT_PTR, DWORD) {
    if (!*s_removed || GetTickCount() - *s_removedAt < 500) return;
    if (CDlgBase* box = OrvSystem::FindOrvDialog(L"dlg_msgbox")) box->PostCloseOK();
}

// An application timer of the main dialog: the main dialog is removed while a modal box of its
// handler is up, and no tick comes after that, though the dialog itself waits for the box.
TEST_F(FirstAndLastMomentsTest, ApplicationTimerEndsWithTheRemovedMainDialog) {
    ASSERT_EQ(System()->GetOrvDialogCount(), 0) << "a dialog of an earlier case is still listed";
    CDlgBase* main = Open(L"<button id='60' name='c' pos='20,20,120,50' title='Box'/>");
    ASSERT_NE(main, nullptr);
    ScriptedHandler* h = Handle(main);
    const UINT timer = OrvSystem::AddOrvTimer(20, L"app", TRUE);
    ASSERT_NE(timer, 0u);
    int ticks = 0;
    int ticksAfterRemoval = 0;
    bool removed = false;
    DWORD removedAt = 0;
    bool boxReturned = false;
    h->onTimer = [&](const CString& name) {
        if (name != L"app") return;
        ++ticks;
        if (removed) {
            ++ticksAfterRemoval;
            return;
        }
        CDlgBase* box = OrvSystem::FindOrvDialog(L"dlg_msgbox");
        if (!box || !::IsWindowVisible(box->GetSafeHwnd())) return;
        System()->RemoveOrvDialog(main);
        OrvSystem::RemoveOrvTimer(L"app");
        removed = true;
        removedAt = GetTickCount();
    };
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (id != kControlId || msg != MSG_BUTTON_UP || boxReturned) return;
        // The box stays up for a while after the removal, then is answered.
        OrvSystem::OrvMessageBox(main, L"Up", L"Box", 0x40);
        boxReturned = true;
    };
    s_removed = &removed;
    s_removedAt = &removedAt;
    const UINT_PTR closer = ::SetTimer(nullptr, 0, 50, &AnswerTheBoxLater);
    Click(main, POINT{50, 35});
    EXPECT_TRUE(testpump::PumpUntil([&] { return boxReturned; }, 8000));
    ::KillTimer(nullptr, closer);
    testpump::Pump(100);
    EXPECT_TRUE(removed);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(ticksAfterRemoval, 0) << "the removed main dialog's application timer ticked on";
    EXPECT_FALSE(CDlgBase::IsLiveDialog(main));
}

// ---------------------------------------------------------------- the background store

// Handler 0 is the store; one that removes itself on the first question of a read is not asked
// the second.
TEST_F(FirstAndLastMomentsTest, BackgroundStoreRemovedOnItsFirstQuestionIsNotAskedAgain) {
    ASSERT_EQ(System()->GetOrvHandler(0), nullptr) << "a handler of an earlier case is still listed";
    int deletions = 0;
    auto* store = new CountedHandler(deletions);
    System()->AddOrvHandler(store);
    int questions = 0;
    store->onRawMessage = [&](UINT id, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        if (id != 905) return 0;
        ++questions;
        if (msg == 1) *reinterpret_cast<int*>(wParam) = 1;
        System()->RemoveOrvHandler(store);
        return 1;
    };
    int kind = -1, picture = 0;
    COLORREF colour = 0;
    CString file;
    EXPECT_EQ(System()->GetWindowBkInfo(kind, picture, colour, file), 0);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(System()->GetOrvHandler(0), nullptr);
}

}  // namespace
