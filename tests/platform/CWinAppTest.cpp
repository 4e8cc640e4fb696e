/*
 * Checks the application object and the start sequence. AfxWinMain stores the command line and
 * show state, calls InitInstance, pumps messages if that returned TRUE, and gives back the result
 * of ExitInstance. The test application counts these calls and adds 100 to the exit result, so the
 * returned number shows that its override was used.
 */
#include <gtest/gtest.h>
#include <ole2.h>
#include "platform/AfxWin.h"

namespace {
class TestApp : public CWinApp {
public:
    BOOL result = FALSE;
    int failureCode = 0;
    int inits = 0, exits = 0;
    BOOL InitInstance() override {
        ++inits;
        CWinApp::InitInstance();
        AfxEnableControlContainer();
        SetRegistryKey(L"Kestrel");
        if (failureCode) SetExitCode(failureCode);
        // Quit is queued before the loop starts, so the loop ends at once with code 7 instead of
        // waiting for input.
        if (result) ::PostQuitMessage(7);
        return result;
    }
    int ExitInstance() override {
        ++exits;
        return CWinApp::ExitInstance() + 100;
    }
};
}  // namespace

TEST(CWinApp, ApplicationObjectNamesAndHandles) {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleW(nullptr));
    EXPECT_STREQ(app.m_pszAppName, L"test_platform");
    EXPECT_STREQ(app.m_pszProfileName, L"test_platform");
    EXPECT_EQ(app.GetRegistryKey(), nullptr);
    app.SetRegistryKey(L"Kestrel");
    EXPECT_STREQ(app.m_pszRegistryKey, L"Kestrel");
    // Dialog templates of this program are found in its own module.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(102), RT_DIALOG), ::GetModuleHandleW(nullptr));
    CWinApp named(L"Named");
    EXPECT_STREQ(named.m_pszAppName, L"Named");
    EXPECT_EQ(AfxGetApp(), &app);  // the first one stays the application
}

TEST(CWinApp, FailedInitInstanceGoesStraightToExitInstance) {
    TestApp app;
    wchar_t cmd[] = L"--flag";
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, cmd, SW_SHOW), 100);
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.exits, 1);
    EXPECT_STREQ(app.m_lpCmdLine, L"--flag");
    EXPECT_EQ(app.m_nCmdShow, SW_SHOW);
    // OLE was set up for the run and released after it: a new apartment starts cleanly.
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A thread that was still initialised would get S_FALSE here, so S_OK shows that the run
    // balanced its calls.
    EXPECT_EQ(hr, S_OK);
    if (SUCCEEDED(hr)) ::CoUninitialize();
}

TEST(CWinApp, StartThatGivesUpEndsWithTheCodeItSet) {
    TestApp app;
    app.failureCode = 3;
    // The 3 set in InitInstance comes back through the base ExitInstance, plus the 100 of the
    // override.
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_HIDE), 103);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.GetExitCode(), 3);
}

TEST(CWinApp, RunPumpsUntilQuitAndReturnsExitInstance) {
    TestApp app;
    app.result = TRUE;
    // 7 from the quit message plus 100.
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_HIDE), 107);
    EXPECT_EQ(app.exits, 1);
    EXPECT_STREQ(app.m_lpCmdLine, L"");
}
