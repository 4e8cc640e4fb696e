// Control actions: carried out at once by the control or later as a queued task, the built-in
// dialog buttons, the "run:" argument, and queued tasks of dialogs that are deleted meanwhile.
#include "tests/core/DeliveryTestKit.h"
#include "tests/support/RealInput.h"
#include "core/runtime/IBaseTask.h"

using namespace deliverykit;
using Access = OrvSystemDialogsTestAccess;

namespace {

// One recorded program start. The tests compare these fields in place of starting a process.
struct Launch {
    CString program, parameters;
    BOOL elevated, wait;
};
std::vector<Launch> g_launches;
std::vector<CString> g_links;

// Stands in for the real start through OrvSystem::runProgramHook. It returns TRUE so that the
// caller sees a successful start although no process is created.
BOOL RecordRun(const CString& program, const CString& parameters, BOOL elevated, BOOL wait) {
    g_launches.push_back({program, parameters, elevated, wait});
    return TRUE;
}
void RecordLink(const CString& target) { g_links.push_back(target); }

// Ends the modal dialog of that name with the code once its loop runs; notes its parent object.
CString g_endName;
// With 0 the timer posts no end message, so the dialog has to be ended by something else, such as
// its own button or g_inside.
int g_endCode = 0;
COrvObject* g_seenParent = nullptr;
int g_opened = 0;
// Runs inside the dialog's modal loop, where the test itself is blocked in the call that opened
// the dialog. It may capture locals of the test by reference, so TearDown clears it.
std::function<void(CDlgBase*)> g_inside;
// Fires every 20 ms until the named dialog is listed, has a window and is initialised; the earlier
// ticks just return. It then kills its own timer before doing anything else, so one EndLater acts
// on one dialog once.
void CALLBACK EndNamedLater(HWND, UINT, UINT_PTR id, DWORD) {
    CDlgBase* d = OrvSystem::FindOrvDialog(g_endName);
    if (!d || !d->GetSafeHwnd() || !d->IsInit()) return;
    KillTimer(nullptr, id);
    ++g_opened;
    g_seenParent = d->GetParentObject();
    if (g_inside) g_inside(d);
    // Posted, not sent: the dialog's loop takes the message after this callback has returned, so
    // the dialog is not ended beneath g_inside.
    if (g_endCode) d->PostMessage(WM_ORV_ENDDIALOG, static_cast<WPARAM>(g_endCode), 0);
}

// Counts its runs and cancellations through pointers into the test's own variables, so those must
// stay in scope until the queue has run or dropped the task. The test using it calls
// OrvSystem::Release before its counters go.
class CountingTask : public Orvane::IBaseTask {
public:
    CountingTask(HWND owner, int* runs, int* cancels) : IBaseTask(TASK_TYPE_ACTION), runs(runs), cancels(cancels) {
        SetRunOnUiThread(TRUE);
        // The owner window ties the task to a dialog; removing that dialog is what cancels the
        // task.
        SetOwnerWindow(owner);
    }
    BOOL Execute(CTaskQueue*) override {
        ++*runs;
        return TRUE;
    }
    void OnComplete(CTaskQueue*, UINT result) override {
        if (result == TASK_RESULT_CANCELLED) ++*cancels;
    }
    int* runs;
    int* cancels;
};

// Most actions come in pairs: one control without taskmsg, which acts inside the click, and one
// with taskmsg="1", which queues a task that acts later. The tests address the controls by id, so
// ids must stay unique here.
const wchar_t kMainBody[] =
    L"<rect name=\"b.dlg\" id=\"201\" pos=\"0,0,10,10\" action=\"dlg:child.xml\"/>"
    L"<rect name=\"b.link\" id=\"202\" pos=\"0,0,10,10\" action=\"link:about:blank\"/>"
    L"<rect name=\"b.run\" id=\"203\" pos=\"0,0,10,10\" action=\"run:tool.exe|Arg\"/>"
    L"<rect name=\"b.close\" id=\"204\" pos=\"0,0,10,10\" action=\"close-window:dlg_other\"/>"
    L"<rect name=\"b.closenone\" id=\"205\" pos=\"0,0,10,10\" action=\"close-window:dlg_nobody\"/>"
    L"<rect name=\"b.show\" id=\"206\" pos=\"0,0,10,10\" action=\"show-window:dlg_other\"/>"
    L"<rect name=\"b.showtask\" id=\"207\" pos=\"0,0,10,10\" action=\"show-window:dlg_other\" taskmsg=\"1\"/>"
    L"<rect name=\"b.oktask\" id=\"910\" pos=\"0,0,10,10\" taskmsg=\"1\"/>"
    L"<rect name=\"b.plain\" id=\"208\" pos=\"0,0,10,10\"/>"
    L"<rect name=\"b.popup\" id=\"209\" pos=\"0,0,10,10\" action=\"popup:p\"/>"
    L"<rect name=\"b.menu\" id=\"210\" pos=\"0,0,10,10\" action=\"menu:m\"/>"
    L"<rect name=\"b.other\" id=\"211\" pos=\"0,0,10,10\" action=\"something\"/>"
    L"<rect name=\"b.othertask\" id=\"212\" pos=\"0,0,10,10\" action=\"something\" taskmsg=\"1\"/>"
    L"<rect name=\"b.closetask\" id=\"213\" pos=\"0,0,10,10\" action=\"close-window:dlg_other\" taskmsg=\"1\"/>"
    L"<rect name=\"b.closetasknone\" id=\"214\" pos=\"0,0,10,10\" action=\"close-window:dlg_nobody\" taskmsg=\"1\"/>"
    L"<rect name=\"b.dlgtask\" id=\"215\" pos=\"0,0,10,10\" action=\"dlg:child.xml\" taskmsg=\"1\"/>"
    L"<rect name=\"b.linktask\" id=\"216\" pos=\"0,0,10,10\" action=\"link:about:blank\" taskmsg=\"1\"/>";

class ActionsTest : public Fixture {
protected:
    // The base SetUp must run first: it creates the service object and points the executable path
    // at a temporary folder. The recorders are globals that outlive a test, so they are emptied
    // here.
    void SetUp() override {
        Fixture::SetUp();
        g_launches.clear();
        g_links.clear();
        g_opened = 0;
        g_seenParent = nullptr;
        g_inside = nullptr;
        OrvSystem::runProgramHook = RecordRun;
        OrvSystem::openLinkHook = RecordLink;
        // Written into the folder that counts as the executable's, where "dlg:child.xml" looks for
        // it. The name attribute dlg_child is what EndNamedLater searches for.
        testfiles::WriteBytes(OrvSystem::GetExePath() + L"child.xml",
                              std::string("<dlg name=\"dlg_child\" width=\"100\" height=\"80\"/>"));
        main = Open(kMainBody, L"dlg_main");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->GetSafeHwnd(), nullptr);
        handler = new KitHandler(L"main", &journal);
        OrvSystem::RegisterHandler(main, handler, L"", FALSE);
    }
    // The timer and g_inside go first because the base TearDown pumps messages, and a late tick
    // would otherwise call a lambda whose captured locals are gone. Killing a timer that has
    // already killed itself just fails.
    void TearDown() override {
        KillTimer(nullptr, endTimer);
        OrvSystem::runProgramHook = nullptr;
        OrvSystem::openLinkHook = nullptr;
        g_inside = nullptr;
        Fixture::TearDown();
    }
    // Hands the control message straight to the dialog without mouse input, so whatever is carried
    // out at once has happened when this returns.
    void Click(CDlgBase* d, UINT id, UINT code = MSG_BUTTON_UP) { d->OnMessage(id, code, 0, 0); }
    void EndLater(LPCWSTR name, int code) {
        g_endName = name;
        g_endCode = code;
        // Without a window SetTimer ignores the id passed and returns a new one, which has to be
        // kept for KillTimer. The callback runs whenever a loop of this thread dispatches
        // messages, a dialog's modal loop included.
        endTimer = SetTimer(nullptr, 0, 20, EndNamedLater);
    }
    CDlgBase* main = nullptr;
    KitHandler* handler = nullptr;
    UINT_PTR endTimer = 0;
};

}  // namespace

