// The service object and other threads: a release asked by a task on the queue's worker, by a task a
// background thread handed over and by a thread of the program's own; the doors other threads use
// (queue a task, hand one over, log a line) while the object is released and made again; code that
// runs inside the teardown; a handler that the heap puts at a removed one's address. Real threads,
// real windows and the poisoned heap.
#include "tests/lifetime/DialogLifetimeFixture.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "core/runtime/IBaseTask.h"
#include "tests/support/TestFiles.h"
#include <objbase.h>
#include "tests/support/ProcessCounters.h"
#include <atomic>
#include <cstdio>
#include <new>
#include <process.h>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace lifetime;

// What the teardown's steps saw: the thread of its first step and how often it reached its end.
std::atomic<DWORD> g_teardownThread{0};
std::atomic<int> g_teardownEnds{0};

void RecordStep(LPCWSTR step) {
    if (wcscmp(step, L"stop tasks") == 0) g_teardownThread.store(GetCurrentThreadId());
    if (wcscmp(step, L"exit") == 0) ++g_teardownEnds;
}

// Whether each thread ends within the time given (a thread that spins on for ever does not).
bool AllEnd(const std::set<DWORD>& threads, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (DWORD id : threads) {
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!thread) continue;  // already gone
        const DWORD spent = GetTickCount() - start;
        const DWORD rc = WaitForSingleObject(thread, spent >= timeoutMs ? 0 : timeoutMs - spent);
        CloseHandle(thread);
        if (rc != WAIT_OBJECT_0) return false;
    }
    return true;
}

// What CoInitialize answers on this thread now (balanced at once): S_FALSE while a count is left.
HRESULT ComStateOfThisThread() {
    const HRESULT hr = CoInitialize(nullptr);
    if (SUCCEEDED(hr)) CoUninitialize();
    return hr;
}

// Releases the object from Execute, wherever it runs.
class ReleasingTask : public Orvane::IBaseTask {
public:
    explicit ReleasingTask(BOOL onUiThread) : IBaseTask(100) { SetRunOnUiThread(onUiThread); }
    BOOL Execute(CTaskQueue*) override {
        ranOn.store(GetCurrentThreadId());
        OrvSystem::Release();
        return TRUE;
    }
    std::atomic<DWORD> ranOn{0};
};

// How the release is asked for, away from the object's thread or through it.
enum class Asker { WorkerTask, HandedOverTask, OwnThread };

