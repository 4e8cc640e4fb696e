// CDialog: a window made from a dialog-template resource, modal (our own loop) or modeless.
#pragma once
#include "platform/CWnd.h"

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless: the window from the template, owned by parent. FALSE when the template is
    // missing or creation fails.
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Modal: disables the owner (the parent's top-level window, else the active window), runs
    // the modal loop until EndDialog, re-enables the owner, destroys the window and returns the
    // result; -1 when the window cannot be made or a quit message ended the loop.
    virtual INT_PTR DoModal();
    // Runs once, the window created but not yet shown by its template; TRUE: default focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the running (or next) modal loop with result; a modeless window is hidden.
    void EndDialog(int result);

    BOOL PreTranslateMessage(MSG* msg) override;

    UINT GetTemplateID() const { return m_nIDTemplate; }
    LPCWSTR GetTemplateName() const { return m_lpszTemplateName; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    LPCWSTR m_lpszTemplateName;  // MAKEINTRESOURCE id or a name kept in m_strTemplateName
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL CreateFromTemplate(LPCWSTR templateName, HWND owner);
    void SetTemplate(LPCWSTR templateName);
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    CString m_strTemplateName;
    bool m_bInDoModal;
};
