// The web site's event interface: every browser event goes to the owning control.
#include "activex/CWebBrowserCtrl.h"
#include "activex/COrvWebBrowserCtrl.h"

// Lets the browser use the site as its event sink. The base answers QueryInterface first, and only
// what it refuses is matched against the event interface and IDispatch, with a reference added for
// the caller. Type information and name lookup are declined; Invoke takes each event by its DISPID
// and passes it to the owner's OnBrowserEvent.
STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID riid, void** ppv) {
    HRESULT hr = CActiveXCtrl::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr) || !ppv) return hr;
    if (riid == DIID_DWebBrowserEvents2 || riid == IID_IDispatch) {
        *ppv = static_cast<DWebBrowserEvents2*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfoCount(UINT* pctinfo) {
    if (pctinfo) *pctinfo = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    // A null owner, or one of another class, gives null here and the event is refused.
    COrvWebBrowserCtrl* owner = dynamic_cast<COrvWebBrowserCtrl*>(m_pOwner);
    if (!owner) return E_UNEXPECTED;
    return owner->OnBrowserEvent(dispIdMember, pDispParams, pVarResult);
}