TEST_F(ActionsTest, PressDoesNothingReleaseCarriesTheActionOut) {
    // Armed before the presses as well: if a press did open the child, the timer would end its
    // modal loop and g_opened would show it, instead of the test hanging.
    EndLater(L"dlg_child", IDOK);
    for (UINT id : {201u, 202u, 203u}) Click(main, id, MSG_BUTTON_DOWN);
    Pump(60);
    EXPECT_EQ(g_opened, 0);
    EXPECT_TRUE(g_links.empty());
    EXPECT_TRUE(g_launches.empty());
    EXPECT_TRUE(journal.empty());

    Click(main, 201);  // runs the child's modal loop until the timer ends it
    EXPECT_EQ(g_opened, 1);
    // The parent of the opened dialog is the dialog holding the button, not the button itself.
    EXPECT_EQ(g_seenParent, static_cast<COrvObject*>(main));
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_child"), nullptr);
    Click(main, 202);
    ASSERT_EQ(g_links.size(), 1u);
    EXPECT_TRUE(g_links[0] == L"about:blank");
    Click(main, 203);
    ASSERT_EQ(g_launches.size(), 1u);
    // "tool.exe|Arg" is split at the bar, and the program without a path is placed in the
    // executable's folder.
    EXPECT_TRUE(g_launches[0].program == OrvSystem::GetExePath() + L"tool.exe");
    EXPECT_TRUE(g_launches[0].parameters == L"Arg");
    EXPECT_TRUE(journal.empty());  // actions never reach the handlers
}

