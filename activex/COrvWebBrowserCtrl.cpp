// The web browser control: creation hooks, navigation, commands and the browser's events.
#include "activex/COrvWebBrowserCtrl.h"
#include "activex/CWebBrowserCtrl.h"
#include "core/system/OrvSystem.h"
#include <exdispid.h>

// Hosts the system's browser object in the control. OnBeforeCreate chooses the class id,
// CreateSite supplies a site that can take the browser's events, and OnAfterCreate joins the two
// through AdviseEvents. Navigation and the commands fetch IWebBrowser2 for each use and release it
// before they return, so none of them holds that pointer between calls. Events come back through
// the site to OnBrowserEvent, where m_bInvoke chooses between SendMessage and the built-in
// answers.
COrvWebBrowserCtrl::COrvWebBrowserCtrl(HWND hWnd, COrvObject* pParent) : COrvActiveX(hWnd, pParent) {}

BOOL COrvWebBrowserCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"webbrowser") == 0) return TRUE;
    return COrvActiveX::IsClass(className);
}

// The base class is asked first, so "invoke" is tested only when the base does not accept the
// name.
BOOL COrvWebBrowserCtrl::EnableEvent(LPCTSTR eventName) {
    if (COrvActiveX::EnableEvent(eventName)) return TRUE;
    if (eventName && wcscmp(eventName, L"invoke") == 0) {
        m_bInvoke = TRUE;
        return TRUE;
    }
    return FALSE;
}

void COrvWebBrowserCtrl::OnBeforeCreate() {
    CLSID clsid = GUID_NULL;
    // m_clsid is replaced only when the string parses; otherwise it keeps the value it had.
    if (SUCCEEDED(::CLSIDFromString(L"{8856F961-340A-11D0-A96B-00C04FD705A2}", &clsid))) m_clsid = clsid;
}

CActiveXCtrl* COrvWebBrowserCtrl::CreateSite() { return new (std::nothrow) CWebBrowserCtrl; }

void COrvWebBrowserCtrl::OnAfterCreate() { AdviseEvents(); }

// The reference returned belongs to the caller, who must release it; a failed lookup gives null.
IWebBrowser2* COrvWebBrowserCtrl::GetWebBrowser2() {
    IWebBrowser2* browser = nullptr;
    if (FAILED(GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return nullptr;
    return browser;
}

CString COrvWebBrowserCtrl::ResolveUrl(const CString& url) {
    if (url.Find(L"file://") != 0) return url;
    CString path = url.Mid(7);
    if (path.Find(L":") < 0) path = OrvSystem::GetResourcePath() + path;
    return path;
}

int COrvWebBrowserCtrl::Navigate(CString url) {
    IWebBrowser2* browser = GetWebBrowser2();
    if (!browser) return -1;
    BSTR address = ::SysAllocString(ResolveUrl(url).GetString());
    VARIANT none;
    ::VariantInit(&none);
    // The one empty VARIANT stands for all four optional arguments: flags, target frame, post data
    // and headers.
    HRESULT hr = browser->Navigate(address, &none, &none, &none, &none);
    ::SysFreeString(address);
    browser->Release();
    return hr;
}

void COrvWebBrowserCtrl::AdviseEvents() {
    IWebBrowser2* browser = GetWebBrowser2();
    if (!browser) return;
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
        container) {
        // The connection point stays in m_pCP after the container is released, because the advise
        // below needs it.
        if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_pCP))) m_pCP = nullptr;
        container->Release();
    }
    if (m_pCP && m_pSite) {
        IUnknown* sink = nullptr;
        if (SUCCEEDED(m_pSite->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink))) && sink) {
            // The cookie identifies this connection to the connection point; 0 marks that none was
            // made.
            if (FAILED(m_pCP->Advise(sink, &m_dwCookie))) m_dwCookie = 0;
            // A successful Advise holds its own reference to the sink, so the one from
            // QueryInterface is given back either way.
            sink->Release();
        }
    }
    browser->Release();
}

HRESULT COrvWebBrowserCtrl::OnBrowserEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result) {
    if (m_bInvoke) {
        // The arguments belong to the browser and live only during this call: the handler gets
        // them now (the dialog's routing could queue them as a task) and its answer is the result.
        return static_cast<HRESULT>(
            SendMessage(static_cast<UINT>(dispid), reinterpret_cast<WPARAM>(params), reinterpret_cast<LPARAM>(result)));
    }
    // These events are accepted with their arguments untouched, so the by-reference ones, such as
    // the cancel flag of DISPID_BEFORENAVIGATE2, keep the browser's values.
    switch (dispid) {
        case DISPID_STATUSTEXTCHANGE:
        case DISPID_DOWNLOADCOMPLETE:
        case DISPID_COMMANDSTATECHANGE:
        case DISPID_DOWNLOADBEGIN:
        case DISPID_PROGRESSCHANGE:
        case DISPID_PROPERTYCHANGE:
        case DISPID_TITLECHANGE:
        case DISPID_BEFORENAVIGATE2:
        case DISPID_NEWWINDOW2:
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_ONQUIT:
        case DISPID_DOCUMENTCOMPLETE:
        case DISPID_NEWWINDOW3:
            return S_OK;
        case DISPID_FILEDOWNLOAD:
            // Cancel is the first argument, a VARIANT_BOOL by reference: nothing is read or
            // written unless the browser really passed one.
            if (params && params->cArgs >= 1 && params->rgvarg && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL) &&
                params->rgvarg[0].pboolVal)
                *params->rgvarg[0].pboolVal = VARIANT_FALSE;
            return S_OK;
        default:
            return E_NOTIMPL;
    }
}

// Takes a plain function pointer, so only lambdas without captures fit. Without a browser the
// result is -1, which is negative and therefore counts as FAILED.
HRESULT COrvWebBrowserCtrl::CallBrowser(HRESULT (*call)(IWebBrowser2*)) {
    IWebBrowser2* browser = GetWebBrowser2();
    if (!browser) return -1;
    HRESULT hr = call(browser);
    browser->Release();
    return hr;
}

HRESULT COrvWebBrowserCtrl::Stop() {
    return CallBrowser([](IWebBrowser2* b) { return b->Stop(); });
}

HRESULT COrvWebBrowserCtrl::Refresh() {
    return CallBrowser([](IWebBrowser2* b) { return b->Refresh(); });
}

HRESULT COrvWebBrowserCtrl::GoForward() {
    return CallBrowser([](IWebBrowser2* b) { return b->GoForward(); });
}

HRESULT COrvWebBrowserCtrl::GoBack() {
    return CallBrowser([](IWebBrowser2* b) { return b->GoBack(); });
}

HRESULT COrvWebBrowserCtrl::IsBusy(BOOL& busy) {
    // Set before anything can fail, so the caller reads a defined value on every path.
    busy = FALSE;
    IWebBrowser2* browser = GetWebBrowser2();
    if (!browser) return -1;
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = browser->get_Busy(&value);
    // VARIANT_TRUE is -1, so the comparison turns it into an ordinary BOOL of 1.
    busy = (value == VARIANT_TRUE);
    browser->Release();
    return hr;
}

CString COrvWebBrowserCtrl::GetLocationURL() {
    IWebBrowser2* browser = GetWebBrowser2();
    if (!browser) return CString();
    BSTR url = nullptr;
    CString out;
    // The text is copied into the CString before the BSTR, which the caller of get_LocationURL
    // owns, is freed.
    if (SUCCEEDED(browser->get_LocationURL(&url)) && url) out = url;
    if (url) ::SysFreeString(url);
    browser->Release();
    return out;
}
