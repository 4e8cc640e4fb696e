// CWinApp and the process-wide handle helpers.
#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include <ole2.h>

namespace {
CWinApp* g_app = nullptr;
HINSTANCE g_resource = nullptr;
// Set on the thread that initialised OLE through AfxEnableControlContainer and still owes the
// matching OleUninitialize.
thread_local bool t_oleByUs = false;
}  // namespace

CWinApp::CWinApp(LPCWSTR appName)
    : m_hInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(nullptr),
      m_pszExeName(nullptr),
      m_pszRegistryKey(nullptr),
      m_pszProfileName(nullptr),
      m_pMainWnd(nullptr),
      m_nExitCode(0) {
    if (appName) m_strAppName = appName;
    // The first object constructed becomes the application; a later one does not replace it.
    if (!g_app) g_app = this;
    m_hInstance = ::GetModuleHandleW(nullptr);
    SetNames();
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

// Derives the names from the module path: C:\dir\tool.exe has its last backslash at 6, Mid(7)
// gives tool.exe, and the dot at 4 leaves tool. Without a separator slash is -1 and Mid(0) keeps
// the whole text.
void CWinApp::SetNames() {
    WCHAR path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    // A return value of MAX_PATH means the path was cut off, so it is treated as no name at all.
    CString file(path, n < MAX_PATH ? static_cast<int>(n) : 0);
    int slash = file.ReverseFind(L'\\');
    if (slash < 0) slash = file.ReverseFind(L'/');
    CString name = file.Mid(slash + 1);
    int dot = name.ReverseFind(L'.');
    if (dot > 0) name = name.Left(dot);
    m_strExeName = name;
    if (m_strAppName.IsEmpty()) m_strAppName = name;
    // These pointers lead into the string members, so they must be set again whenever those
    // members change.
    m_pszExeName = m_strExeName.GetString();
    m_pszAppName = m_strAppName.GetString();
    m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_strRegistryKey = key ? key : L"";
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(msg) ? TRUE : FALSE; }

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        // On an error the loop ends too, but the exit code keeps its earlier value.
        if (got == -1) break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_nExitCode; }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
    if (g_app && g_app->m_hInstance) return g_app->m_hInstance;
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resource ? g_resource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE module) { g_resource = module; }

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    HINSTANCE res = AfxGetResourceHandle();
    if (::FindResourceW(res, name, type)) return res;
    HINSTANCE inst = AfxGetInstanceHandle();
    if (inst != res && ::FindResourceW(inst, name, type)) return inst;
    // When neither module has the resource, the resource module is returned, so a null result does
    // not signal a miss.
    return res;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
    if (!g_app) return FALSE;
    g_app->m_hInstance = instance ? instance : ::GetModuleHandleW(nullptr);
    g_app->m_strCmdLine = cmdLine ? cmdLine : L"";
    g_app->m_lpCmdLine = const_cast<LPWSTR>(g_app->m_strCmdLine.GetString());
    g_app->m_nCmdShow = cmdShow;
    // Repeated because the instance may differ from the one the constructor used; a name already
    // set is kept.
    g_app->SetNames();
    return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow) {
    // Stays -1 when there is no application object or when AfxWinInit or InitApplication fails.
    int code = -1;
    CWinApp* app = AfxGetApp();
    if (app && AfxWinInit(instance, previous, cmdLine, cmdShow) && app->InitApplication()) {
        code = app->InitInstance() ? app->Run() : app->ExitInstance();
    }
    if (t_oleByUs) {
        ::OleUninitialize();
        t_oleByUs = false;
    }
    return code;
}

void AfxEnableControlContainer() {
    if (t_oleByUs) return;
    HRESULT hr = ::OleInitialize(nullptr);
    // S_FALSE, for a thread already initialised, counts as success here and also needs its own
    // OleUninitialize.
    if (SUCCEEDED(hr)) t_oleByUs = true;
}