class ServiceObjectThreadsTest : public DialogLifetimeTest {
protected:
    void SetUp() override {
        DialogLifetimeTest::SetUp();
        OrvSystem::lifecycleHook = &RecordStep;
    }
    void TearDown() override {
        OrvSystem::lifecycleHook = nullptr;
        DialogLifetimeTest::TearDown();
        OrvSystem::SetExePath(lifetime::Folder());
        if (!OrvSystem::HasInstance()) new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    // Handlers and dialogs that a release deleted are no longer this case's to remove.
    void Forget() {
        handlers.clear();
        opened.clear();
    }
    // The environment's object goes first, so that the case's object is the only one.
    void ReleaseEnvironmentObject() {
        OrvSystem::Release();
        testpump::Pump(30);
    }
};

// ---------------------------------------------------------------- release asked on another thread

TEST_F(ServiceObjectThreadsTest, ReleaseAskedOnAnotherThreadTearsDownOnTheObjectsOwnThreadOnce) {
    struct Case {
        const char* name;
        Asker asker;
    };
    const Case cases[] = {
        {"task on the worker", Asker::WorkerTask},
        {"task a background thread handed over", Asker::HandedOverTask},
        {"a thread of the program's own", Asker::OwnThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fprintf(stderr, "release case: %s\n", c.name);
        ReleaseEnvironmentObject();
        const HRESULT comBefore = ComStateOfThisThread();
        const std::set<DWORD> before = processcounters::ThreadsOfThisProcess();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        std::set<DWORD> started;
        for (DWORD id : processcounters::ThreadsOfThisProcess()) {
            if (!before.count(id)) started.insert(id);
        }
        CDlgBase* main = Open(L"<button id='60' name='c' pos='20,20,120,50' title='Go'/>");
        ASSERT_NE(main, nullptr);
        const HWND mainWnd = main->GetSafeHwnd();
        g_teardownThread.store(0);
        g_teardownEnds.store(0);

        auto* task = new ReleasingTask(c.asker == Asker::HandedOverTask);
        task->AddRef();  // the test's own reference: the queue's goes when the worker is done with it
        std::thread asker;
        if (c.asker == Asker::WorkerTask) {
            CTaskQueue* queue = System()->GetTaskQueue();
            queue->AddTask(task);
            queue->Signal();
        } else if (c.asker == Asker::HandedOverTask) {
            CTaskQueue* queue = System()->GetTaskQueue();
            asker = std::thread([task, queue] { OrvSystem::RunTaskOnUiThread(task, queue); });
        } else {
            asker = std::thread([] { OrvSystem::Release(); });
        }
        const bool ended = testpump::PumpUntil([&] { return g_teardownEnds.load() > 0 && !::IsWindow(mainWnd); }, 5000);
        if (asker.joinable()) asker.join();
        testpump::Pump(100);
        Forget();
        EXPECT_TRUE(ended) << "the teardown did not end, or the dialog's window survived it";
        EXPECT_EQ(g_teardownThread.load(), GetCurrentThreadId()) << "the teardown ran on another thread";
        EXPECT_EQ(g_teardownEnds.load(), 1);
        EXPECT_FALSE(OrvSystem::HasInstance());
        EXPECT_FALSE(CDlgBase::IsLiveDialog(main));
        EXPECT_FALSE(::IsWindow(mainWnd));
        EXPECT_TRUE(AllEnd(started, 2000)) << "a thread the object started runs on (its worker)";
        EXPECT_EQ(ComStateOfThisThread(), comBefore) << "COM was not uninitialised on the object's thread";
        if (c.asker != Asker::OwnThread) {
            EXPECT_NE(task->ranOn.load(), 0u) << "the releasing task did not run";
        }
        EXPECT_EQ(task->Release(), 0) << "the task was not let go once";
        OrvSystem::SetExePath(lifetime::Folder());
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
}

// ---------------------------------------------------------------- the doors during and after releases

const char kDoorsIndex[] =
    "<?xml version='1.0' encoding='utf-8'?>\n<root>\n"
    "<res type='cfg' name='logfile' value='doors.log'/>\n"
    "<res type='cfg' name='loglevel' value='1'/>\n"
    "</root>\n";

std::atomic<int> g_notesShown{0};

// A door's caller of the test goes on at once, now and then after a pause: the doors are tried all
// the time without starving the thread that serves them.
void Breathe(long n) {
    if (n % 64 == 0)
        Sleep(1);
    else
        SwitchToThread();
}
void CountShown(COrvNotifyMsgTask&) { ++g_notesShown; }

// Handed over by a thread of the test's: notes where it ran and whether its object was live.
class ProbeTask : public Orvane::IBaseTask {
public:
    ProbeTask(DWORD uiThread, const std::atomic<bool>& objectLive)
        : IBaseTask(101), uiThread(uiThread), objectLive(objectLive) {
        SetRunOnUiThread(TRUE);
    }
    BOOL Execute(CTaskQueue*) override {
        ++runs;
        if (GetCurrentThreadId() != uiThread || !objectLive.load()) ++wrongRuns;
        return TRUE;
    }
    std::atomic<int> runs{0};
    std::atomic<int> wrongRuns{0};

private:
    DWORD uiThread;
    const std::atomic<bool>& objectLive;
};

// Regression: a thread inside a hand-over when the release came waits for the user-interface thread
// to serve its message; a message that a queue check had already seen no longer woke the teardown's
// wait for such threads, which then waited for ever.
TEST_F(ServiceObjectThreadsTest, ATeardownServesAHandOverWhoseMessageAQueueCheckHadSeen) {
    ReleaseEnvironmentObject();
    OrvSystem::SetExePath(lifetime::Folder());
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    ASSERT_TRUE(OrvSystem::HasInstance());
    // The first dialog's window is where hand-overs are sent.
    ASSERT_NE(Open(L"<button id='60' name='c' pos='20,20,120,50' title='Go'/>"), nullptr);
    const std::atomic<bool> live{true};
    auto* task = new ProbeTask(GetCurrentThreadId(), live);
    task->AddRef();
    CTaskQueue* queue = System()->GetTaskQueue();
    std::atomic<bool> handedOver{false};
    std::thread asker([&] {
        OrvSystem::RunTaskOnUiThread(task, queue);
        handedOver.store(true);
    });
    // The hand-over's message waits; asking the queue whether it does marks it seen.
    const DWORD start = GetTickCount();
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount() - start < 5000) Sleep(1);
    if (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) {
        ADD_FAILURE() << "no hand-over reached this thread";
        testpump::PumpUntil([&] { return handedOver.load(); }, 2000);
    }
    // A teardown that waits for ever ends the program with a line rather than holding the run.
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !released.load(); ++i) Sleep(10);
        if (released.load()) return;
        fprintf(stderr, "the teardown still waits for the thread inside its hand-over after 10 s\n");
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    });
    OrvSystem::Release();
    released.store(true);
    watchdog.join();
    asker.join();
    Forget();
    EXPECT_TRUE(handedOver.load());
    EXPECT_FALSE(OrvSystem::HasInstance());
    EXPECT_EQ(task->wrongRuns.load(), 0) << "the handed-over task ran after its object was released";
    EXPECT_EQ(task->Release(), 0);
    OrvSystem::SetExePath(lifetime::Folder());
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
}

