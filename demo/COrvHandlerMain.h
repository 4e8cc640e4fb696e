// COrvHandlerMain: handler of the demo's main dialog: tray icon, login dialog, the window
// background kept in the registry, and the hand-over from a second start of the program.
#pragma once
#include "platform/Afx.h"
#include "core/system/COrvHandler.h"
#include <memory>

class CDlgBase;

// Where the window background is stored, below HKEY_CURRENT_USER.
extern const wchar_t* const KESTAMO_CONFIG_KEY;

class COrvHandlerMain : public COrvHandler {
public:
    COrvHandlerMain();
    ~COrvHandlerMain() override;

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }
    CDlgBase* GetDialog() const { return m_pDlg; }
    UINT GetTimerId() const { return m_uTimerId; }

    void OnInit() override;
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT timerId, CString timerName) override;

    LRESULT OnSecondInstanceCommand(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinConfigMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayDoubleClick(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // What OnInit leaves until the main window has painted once.
    void AddTrayAndTimer();

    CDlgBase* m_pDlg;
    UINT m_uTimerId;
    // Lets deferred work find out that the handler is gone.
    std::shared_ptr<int> m_pLife;
};