TEST_F(ActionsTest, RunArgumentKeepsItsCaseAndFindsProgramsBesideTheExecutable) {
    // A listed name stands for a whole run argument, parameters included. "MYTOOL" below finds
    // this entry, so the lookup ignores case, while the letters of program and parameters stay as
    // written.
    Access::ListString(L"mytool", L"{platpath}X.exe|P Q");
    Access::ListString(L"Named", L"C:\\apps\\..\\bin\\n.exe");
    const CString exe = OrvSystem::GetExePath();
    // First case traced: "admin@" sets elevated, the closing "&" sets wait and is cut off,
    // "{platpath}" becomes the executable's folder, and the bar separates Tool.EXE from "Arg One".
    // An "&" inside the parameters, as in "a&b", is plain text. Parts such as "sub\..\" are folded
    // away, so "sub\..\R.exe" ends up as R.exe in the executable's folder.
    struct Case {
        LPCWSTR argument;
        CString program, parameters;
        BOOL elevated, wait;
    } cases[] = {
        {L"admin@{platpath}Tool.EXE|Arg One&", exe + L"Tool.EXE", L"Arg One", TRUE, TRUE},
        {L"ADMIN@{PLATPATH}t.exe", exe + L"t.exe", L"", TRUE, FALSE},
        {L"tool.exe|a&b", exe + L"tool.exe", L"a&b", FALSE, FALSE},
        {L"MYTOOL", exe + L"X.exe", L"P Q", FALSE, FALSE},
        {L"Named&", L"C:\\bin\\n.exe", L"", FALSE, TRUE},
        {L"sub\\..\\R.exe|-V", exe + L"R.exe", L"-V", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        g_launches.clear();
        EXPECT_TRUE(OrvSystem::RunProgramAction(c.argument));
        ASSERT_EQ(g_launches.size(), 1u) << CString(c.argument).ToUtf8();
        EXPECT_TRUE(g_launches[0].program == c.program) << g_launches[0].program.ToUtf8();
        EXPECT_TRUE(g_launches[0].parameters == c.parameters) << g_launches[0].parameters.ToUtf8();
        EXPECT_EQ(g_launches[0].elevated, c.elevated);
        EXPECT_EQ(g_launches[0].wait, c.wait);
    }
    g_launches.clear();
    // A bare name that is not listed is refused, and so is a prefix with no program after it. The
    // hook must not be called for either.
    EXPECT_FALSE(OrvSystem::RunProgramAction(L"nosuchname"));
    EXPECT_FALSE(OrvSystem::RunProgramAction(L"admin@"));
    EXPECT_TRUE(g_launches.empty());
}

// Every action prefix is compared exactly, "run:" as the others: in other letter case it is no
// prefix, and the click is delivered to the handlers like any other text.
TEST_F(ActionsTest, RunPrefixInOtherCaseIsNoPrefixLikeTheOthers) {
    struct Case {
        LPCWSTR action;
        bool launches;
    } cases[] = {
        {L"run:tool.exe", true},  {L"RUN:tool.exe", false},  {L"Run:tool.exe", false},
        {L"rUn:tool.exe", false}, {L" run:tool.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.action).ToUtf8());
        g_launches.clear();
        journal.clear();
        // The same control gets a new action on each pass, so the letter case or the leading space
        // of the prefix is the one thing that differs between the cases.
        main->GetControl(203u)->SetAttribute(L"action", c.action, FALSE);
        Click(main, 203);
        // A click takes exactly one of two ways: it launches and the handler hears nothing, or the
        // handler hears it and nothing is launched.
        EXPECT_EQ(g_launches.size(), c.launches ? 1u : 0u);
        EXPECT_EQ(journal.size(), c.launches ? 0u : 1u);
    }
    // As for "dlg:" and "link:".
    g_links.clear();
    main->GetControl(202u)->SetAttribute(L"action", L"LINK:about:blank", FALSE);
    Click(main, 202);
    EXPECT_TRUE(g_links.empty());
}

TEST_F(ActionsTest, ProgramThatCannotStartIsLogged) {
    // The fixture's service object is replaced by one created while the log is being captured. The
    // hook is cleared as well, so that a real start is tried and fails on the missing path.
    OrvSystem::Release();
    OrvSystem::runProgramHook = nullptr;
    CString text;
    {
        testfiles::LogCapture log;
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        EXPECT_FALSE(OrvSystem::RunProgramAction(L"C:\\no\\such\\prog.exe|x"));
        OrvSystem::Release();
        text = log.Text();
    }
    EXPECT_GE(text.Find(L"run: C:\\no\\such\\prog.exe could not be started"), 0) << text.ToUtf8();
}

TEST_F(ActionsTest, BuiltInButtonsEndTheirDialogAndNeverReachHandlers) {
    struct Case {
        LPCWSTR control;
        UINT id;
        int code;
    } cases[] = {
        {L"<rect name=\"button.ok\" pos=\"0,0,10,10\"/>", 0, IDOK},
        {L"<rect name=\"x\" id=\"911\" pos=\"0,0,10,10\"/>", 911, IDCANCEL},
        {L"<rect name=\"button.yes\" pos=\"0,0,10,10\"/>", 0, IDYES},
        {L"<rect name=\"y\" id=\"913\" pos=\"0,0,10,10\"/>", 913, IDNO},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Called by the timer once the modal dialog runs. The handler registered here would put
        // any message that reaches it into the journal, which has to stay empty.
        g_inside = [&](CDlgBase* d) {
            OrvSystem::RegisterHandler(d, new KitHandler(L"modal", &journal), L"", FALSE);
            CControlBase* b = nullptr;
            // The body declares a single control, so the last one listed is the button. Its id is
            // read from the control because two of the cases give just a name.
            for (CControlBase* k : d->GetControls()) b = k;
            ASSERT_NE(b, nullptr);
            UINT id = b->GetID();
            d->OnMessage(id, MSG_BUTTON_DOWN, 0, 0);
            d->OnMessage(id, MSG_BUTTON_DBLCLK, 0, 0);
            d->OnMessage(id, MSG_BUTTON_UP, 0, 0);
        };
        // Code 0 keeps the timer from ending the dialog, so the result compared below can come
        // only from the button.
        EndLater(L"dlg_builtin", 0);
        CString xml;
        xml.Format(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"><body>%s</body></dlg>", c.control);
        EXPECT_EQ(OrvSystem::ShowOrvDialog(xml, main, L"dlg_builtin", TRUE), c.code);
        EXPECT_TRUE(journal.empty());
    }
}

TEST_F(ActionsTest, TaskMessageButtonDoesNotCloseAndReportsLater) {
    Click(main, 910);
    // Nothing has been pumped since the click, so an empty journal shows that the message was
    // queued and not delivered inside the call.
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(PumpUntil([&] { return !journal.empty(); }));
    EXPECT_TRUE(journal[0].first == L"main");
    EXPECT_EQ(journal[0].second.id, 910u);
    EXPECT_TRUE(journal[0].second.name == L"b.oktask");
    EXPECT_EQ(journal[0].second.msg, static_cast<UINT>(MSG_BUTTON_UP));
    EXPECT_TRUE(main->IsWindowVisible());
    // Every code is queued and delivered.
    journal.clear();
    Click(main, 910, MSG_BUTTON_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal[0].second.msg, static_cast<UINT>(MSG_BUTTON_DOWN));
}

TEST_F(ActionsTest, ShowAndCloseWindowDifferBetweenTheTwoExecutions) {
    CDlgBase* other = Open(L"", L"dlg_other");
    ASSERT_NE(other, nullptr);
    // Open shows the dialog, so it is hidden first; otherwise a working "show-window:" could not
    // be told from one that does nothing.
    other->ShowWindow(SW_HIDE);

    // At once "show-window:" is no prefix: the handlers get the click, the dialog stays hidden.
    Click(main, 206);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].second.id, 206u);
    EXPECT_FALSE(other->IsWindowVisible());
    // Deferred it brings the dialog to the front (and the handlers hear nothing).
    journal.clear();
    Click(main, 207, MSG_BUTTON_DOWN);
    Click(main, 207);
    EXPECT_TRUE(PumpUntil([&] { return other->IsWindowVisible() != FALSE; }));
    // Pumps on after the dialog has appeared, so that a message wrongly passed to the handlers
    // would have time to reach the journal.
    Pump(30);
    EXPECT_TRUE(journal.empty());

    // Deferred "close-window:" ends only that dialog; a name not listed does nothing.
    Click(main, 214);
    Click(main, 213);
    EXPECT_TRUE(PumpUntil([&] { return !other->IsWindowVisible(); }));
    // The main dialog holds both buttons. Its staying visible shows that neither the unknown name
    // nor dlg_other made the task close the dialog that was clicked.
    EXPECT_TRUE(main->IsWindowVisible());

    // At once it posts a quit message through the named dialog's window.
    MSG msg;
    // Takes out any quit message already waiting, so that the checks below see just what the
    // clicks post.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    Click(main, 205);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    Click(main, 204, MSG_BUTTON_DOWN);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    Click(main, 204);
    // The message has to be removed as well as seen: a quit message left in the queue would end
    // the next message loop of this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // PostQuitMessage would give a message without a window. The window of dlg_other shows that
    // the message was posted to that dialog.
    EXPECT_EQ(msg.hwnd, other->GetSafeHwnd());
    EXPECT_TRUE(journal.empty());
}

