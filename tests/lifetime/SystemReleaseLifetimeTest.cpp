// A handler that ends the whole service object inside a report that came as a task, as an "Exit"
// item or a tray click does: the task queue, the dialog whose window runs the task and the handler
// itself are all on the stack when it asks. Freed memory is poisoned (PoisonedHeap), so whatever
// goes on using them after the release is found here.
#include <gtest/gtest.h>
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/lifetime/PoisonedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <functional>

namespace {

const UINT kTemplate = 171;
const UINT kExitId = 61;
const UINT kTrayId = 800;  // the id the tray icon's clicks are reported with
const POINT kExitAt = {50, 35};

struct Seen {
    int reports = 0;
    bool returned = false;  // the report that released had returned
    int deletions = 0;
    bool deletedInReport = false;  // deleted while that report still ran
    BOOL instanceAfterRelease = TRUE;
};

// Releases the service object when the report it waits for comes, then goes on a little.
class ExitingHandler : public COrvHandler {
public:
    ExitingHandler(UINT id, BOOL releases, Seen& seen) : id(id), releases(releases), seen(seen) {}
    ~ExitingHandler() override {
        ++seen.deletions;
        if (seen.reports > 0 && !seen.returned) seen.deletedInReport = true;
    }
    LRESULT OnOrvMessage(UINT reportedId, CString, UINT msg, WPARAM, LPARAM) override {
        if (reportedId != id || msg != MSG_BUTTON_UP) return 0;
        // Kept apart from the object: a release that took the handler away under it is still seen.
        Seen& record = seen;
        ++record.reports;
        if (releases) {
            OrvSystem::Release();
            record.instanceAfterRelease = OrvSystem::HasInstance();
        }
        record.returned = true;
        return 0;
    }

private:
    UINT id;
    BOOL releases;
    Seen& seen;
};

// How the report reaches the handler: always through the framework's own task queue.
struct Way {
    LPCWSTR name;
    UINT id;
    void (*send)(HWND wnd);
};

void ClickQueuedButton(HWND wnd) {
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::MoveTo(wnd, POINT{kExitAt.x + 4, kExitAt.y + 2}, how);
    testpump::Pump(30);
    realinput::Click(wnd, kExitAt, how);
}

// The shell posts the tray icon's mouse messages to the main dialog.
void ClickTrayIcon(HWND wnd) { PostMessageW(wnd, WM_ORV_TRAY, 0, WM_LBUTTONDOWN); }

const Way kWays[] = {
    {L"button whose press is queued", kExitId, ClickQueuedButton},
    {L"tray icon click", kTrayId, ClickTrayIcon},
};

// A main dialog with a button that queues its report, and a handler owned by the service object.
CDlgBase* OpenMainDialog(UINT id, BOOL releases, Seen& seen, COrvHandler** handler = nullptr) {
    auto* dialog = new CDlgBase(kTemplate, nullptr);
    dialog->SetXmlContent(
        L"<dlg width='300' height='200' crbk='FFFFFF'><body>"
        L"<button id='61' name='exit' pos='20,20,120,50' title='Exit' taskmsg='1'/></body></dlg>");
    if (!dialog->Create(kTemplate, nullptr)) {
        delete dialog;
        return nullptr;
    }
    OrvSystem::Instance()->AddOrvDialog(dialog);
    auto* exiting = new ExitingHandler(id, releases, seen);
    OrvSystem::RegisterHandler(dialog, exiting, L"", FALSE);
    if (handler) *handler = exiting;
    HWND wnd = dialog->GetSafeHwnd();
    dialog->ShowWindow(SW_SHOW);
    SetForegroundWindow(wnd);
    UpdateWindow(wnd);
    testpump::Pump(60);
    return dialog;
}

TEST(SystemReleaseLifetimeTest, HandlerOfAQueuedReportReleasesTheServiceObject) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(CString(way.name).ToUtf8());
        // A fault ends the program: this line says which case it was in.
        std::fprintf(stderr, "release case: %s\n", CString(way.name).ToUtf8().c_str());
        const size_t damagedBefore = poisonedheap::DamagedCount();
        Seen seen;
        CDlgBase* dialog = OpenMainDialog(way.id, TRUE, seen);
        ASSERT_NE(dialog, nullptr);
        const HWND wnd = dialog->GetSafeHwnd();
        way.send(wnd);
        ASSERT_TRUE(testpump::PumpUntil([&] { return seen.deletions > 0 && !::IsWindow(wnd); }, 5000));
        testpump::Pump(60);
        EXPECT_EQ(seen.reports, 1);
        EXPECT_TRUE(seen.returned);
        EXPECT_FALSE(seen.instanceAfterRelease) << "the released object was still reachable";
        EXPECT_FALSE(OrvSystem::HasInstance());
        EXPECT_EQ(seen.deletions, 1);
        EXPECT_FALSE(seen.deletedInReport) << "the handler was deleted while its report ran";
        EXPECT_EQ(poisonedheap::DamagedCount(), damagedBefore) << "freed memory was written to";

        // A fresh object serves queued reports again, and is the one the program ends with.
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        Seen again;
        COrvHandler* handler = nullptr;
        CDlgBase* next = OpenMainDialog(way.id, FALSE, again, &handler);
        ASSERT_NE(next, nullptr);
        way.send(next->GetSafeHwnd());
        EXPECT_TRUE(testpump::PumpUntil([&] { return again.reports == 1; }, 5000));
        OrvSystem::Instance()->RemoveOrvDialog(next);
        OrvSystem::Instance()->RemoveOrvHandler(handler);
        testpump::Pump(20);
        EXPECT_EQ(poisonedheap::DamagedCount(), damagedBefore) << "freed memory was written to";
    }
}

}  // namespace
