// Start-up, single instance, main loop and shutdown of the demo.
#include "demo/CKestamoApp.h"
#include <shellapi.h>
#include <cstdlib>
#include "demo/COrvHandlerMain.h"
#include "demo/DeferredStartup.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"

namespace {

// The program's own path: the first element of the command line.
CString FirstCommandLineElement() {
    if (__argc > 0 && __wargv && __wargv[0]) return CString(__wargv[0]);
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    CString first;
    if (args && count > 0 && args[0]) first = args[0];
    if (args) ::LocalFree(args);
    return first;
}

}  // namespace

CKestamoApp::CKestamoApp() : CWinApp(nullptr), m_hMutex(nullptr) {}

CKestamoApp::~CKestamoApp() = default;  // the mutex is held until the process ends

BOOL CKestamoApp::InitInstance() {
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"Kestamo");

    new OrvSystem(m_hInstance, 0, L"Kestamo.ui", KESTAMO_APP_ID, KESTAMO_DIALOG_TEMPLATE, CString());
    if (!OrvSystem::HasInstance()) {
        SetExitCode(KESTAMO_EXIT_NO_MAIN_DIALOG);
        return FALSE;
    }

    if (HandOverToRunningInstance()) return FALSE;
    // A skin that cannot be read ends the program here too: a script must see that it failed.
    if (!RunMainDialog()) SetExitCode(KESTAMO_EXIT_NO_MAIN_DIALOG);
    OrvSystem::Release();
    return FALSE;
}

BOOL CKestamoApp::HandOverToRunningInstance() {
    CString name = OrvSystem::GetConfig(L"appMutex");
    if (name.IsEmpty()) return FALSE;
    m_hMutex = ::CreateMutexW(nullptr, TRUE, (CString(L"Global\\") + name).GetString());
    DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return FALSE;

    CString text = FirstCommandLineElement();
    if (!text.IsEmpty()) OrvSystem::LogMessage(OrvSystem::LOG_DEBUG, L"Command line:%s", text.GetString());
    OrvSystem::SendInterprocessMessage(0, OrvSystem::Instance()->GetAppID(), 1, name, text);
    return TRUE;
}

BOOL CKestamoApp::RunMainDialog() {
    CDlgBase* dlg = OrvSystem::CreateOrvDialog(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!dlg) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The skin has no usable dlg_main");
        return FALSE;
    }
    COrvHandlerMain* handler = new COrvHandlerMain();
    handler->SetDialog(dlg);
    OrvSystem::RegisterHandler(static_cast<COrvObject*>(dlg), handler, CString(), FALSE);

    // The hidden notification window is not needed for the first look of the main window: it is
    // made right after the first paint, before the loop takes any message.
    DeferredStartup::Add([] {
        if (OrvSystem::HasInstance()) OrvSystem::Instance()->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    });

    if (!dlg->Create(KESTAMO_DIALOG_TEMPLATE, nullptr)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The main window could not be created (template %u)",
                              KESTAMO_DIALOG_TEMPLATE);
        DeferredStartup::Cancel();
        return FALSE;
    }
    // A main dialog whose XML did not load has nothing to show: its window would never appear and
    // the program would wait for nobody.
    if (!dlg->HasLoadedXml()) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The main dialog dlg_main did not load: the program ends");
        DeferredStartup::Cancel();
        return FALSE;
    }
    m_pMainWnd = dlg;
    DeferredStartup::RunAfterFirstPaint(dlg->GetSafeHwnd());
    dlg->RunModalLoop(0);
    m_pMainWnd = nullptr;
    DeferredStartup::Cancel();
    return TRUE;
}
