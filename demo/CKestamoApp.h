// CKestamoApp: the demo's application object; its start-up runs the whole program.
#pragma once
#include "platform/AfxWin.h"

// Shared by every copy of the program: a hand-over is accepted only with this id.
constexpr UINT KESTAMO_APP_ID = 0x4B455354;
// The dialog template every framework window of the demo is made from.
constexpr UINT KESTAMO_DIALOG_TEMPLATE = 102;
// The process exit code when the program ends because its main dialog could not be started
// (no framework, no usable "dlg_main", no window); a normal end and a hand-over end with 0.
constexpr int KESTAMO_EXIT_NO_MAIN_DIALOG = 2;

class CKestamoApp : public CWinApp {
public:
    CKestamoApp();
    ~CKestamoApp() override;

    // Starts the framework, hands a second start over, runs the main dialog, shuts down.
    // Always FALSE: the main dialog's loop is the program's only message loop.
    BOOL InitInstance() override;

private:
    // TRUE when another instance holds the single-instance mutex (and the hand-over was sent).
    BOOL HandOverToRunningInstance();
    // TRUE when the main dialog ran its loop; FALSE when it could not be started.
    BOOL RunMainDialog();

    HANDLE m_hMutex;
};