TEST_F(ActionsTest, UnknownTextIsDeliveredAtOnceAndDroppedLater) {
    // 208 has no action and 211 has unknown text, so both reach the handler at once. 212 has the
    // same text as 211 but is deferred, and its task drops it.
    for (UINT id : {208u, 211u, 212u, 209u, 210u}) Click(main, id);
    // Long enough for the task of 212 to run, so that its missing entry means it was dropped and
    // is not merely late.
    Pump(150);
    ASSERT_EQ(journal.size(), 2u);  // "popup:" and "menu:" go nowhere
    EXPECT_EQ(journal[0].second.id, 208u);
    EXPECT_EQ(journal[1].second.id, 211u);
}

TEST_F(ActionsTest, DeferredDialogAndLinkRunAgainstTheOwnerDialog) {
    EndLater(L"dlg_child", IDCANCEL);
    Click(main, 216);
    Click(main, 215, MSG_BUTTON_DOWN);
    Click(main, 215);
    // The child opens inside the pumping, when the queued task runs its modal loop. The wait is
    // over once it has opened and has left the dialog list again.
    EXPECT_TRUE(PumpUntil([&] { return g_opened == 1 && OrvSystem::FindOrvDialog(L"dlg_child") == nullptr; }));
    EXPECT_EQ(g_seenParent, static_cast<COrvObject*>(main));
    ASSERT_EQ(g_links.size(), 1u);
    Pump(40);
    EXPECT_EQ(g_opened, 1);  // the press queued nothing that opens
}

