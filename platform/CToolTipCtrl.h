// CToolTipCtrl: the common-controls tooltip window with rectangle tools.
#pragma once
#include "platform/CWnd.h"
#include <commctrl.h>

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    // A tooltip owned by parent's window.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool over rect of wnd's client area with tool id; without rect the tool is the whole
    // window (the id is then the window).
    BOOL AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    // The tool's text; FALSE when there is no such tool.
    BOOL GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    int GetToolCount() const;
    void Activate(BOOL activate);
    int SetMaxTipWidth(int width);
    void RelayEvent(LPMSG msg);
    void Pop();

private:
    void FillInfo(TTTOOLINFOW& ti, CWnd* wnd, UINT_PTR toolId) const;
};
