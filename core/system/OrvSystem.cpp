// The service object: construction and release, folders, log front end, tasks and application timers.
#include "core/system/OrvSystem.h"
#include "controls/containers/CTxtWinHost.h"
#include <shlwapi.h>
#include "core/drawing/OrvGdiplus.h"
#include <algorithm>
#include <cstdarg>
#include <new>
#include "core/xml/CXmlDocument.h"
#include "core/skin/CZipArchive.h"
#include "core/system/CDpiHelper.h"
#include "core/runtime/CLogWriter.h"
#include "core/runtime/CStartupTrace.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>
#include "core/system/SkinFileHelpers.h"
#include "core/system/CDoorLock.h"

using namespace SkinFileHelpers;

OrvSystem* OrvSystem::instance = nullptr;
OrvSystem* OrvSystem::live = nullptr;
OrvSystem* OrvSystem::tearingDown = nullptr;
void (*OrvSystem::lifecycleHook)(LPCWSTR step) = nullptr;
UINT OrvSystem::defaultTemplateId = 0;
CString OrvSystem::exePathOverride;

UINT WM_ORVANE_APPLICATION = RegisterWindowMessageW(L"##ORVANE_APPLICATION##");

// ---------------------------------------------------------------- construction and release

namespace {

// What every service object of the process shares: GDI+, the text-services library and the log
// writer. A restart makes the next object while the last one's release still waits for code on
// the stack, so the first object starts them and the last one to go ends them; GDI+ and the
// library go only once no dialog that a release retired is still held (its controls draw and edit
// until it is deleted). COM is the thread's own count: each object balances its CoInitialize, late
// in the same way.
struct SharedParts {
    int users = 0;
    ULONG_PTR gdiplusToken = 0;
    int comToUninitialize = 0;
};
SharedParts g_shared;
Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no debug callback, nothing suppressed

void StartSharedParts() {
    ++g_shared.users;
    if (!g_shared.gdiplusToken) Gdiplus::GdiplusStartup(&g_shared.gdiplusToken, &gdiplusInput, nullptr);
}

void EndSharedPartsNow(void*) {
    for (; g_shared.comToUninitialize > 0; --g_shared.comToUninitialize) CoUninitialize();
    if (g_shared.users > 0) return;
    UnloadRichEditDll();
    if (g_shared.gdiplusToken) {
        Gdiplus::GdiplusShutdown(g_shared.gdiplusToken);
        g_shared.gdiplusToken = 0;
    }
}

// One object's part in them ends; what no object uses any more ends once no held dialog needs it.
void EndSharedParts(BOOL comInitialized) {
    if (comInitialized) ++g_shared.comToUninitialize;
    if (g_shared.users > 0) --g_shared.users;
    CControlHost::AfterPendingHosts(&EndSharedPartsNow, nullptr);
}

// Posted to an object's own window: a release asked on another thread.
const UINT WM_ORV_RELEASE = WM_APP + 1;

}  // namespace

std::vector<OrvSystem*>& OrvSystem::Systems() {
    // Never destroyed: objects that outlive static destruction still find it.
    static auto* systems = new std::vector<OrvSystem*>;
    return *systems;
}

OrvSystem::OrvSystem(HINSTANCE instance_, LANGID language, CString resourceFile_, UINT appId_, UINT templateId,
                     CString style) {
    CStartupTrace::Scope trace(CStartupTrace::PHASE_FRAMEWORK);
    Step(L"fields");
    uiThreadId = GetCurrentThreadId();
    {
        CDoorLock door;
        Systems().push_back(this);
    }
    instanceHandle = instance_;
    appId = appId_;
    instance = this;
    languageId = language;
    if (defaultTemplateId == 0 && templateId != 0) defaultTemplateId = templateId;
    notifyMsgBox = nullptr;
    currentStyle = style;
    resourceFile = resourceFile_.IsEmpty() ? CString(L"xml\\resource.xml") : resourceFile_;
    zipArchive = nullptr;
    ZeroMemory(&trayIconData, sizeof(trayIconData));
    InstallActionRunner();
    InstallNotifyMessage();
    InitSystem();
    Step(L"com");
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr))
        LogMessage(LOG_ERROR, L"CoInitialize failed");
    else
        comInitialized = TRUE;
    Step(L"controls");
    RegisterBuiltinControls();
    if (!ownWindow.Create(WM_ORV_RELEASE, WM_ORV_RELEASE, &OrvSystem::OnOwnWindowMessage, this))
        LogMessage(LOG_ERROR, L"OrvSystem: no window of its own; a release asked on another thread waits for none");
    // From here on the doors reach this object, the newest.
    CDoorLock door;
    doorsOpen = true;
    live = this;
}