TEST_F(ActionsTest, QueuedTasksOfADeletedDialogAreCancelledExactlyOnce) {
    CDlgBase* other = Open(L"<rect name=\"t\" id=\"301\" pos=\"0,0,10,10\" taskmsg=\"1\"/>", L"dlg_other");
    ASSERT_NE(other, nullptr);
    auto* onOther = new KitHandler(L"other", &journal);
    OrvSystem::RegisterHandler(other, onOther, L"", FALSE);
    int runs = 0, cancels = 0, mainRuns = 0, mainCancels = 0;
    CTaskQueue* queue = sys->GetTaskQueue();
    // The worker may already hold the control's task, waiting for this thread to take it.
    Click(other, 301);
    // Two tasks that differ in their owner: removing dlg_other must cancel the first and leave the
    // second to run.
    queue->AddTask(new CountingTask(other->GetSafeHwnd(), &runs, &cancels));
    queue->AddTask(new CountingTask(main->GetSafeHwnd(), &mainRuns, &mainCancels));
    sys->RemoveOrvDialog(other);
    // Checked before any pumping, so the cancellation happens inside RemoveOrvDialog itself.
    EXPECT_EQ(cancels, 1);
    queue->Signal();
    EXPECT_TRUE(PumpUntil([&] { return mainRuns == 1; }));
    // Gives the cancelled tasks time to run after all or to be cancelled a second time, either of
    // which the counters would show.
    Pump(60);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(journal.empty());

    // At release the tasks still queued are cancelled once as well.
    queue->AddTask(new CountingTask(main->GetSafeHwnd(), &mainRuns, &mainCancels));
    // Release comes while the last task may still be queued and the counters are still in scope.
    // mainRuns staying at 1 shows that the task was cancelled, not run.
    OrvSystem::Release();
    EXPECT_EQ(mainCancels, 1);
    EXPECT_EQ(mainRuns, 1);
}