TEST_F(ServiceObjectThreadsTest, DoorsStaySafeWhileTheObjectIsReleasedAndMadeAgain) {
    const CString folder = testfiles::TempFolder(L"doors");
    ::CreateDirectoryW(folder + L"xml", nullptr);
    testfiles::WriteBytes(folder + L"xml\\resource.xml", kDoorsIndex, sizeof(kDoorsIndex) - 1);
    ReleaseEnvironmentObject();
    OrvSystem::SetExePath(folder);
    auto oldHook = COrvNotifyMsgTask::showNotifyMessageHook;
    g_notesShown.store(0);

    std::atomic<bool> stop{false};
    std::atomic<bool> objectLive{false};
    // The queue of the object of the cycle; left as it is after the release, so it goes stale.
    std::atomic<CTaskQueue*> lastQueue{nullptr};
    std::atomic<long> queued{0}, refused{0}, handOvers{0}, lines{0};
    auto* probe = new ProbeTask(GetCurrentThreadId(), objectLive);
    probe->AddRef();
    std::atomic<int> finished{0};
    std::thread queuer([&] {
        for (long n = 0; !stop.load(); ++n) {
            Breathe(n);
            const int a = OrvSystem::QueueNotifyMsgTask(L"door", 0, L"", 0, 0, 0);
            const int b = OrvSystem::QueueActionTask(0, MSG_BUTTON_UP, 0, 0, L"none", L"", nullptr);
            queued += (a > 0) + (b > 0);
            refused += (a == 0) + (b == 0);
        }
        ++finished;
    });
    std::thread handOver([&] {
        for (long n = 0; !stop.load(); ++n) {
            Breathe(n);
            if (CTaskQueue* queue = lastQueue.load()) OrvSystem::RunTaskOnUiThread(probe, queue);
            ++handOvers;
        }
        ++finished;
    });
    std::thread logger([&] {
        for (long n = 0; !stop.load(); ++n) {
            Breathe(n);
            OrvSystem::LogMessage(OrvSystem::LOG_INFO, L"a line from another thread %ld", n);
            ++lines;
        }
        ++finished;
    });

    const int kCycles = 24;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        COrvNotifyMsgTask::showNotifyMessageHook = &CountShown;  // each object puts its own in
        CDlgBase* main = OrvSystem::CreateOrvDialog(DialogXml(L"<button id='60' name='c' pos='20,20,120,50'/>"),
                                                    nullptr, CString(), FALSE, lifetime::kTemplate, TRUE);
        EXPECT_NE(main, nullptr);
        objectLive.store(true);
        lastQueue.store(System()->GetTaskQueue());
        testpump::Pump(30);
        objectLive.store(false);
        OrvSystem::Release();
        EXPECT_FALSE(OrvSystem::HasInstance());
        testpump::Pump(10);
    }
    stop.store(true);
    // A thread inside a hand-over waits for this thread: it is served until the threads are done.
    EXPECT_TRUE(testpump::PumpUntil([&] { return finished.load() == 3; }, 10000)) << "a door hung";
    queuer.join();
    handOver.join();
    logger.join();
    COrvNotifyMsgTask::showNotifyMessageHook = oldHook;

    std::fprintf(stderr, "doors: %ld tasks queued, %ld refused, %d notes shown, %ld hand-overs (%d ran), %ld lines\n",
                 queued.load(), refused.load(), g_notesShown.load(), handOvers.load(), probe->runs.load(),
                 lines.load());
    EXPECT_EQ(probe->wrongRuns.load(), 0) << "a handed-over task ran off the object's thread or after its release";
    EXPECT_GT(queued.load(), 0);
    EXPECT_GT(refused.load(), 0) << "no door was tried while no object was live";
    EXPECT_FALSE(OrvSystem::HasInstance()) << "a door made an object";
    EXPECT_EQ(probe->Release(), 0);
    OrvSystem::SetExePath(lifetime::Folder());
    testfiles::RemoveFolder(folder);
}