// Shutdown order: nothing may reach a dialog or a handler once it is gone, so the task thread
// stops first, then the dialogs go (each stops its timers), then the handlers.
OrvSystem::~OrvSystem() {
    Step(L"stop tasks");
    {
        CDoorLock door;
        CloseDoorsLocked();
    }
    // The task the worker is handing over when the release came is finished; the other tasks, and
    // what other threads hand over, are cancelled.
    taskQueue.HaltOtherThreads();
    taskQueue.Stop(INFINITE);
    taskQueue.SetUiWindow(nullptr);
    // Threads that passed the door before it closed are let go (cancelled) before their queue goes.
    WaitForDoorUsers();

    Step(L"dialogs");
    std::vector<CDlgBase*> dying;
    dying.swap(dialogs);
    notifyMsgBox = nullptr;
    // A dialog whose code is still on the stack goes as that code returns.
    for (CDlgBase* dialog : dying) {
        if (CDlgBase::IsLiveDialog(dialog)) dialog->Retire();
    }

    Step(L"handlers");
    std::vector<COrvHandler*> leaving;
    leaving.swap(handlers);
    for (COrvHandler* handler : leaving) delete handler;
    leaving.clear();
    {
        CDoorLock door;
        leaving.swap(pendingHandlers);
    }
    for (COrvHandler* handler : leaving) delete handler;

    Step(L"tables");
    configTable.RemoveAll();
    styleTable.RemoveAll();
    xmlFileTable.RemoveAll();
    skinTable.RemoveAll();
    stringTable.RemoveAll();
    fontTable.RemoveAll();
    Step(L"cache");
    FreeZipFileCache();
    Step(L"archive");
    CloseSkinArchive();
    Step(L"tray");
    RemoveTray();
    // The rich-edit library and COM end with the shared parts, at the exit step's end.
    Step(L"rich edit library");
    Step(L"uninitialize com");
    Step(L"factories");
    ReleaseControlFactories();
    controlFactories.clear();
    Step(L"exit");
    ExitSystem();
    if (ownWindow.GetSafeHwnd()) ownWindow.DestroyWindow();
    {
        CDoorLock door;
        auto& systems = Systems();
        systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
    }
    if (instance == this) instance = nullptr;
}

void OrvSystem::Step(LPCWSTR step) {
    if (lifecycleHook) lifecycleHook(step);
}

void OrvSystem::InitSystem() {
    Step(L"gdiplus");
    StartSharedParts();
    Step(L"resources");
    LoadResources();
    Step(L"log");
    StartLog();
    Step(L"dpi");
    InitDpiAware();
    Step(L"task thread");
    taskQueue.Start(THREAD_PRIORITY_NORMAL);
}

void OrvSystem::ExitSystem() {
    taskQueue.Stop(INFINITE);
    // A newer object writes to the same log: its end line is that object's to write.
    const BOOL last = g_shared.users <= 1;
    if (last) EndLog();
    // The rich-edit library, COM and GDI+, once no newer object and no held dialog uses them.
    EndSharedParts(comInitialized);
    comInitialized = FALSE;
}

void OrvSystem::InitDpiAware() {
    if (_wtoi(GetConfig(L"dpiAware")) != 1) return;
    CDpiHelper dpi;
}

OrvSystem* OrvSystem::Instance() {
    if (!instance) new OrvSystem(nullptr, 0, CString(), 0, 0, CString());
    return instance;
}

BOOL OrvSystem::HasInstance() { return instance != nullptr; }