TEST_F(ActionsTest, QueuedActionFindsItsParentAgainOrNothing) {
    // A task whose parent control went: the dialog stands in; whose dialog went: it is dropped.
    CControlBase* plain = main->GetControl(208u);
    ASSERT_NE(plain, nullptr);
    // KitControl adds itself to its parent, so kid sits below b.plain inside the main dialog until
    // RemoveControl takes it out.
    auto* kid = new KitControl(plain, 400, L"kid");
    auto* kidHandler = new KitHandler(L"kid", &journal);
    OrvSystem::RegisterHandler(kid, kidHandler, L"", FALSE);
    EXPECT_GT(OrvSystem::QueueActionTask(400, MSG_BUTTON_UP, 0, 0, L"kid", L"", kid), 0);
    EXPECT_GT(OrvSystem::QueueActionTask(208, MSG_BUTTON_UP, 0, 0, L"b.plain", L"", kid), 0);
    // Removed after both tasks were queued and before they can run on this thread. From here on
    // kid must not be used, although its handler stays registered and still gets messages.
    plain->RemoveControl(kid);
    ASSERT_TRUE(PumpUntil([&] { return journal.size() >= 3; }));
    Pump(30);
    // The removed control is not found, so its message goes to every handler; the other task's
    // control is found under the dialog, which stands in for the parent.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_TRUE(journal[0].first == L"main");
    EXPECT_EQ(journal[0].second.id, 400u);
    EXPECT_TRUE(journal[1].first == L"kid");
    EXPECT_EQ(journal[1].second.id, 400u);
    EXPECT_TRUE(journal[2].first == L"main");
    // Id 208 is found under the main dialog, so just that dialog's handler hears it. That makes
    // three entries: two for 400 and one for 208.
    EXPECT_EQ(journal[2].second.id, 208u);
    journal.clear();
    // A dialog that is gone takes its tasks with it.
    CDlgBase* other = Open(L"", L"dlg_other");
    ASSERT_NE(other, nullptr);
    // The parent here is the dialog itself; a result above 0 means that the task was queued.
    EXPECT_GT(OrvSystem::QueueActionTask(208, MSG_BUTTON_UP, 0, 0, L"b.plain", L"", other), 0);
    sys->RemoveOrvDialog(other);
    Pump(60);
    EXPECT_TRUE(journal.empty());
    // No parent: every handler hears it.
    auto* all = new KitHandler(L"all", &journal);
    sys->AddOrvHandler(all);
    EXPECT_GT(OrvSystem::QueueActionTask(77, MSG_BUTTON_UP, 0, 0, L"tray", L"", nullptr), 0);
    // The handlers of main, kid and all are registered by now, so a message without a parent gives
    // three entries, with the handler added last at the end.
    ASSERT_TRUE(PumpUntil([&] { return journal.size() == 3; }));
    EXPECT_EQ(journal[0].second.id, 77u);
    EXPECT_TRUE(journal[2].first == L"all");
    // A parent outside any dialog window cannot be found again: nothing is queued.
    KitControl loose(nullptr, 78, L"loose");
    EXPECT_EQ(OrvSystem::QueueActionTask(78, MSG_BUTTON_UP, 0, 0, L"loose", L"", &loose), 0);
}

