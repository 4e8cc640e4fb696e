// The script's external object: remembers the name asked for and answers every call.
#include "activex/CActiveXCommandHandler.h"

// Lets any lookup and call by a script succeed without effect: GetIDsOfNames resolves each name,
// and Invoke then reports success and leaves its result, exception and argument-error outputs
// untouched. The Release that brings the count to zero deletes the object together with its stored
// name.
CActiveXCommandHandler::~CActiveXCommandHandler() {
    if (m_bstrName) SysFreeString(m_bstrName);
}

STDMETHODIMP CActiveXCommandHandler::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The object's identity is asked for as IUnknown.
    if (riid != IID_IDispatch && riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_dwRef)); }

STDMETHODIMP_(ULONG) CActiveXCommandHandler::Release() {
    LONG left = InterlockedDecrement(&m_dwRef);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfoCount(UINT* pctinfo) {
    if (pctinfo) *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    if (!rgszNames || !rgDispId || cNames == 0) return E_INVALIDARG;
    // The old copy is freed first, so at most one string is owned. Only the first entry is kept,
    // since the later ones are argument names; a null first entry leaves no name stored.
    if (m_bstrName) SysFreeString(m_bstrName);
    m_bstrName = rgszNames[0] ? SysAllocString(rgszNames[0]) : nullptr;
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return S_OK;
}