void OrvSystem::Release() {
    const DWORD self = GetCurrentThreadId();
    {
        CDoorLock door;
        // This thread's own object, when it has one: released here.
        const bool ownThread = std::any_of(Systems().begin(), Systems().end(),
                                           [self](const OrvSystem* system) { return system->uiThreadId == self; });
        if (!ownThread) {
            // Another thread: the newest live object is closed to the doors and its worker halted
            // now; its own thread does the rest. Under the lock, so that object cannot go meanwhile.
            OrvSystem* dying = live;
            if (!dying) return;
            dying->CloseDoorsLocked();
            dying->taskQueue.Halt();
            dying->taskQueue.SetUiWindow(nullptr);
            if (!dying->ownWindow.GetSafeHwnd() || !dying->ownWindow.PostMessage(WM_ORV_RELEASE))
                LogMessage(LOG_ERROR, L"Release: the object's thread could not be asked (%lu)", GetLastError());
            return;
        }
    }
    ReleaseHere(instance && instance->uiThreadId == self ? instance : nullptr);
}

void OrvSystem::ReleaseHere(OrvSystem* dying) {
    if (!dying || dying == tearingDown || dying->released) return;
    dying->released = TRUE;
    if (instance == dying) instance = nullptr;
    {
        CDoorLock door;
        dying->CloseDoorsLocked();
    }
    // The task, delivery or modal loop that asked is still running, and the handler with it.
    if (dying->holds > 0) {
        dying->BeginHeldRelease();
        return;
    }
    TearDown(dying);
}

void OrvSystem::OnOwnWindowMessage(void* context, UINT message, WPARAM, LPARAM) {
    // The window goes with its object, so a message it still gets finds the object whole.
    if (message == WM_ORV_RELEASE) ReleaseHere(static_cast<OrvSystem*>(context));
}

void OrvSystem::CloseDoorsLocked() {
    doorsOpen = false;
    if (live == this) live = nullptr;
}

void OrvSystem::WaitForDoorUsers() {
    for (;;) {
        {
            CDoorLock door;
            if (doorUsers == 0) return;
        }
        // A thread inside a hand-over waits for this thread to serve its message (which cancels it).
        // Served on every round: a message already seen by a queue check (the timers' dispatch makes
        // them) no longer ends the wait as a new one.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_SENDMESSAGE);
    }
}

void OrvSystem::BeginHeldRelease() {
    releaseAsked = TRUE;
    taskQueue.Halt();
    taskQueue.SetUiWindow(nullptr);
    // Hidden now and their loops ended, so the code that holds the object returns; deleted as the
    // last code holding each of them returns, which is before the teardown or in it.
    std::vector<CDlgBase*> leaving = dialogs;
    for (CDlgBase* dialog : leaving) RemoveOrvDialog(dialog);
}

void OrvSystem::TearDown(OrvSystem* object) {
    // Its steps still find the object they take apart. An object made meanwhile (by a handler's
    // destructor, say) or after the release is the instance afterwards.
    OrvSystem* outer = tearingDown;
    instance = tearingDown = object;
    delete object;
    tearingDown = outer;
    if (outer) {
        instance = outer;
        return;
    }
    instance = LiveHere();
}

OrvSystem* OrvSystem::LiveHere() {
    CDoorLock door;
    return live && live->uiThreadId == GetCurrentThreadId() ? live : nullptr;
}

OrvSystem::Hold::Hold(OrvSystem* system_, Kind kind_) : system(system_), kind(kind_) {
    // Only the object's own thread holds it: its teardown runs there.
    if (system && system->uiThreadId != GetCurrentThreadId()) system = nullptr;
    if (!system) return;
    ++system->holds;
    if (kind == Delivery) ++system->deliveries;
}

OrvSystem::Hold::~Hold() {
    if (system) system->EndHold(kind);
}

void OrvSystem::EndHold(Hold::Kind kind) {
    if (kind == Hold::Delivery && --deliveries == 0) {
        std::vector<COrvHandler*> going;
        {
            CDoorLock door;
            going.swap(pendingHandlers);
        }
        for (COrvHandler* handler : going) delete handler;
    }
    if (--holds > 0 || !releaseAsked || this == tearingDown) return;
    releaseAsked = FALSE;
    TearDown(this);
}

OrvSystem* OrvSystem::FromTaskQueue(const void* queue) {
    if (!queue) return nullptr;
    CDoorLock door;
    for (OrvSystem* system : Systems()) {
        if (&system->taskQueue == queue) return system;
    }
    return nullptr;
}

