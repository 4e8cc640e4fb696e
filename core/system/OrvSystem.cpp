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

using namespace SkinFileHelpers;

OrvSystem* OrvSystem::instance = nullptr;
void (*OrvSystem::lifecycleHook)(LPCWSTR step) = nullptr;
UINT OrvSystem::defaultTemplateId = 0;
CString OrvSystem::exePathOverride;

UINT WM_ORVANE_APPLICATION = RegisterWindowMessageW(L"##ORVANE_APPLICATION##");

namespace {

ULONG_PTR gdiplusToken = 0;
Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no debug callback, nothing suppressed

}  // namespace

// ---------------------------------------------------------------- construction and release

namespace {

// The libraries a release unloads last, while a dialog it retired is still held by code on the
// stack (a release from inside its own handler or task): its controls still use them until it goes.
struct LateLibraries {
    ULONG_PTR gdiplusToken = 0;
    BOOL com = FALSE;
    BOOL richEdit = FALSE;
};
LateLibraries g_lateLibraries;

void UnloadLateLibraries(void*) {
    LateLibraries late = g_lateLibraries;
    g_lateLibraries = LateLibraries();
    if (late.richEdit) UnloadRichEditDll();
    if (late.com) CoUninitialize();
    if (late.gdiplusToken) Gdiplus::GdiplusShutdown(late.gdiplusToken);
}

}  // namespace

OrvSystem::OrvSystem(HINSTANCE instance_, LANGID language, CString resourceFile_, UINT appId_, UINT templateId,
                     CString style) {
    CStartupTrace::Scope trace(CStartupTrace::PHASE_FRAMEWORK);
    Step(L"fields");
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
    // A release still waiting to unload the text-services library leaves it to this instance.
    g_lateLibraries.richEdit = FALSE;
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
}

// Shutdown order: nothing may reach a dialog or a handler once it is gone, so the task thread
// stops first, then the dialogs go (each stops its timers), then the handlers.
OrvSystem::~OrvSystem() {
    Step(L"stop tasks");
    taskQueue.Stop(INFINITE);
    taskQueue.SetUiWindow(nullptr);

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
    leaving.swap(pendingHandlers);
    for (COrvHandler* handler : leaving) delete handler;
    retiredHandlers.clear();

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
    // A dialog still held goes once its code returns: the libraries its controls use wait for it.
    const BOOL dialogsHeld = CControlHost::GetPendingHostCount() > 0;
    Step(L"rich edit library");
    if (dialogsHeld)
        g_lateLibraries.richEdit = TRUE;
    else
        UnloadRichEditDll();
    Step(L"uninitialize com");
    if (comInitialized) {
        if (dialogsHeld)
            g_lateLibraries.com = TRUE;
        else
            CoUninitialize();
        comInitialized = FALSE;
    }
    Step(L"factories");
    ReleaseControlFactories();
    controlFactories.clear();
    Step(L"exit");
    if (dialogsHeld) {
        g_lateLibraries.gdiplusToken = gdiplusToken;
        gdiplusToken = 0;
    }
    ExitSystem();
    if (dialogsHeld) CControlHost::AfterPendingHosts(&UnloadLateLibraries, nullptr);
    if (instance == this) instance = nullptr;
}

void OrvSystem::Step(LPCWSTR step) {
    if (lifecycleHook) lifecycleHook(step);
}

void OrvSystem::InitSystem() {
    Step(L"gdiplus");
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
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
    EndLog();
    if (gdiplusToken) {
        Gdiplus::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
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

namespace {
// The object being taken apart: a task or delivery that its stop lets finish may release it again.
OrvSystem* g_tearingDown = nullptr;
}  // namespace

void OrvSystem::Release() {
    OrvSystem* dying = instance;
    if (!dying || dying == g_tearingDown) return;
    instance = nullptr;
    // Inside a task the queue hands to this thread, the queue, the task's window and its handler
    // are still on the stack: the teardown waits until that task has returned.
    if (dying->taskQueue.StopAfterRunningTask(&OrvSystem::TearDown, dying)) return;
    // Inside a delivery the handler that asked is still running: the teardown waits for it.
    if (dying->deliveryDepth > 0) {
        dying->releaseAfterDelivery = TRUE;
        return;
    }
    TearDown(dying);
}

void OrvSystem::TearDown(void* object) {
    // Its steps still find the object they take apart; one made after the release stays.
    OrvSystem* made = instance;
    instance = g_tearingDown = static_cast<OrvSystem*>(object);
    delete g_tearingDown;
    g_tearingDown = nullptr;
    instance = made;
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

int OrvSystem::QueueNotifyMsgTask(CString text, UINT flags, CString title, int delayMs, int width, int height) {
    if (!instance) return 0;
    CTaskQueue& queue = instance->taskQueue;
    COrvNotifyMsgTask* task =
        new (std::nothrow) COrvNotifyMsgTask(TASK_TYPE_NOTIFY_MSG, text, flags, title, delayMs, width, height);
    int id = queue.AddTask(task);
    queue.Signal();
    return id;
}

LRESULT OrvSystem::RunTaskOnUiThread(Orvane::IBaseTask* task, CTaskQueue* queue) {
    LRESULT result = 0;
    if (queue) queue->HandOverToUiThread(task, &result);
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