// ---------------------------------------------------------------- code inside the teardown

// A handler whose destructor, run by the teardown, makes a new object, a listed dialog, or both.
class TeardownHandler : public COrvHandler {
public:
    TeardownHandler(bool makesObject, bool makesDialog, CDlgBase*& dialog)
        : makesObject(makesObject), makesDialog(makesDialog), dialog(dialog) {}
    ~TeardownHandler() override {
        if (makesObject) new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        if (makesDialog)
            dialog = OrvSystem::CreateOrvDialog(
                L"<?xml version='1.0'?><dlg name='late' width='200' height='100' crbk='FFFFFF'><body/></dlg>", nullptr,
                CString(), FALSE, lifetime::kTemplate, TRUE);
    }

private:
    bool makesObject;
    bool makesDialog;
    CDlgBase*& dialog;
};

TEST_F(ServiceObjectThreadsTest, WhatTheTeardownsCodeMakesBelongsToTheLiveObject) {
    struct Case {
        const char* name;
        bool makesObject;
    };
    const Case cases[] = {{"a new object, then a dialog", true}, {"a dialog, no object", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgBase* late = nullptr;
        OrvSystem* dying = System();
        dying->AddOrvHandler(new TeardownHandler(c.makesObject, true, late));
        OrvSystem::Release();
        testpump::Pump(30);
        if (c.makesObject) {
            ASSERT_TRUE(OrvSystem::HasInstance()) << "the object made inside the teardown was dropped";
            OrvSystem* made = System();
            ASSERT_NE(late, nullptr);
            bool listed = false;
            for (int i = 0; i < made->GetOrvDialogCount(); ++i) listed = listed || made->GetOrvDialog(i) == late;
            EXPECT_TRUE(listed) << "the dialog is not the live object's";
            if (CDlgBase::IsLiveDialog(late)) made->RemoveOrvDialog(late);
        } else {
            EXPECT_FALSE(OrvSystem::HasInstance());
            EXPECT_EQ(late, nullptr) << "a dialog was made for an object that is gone";
            if (late && CDlgBase::IsLiveDialog(late)) {
                EXPECT_FALSE(::IsWindowVisible(late->GetSafeHwnd()));
                late->Retire();
            }
            new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        }
        testpump::Pump(20);
    }
}

// ---------------------------------------------------------------- a handler at a removed one's address

// Every one of them is made in the same place, as a heap that reuses a freed block would.
class SlotHandler : public ScriptedHandler {
public:
    static void* operator new(size_t size) {
        if (size > sizeof(slot)) throw std::bad_alloc();
        return slot;
    }
    static void operator delete(void*) {}

private:
    alignas(std::max_align_t) static unsigned char slot[sizeof(ScriptedHandler) + 64];
};
alignas(std::max_align_t) unsigned char SlotHandler::slot[sizeof(ScriptedHandler) + 64];

TEST_F(ServiceObjectThreadsTest, AHandlerAtARemovedHandlersAddressIsServed) {
    CDlgBase* main = Open(L"<button id='60' name='c' pos='20,20,120,50' title='Go'/>");
    ASSERT_NE(main, nullptr);
    COrvHandler* first = nullptr;
    for (int i = 0; i < 20000; ++i) {
        auto* h = new SlotHandler;
        if (!first) first = h;
        System()->AddOrvHandler(h);
        System()->RemoveOrvHandler(h);
    }
    auto* given = new SlotHandler;
    ASSERT_EQ(static_cast<COrvHandler*>(given), first);
    main->SetHandler(given);
    Click(main, POINT{50, 35});
    EXPECT_TRUE(testpump::PumpUntil([&] { return given->Got(kControlId, MSG_BUTTON_UP); }, 3000))
        << "the handler given to the dialog got no report";
    main->SetHandler(nullptr);
    delete given;
}

}  // namespace