// ---------------------------------------------------------------- folders

CString OrvSystem::GetExePath() {
    if (!exePathOverride.IsEmpty()) return exePathOverride;
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return CString();
        if (n < buf.size()) break;
        if (buf.size() >= 0x8000) return CString();
        buf.resize(buf.size() * 2);
    }
    std::vector<wchar_t> drive(buf.size()), dir(buf.size());
    if (_wsplitpath_s(buf.data(), drive.data(), drive.size(), dir.data(), dir.size(), nullptr, 0, nullptr, 0) != 0)
        return CString();
    CString path;
    path.Format(L"%s%s", drive.data(), dir.data());
    return path;
}

void OrvSystem::SetExePath(CString folder) { exePathOverride = folder; }

CString OrvSystem::GetXmlPath() { return GetExePath() + L"xml\\"; }

CString OrvSystem::GetResourcePath() { return GetExePath(); }

// ---------------------------------------------------------------- log front end

void OrvSystem::LogMessage(int level, LPCTSTR format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    CLogWriter::Write(level, format, args);
    va_end(args);
}

void OrvSystem::StartLog() {
    // A "logfile" with a drive or a UNC prefix is used as it is, any other goes under the
    // executable's folder; missing or non-positive sizes and missing counts keep the writer's
    // defaults, while a count of 0 keeps no backup.
    CLogWriter::Start(GetConfig(L"logfile"), GetExePath(), GetConfig(L"loglevel"), GetConfig(L"logFileSize"),
                      GetConfig(L"logFileNumber"), GetString(L"APP_NAME"), GetString(L"APP_VER"));
}

void OrvSystem::EndLog() { CLogWriter::End(); }

// Dialogs, handlers, lookups and control actions: OrvSystemDialogs.cpp and OrvSystemActions.cpp.

// ---------------------------------------------------------------- tasks

int OrvSystem::QueueOnLiveObject(Orvane::IBaseTask* task) {
    if (!task) return 0;
    {
        CDoorLock door;
        if (live) {
            const int id = live->taskQueue.AddTask(task);
            live->taskQueue.Signal();
            return id;
        }
    }
    // No object to run it: deleted now, once (outside the lock: its destructor is the program's).
    task->AddRef();
    task->Release();
    return 0;
}

int OrvSystem::QueueNotifyMsgTask(CString text, UINT flags, CString title, int delayMs, int width, int height) {
    return QueueOnLiveObject(new (std::nothrow)
                                 COrvNotifyMsgTask(TASK_TYPE_NOTIFY_MSG, text, flags, title, delayMs, width, height));
}

LRESULT OrvSystem::RunTaskOnUiThread(Orvane::IBaseTask* task, CTaskQueue* queue) {
    LRESULT result = 0;
    if (!queue || !task) return result;
    OrvSystem* system = nullptr;
    bool ownThread = false;
    {
        // Only a queue whose object the doors still reach; a pointer that names no queue any more
        // is compared, never used.
        CDoorLock door;
        for (OrvSystem* s : Systems()) {
            if (&s->taskQueue == queue && s->doorsOpen) system = s;
        }
        if (!system) return result;
        ownThread = system->uiThreadId == GetCurrentThreadId();
        // Another thread keeps the queue from going until its hand-over has returned.
        if (!ownThread) ++system->doorUsers;
    }
    if (ownThread) {
        // A release the task asks for waits until the hand-over has returned out of the queue.
        Hold hold(system, Hold::Task);
        queue->HandOverToUiThread(task, &result);
        return result;
    }
    queue->HandOverToUiThread(task, &result);
    CDoorLock door;
    --system->doorUsers;
    return result;
}

// ---------------------------------------------------------------- application timers

// The application timers run on the main dialog's timer part; its named ticks reach every
// handler on the user-interface thread, and they end with that dialog.
UINT OrvSystem::AddOrvTimer(UINT elapseMs, CString name, BOOL notifyByName) {
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    return main ? main->StartTimer(elapseMs, name, notifyByName) : 0;
}

void OrvSystem::RemoveOrvTimer(CString name) {
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    if (main) main->StopTimerByName(name);
}

int OrvSystem::RemoveOrvTimerById(UINT timerId) {
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    return main ? main->StopTimer(timerId) : 0;
}
