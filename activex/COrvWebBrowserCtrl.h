// The web browser control ("webbrowser"): the system's browser object in place, "file://" paths
// below the program folder, browser commands, and its events answered or handed to handlers.
#pragma once
#include "activex/COrvActiveX.h"
#include <exdisp.h>

class COrvWebBrowserCtrl : public COrvActiveX {
public:
    COrvWebBrowserCtrl(HWND hWnd, COrvObject* pParent);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"webbrowser"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    BOOL EnableEvent(LPCTSTR eventName) override;

    void OnBeforeCreate() override;
    CActiveXCtrl* CreateSite() override;
    void OnAfterCreate() override;
    int Navigate(CString url) override;

    // The site's event entry: the handler's answer with "invoke" on, else the control's own.
    HRESULT OnBrowserEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result);

    HRESULT Stop();
    HRESULT Refresh();
    HRESULT GoForward();
    HRESULT GoBack();
    HRESULT IsBusy(BOOL& busy);
    IWebBrowser2* GetWebBrowser2();
    CString GetLocationURL();
    BOOL IsInvoke() const { return m_bInvoke; }
    // The address a url names: "file://" and a name without a drive is below the program folder.
    static CString ResolveUrl(const CString& url);

protected:
    void AdviseEvents();
    HRESULT CallBrowser(HRESULT (*call)(IWebBrowser2*));

    BOOL m_bInvoke = FALSE;
};
