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
    Step(L"rich edit library");
    UnloadRichEditDll();
    Step(L"uninitialize com");
    if (comInitialized) {
        CoUninitialize();
        comInitialized = FALSE;
    }
    Step(L"factories");
    ReleaseControlFactories();
    controlFactories.clear();
    Step(L"exit");
    ExitSystem();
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

void OrvSystem::Release() {
    // The object being taken apart: a task that its stop lets finish may release it again.
    static OrvSystem* tearingDown = nullptr;
    OrvSystem* dying = instance;
    if (!dying || dying == tearingDown) return;
    // Its steps still find the object they take apart; one made after the release stays.
    auto tearDown = [](void* object) {
        OrvSystem* made = instance;
        instance = tearingDown = static_cast<OrvSystem*>(object);
        delete tearingDown;
        tearingDown = nullptr;
        instance = made;
    };
    instance = nullptr;
    // Inside a task the queue hands to this thread, the queue, the task's window and its handler
    // are still on the stack: the teardown waits until that task has returned.
    if (!dying->taskQueue.StopAfterRunningTask(tearDown, dying)) tearDown(dying);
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