namespace {

// Real mouse input goes to whatever window lies at that point of the screen, so the window is
// brought to the front before the click.
void RealClick(HWND wnd, POINT client) {
    SetForegroundWindow(wnd);
    realinput::Click(wnd, client);
}

// Ends the clicked dialog with 99 should the click never arrive.
void CALLBACK EndClickDialog(HWND, UINT, UINT_PTR id, DWORD) {
    // Posts 99, which differs from the expected IDOK, so a click that gets lost gives a failed
    // comparison instead of a modal loop without end.
    KillTimer(nullptr, id);
    if (CDlgBase* d = OrvSystem::FindOrvDialog(L"dlg_click")) d->PostMessage(WM_ORV_ENDDIALOG, 99, 0);
}

}  // namespace

TEST_F(ActionsTest, RealClicksOnButtonsEndTheDialogOrReportLater) {
    // A built-in button in a modal dialog, clicked with the mouse.
    journal.clear();
    g_inside = [&](CDlgBase* d) {
        OrvSystem::RegisterHandler(d, new KitHandler(L"modal", &journal), L"", FALSE);
        // The point (60, 40) lies inside the button's rectangle 20,20,100,60 in client
        // coordinates.
        RealClick(d->GetSafeHwnd(), POINT{60, 40});
    };
    EndLater(L"dlg_click", 0);
    UINT_PTR safety = SetTimer(nullptr, 0, 3000, EndClickDialog);
    int result = OrvSystem::ShowOrvDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"120\"><body>"
        L"<button name=\"button.ok\" pos=\"20,20,100,60\"/></body></dlg>",
        main, L"dlg_click", TRUE);
    // Stopped right after the dialog has returned, so the guard does not tick during the second
    // half of the test.
    KillTimer(nullptr, safety);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(journal.empty());

    // A "taskmsg" button in the main dialog: the handler hears the click after it was handled.
    CDlgBase* d = Open(L"<button name=\"b.later\" id=\"320\" pos=\"20,20,100,60\" taskmsg=\"1\"/>", L"dlg_later");
    ASSERT_NE(d, nullptr);
    OrvSystem::RegisterHandler(d, new KitHandler(L"later", &journal), L"", FALSE);
    RealClick(d->GetSafeHwnd(), POINT{60, 40});
    // Searches the whole journal, because a real click can leave other entries, such as the press,
    // ahead of the release.
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& e : journal)
            if (e.second.id == 320 && e.second.msg == MSG_BUTTON_UP) return true;
        return false;
    }));
    EXPECT_TRUE(d->IsWindowVisible());
}
