// CWinApp: the application object (start-up, message pump, exit, registry key) and the
// process-wide Afx... helpers for instance and resource handles.
#pragma once
#include "platform/Afx.h"

class CWnd;

class CWinApp {
public:
    // A null name is replaced by the program file's name without extension.
    explicit CWinApp(LPCWSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    // The thread's message pump until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // The process exit code: the WM_QUIT code once Run has ended, else the code set with
    // SetExitCode (0 unless set).
    virtual int ExitInstance();
    // For an application that ends in InitInstance: a start that failed reports a non-zero code,
    // while a program that did its work there (a modal main window, a hand-over) leaves it 0.
    void SetExitCode(int code) { m_nExitCode = code; }
    int GetExitCode() const { return m_nExitCode; }
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void OnHelp() {}

    // Profile settings go below HKEY_CURRENT_USER\Software\<key>\<application name>.
    void SetRegistryKey(LPCWSTR key);
    LPCWSTR GetRegistryKey() const { return m_pszRegistryKey; }

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    LPCWSTR m_pszExeName;
    LPCWSTR m_pszRegistryKey;
    LPCWSTR m_pszProfileName;
    CWnd* m_pMainWnd;

private:
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPWSTR, int);
    void SetNames();
    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
    CString m_strCmdLine;
    int m_nExitCode;
};

// The one application object (null before it is constructed).
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's instance: the application's, else the executable's.
HINSTANCE AfxGetInstanceHandle();
// The module searched for resources (the instance unless changed).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The module holding a resource of that name and type: the resource module, else the instance.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
// Stores instance, command line and show state in the application object.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow);
// Whole life of a program: init, InitInstance, Run (or ExitInstance when InitInstance fails).
// A program's wWinMain returns this.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow);
// Prepares the thread for hosting ActiveX controls: initialises OLE once (single-threaded
// apartment); AfxWinMain undoes it at the end.
void AfxEnableControlContainer();
