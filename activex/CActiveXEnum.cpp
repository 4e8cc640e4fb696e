// The one-object enumerator: the object at the first step, nothing after it.
#include "activex/CActiveXEnum.h"

// Hands out the one object it was given, holding a reference so that the object stays alive as
// long as the enumerator, whose own count starts at 1 for its creator.
CActiveXEnum::CActiveXEnum(IUnknown* object) : m_pUnk(object) {
    if (m_pUnk) m_pUnk->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
    if (m_pUnk) m_pUnk->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEnumUnknown) *ppv = static_cast<IEnumUnknown*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() { return ++m_dwRef; }

STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
    ULONG left = --m_dwRef;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP CActiveXEnum::Next(ULONG, IUnknown** rgelt, ULONG* pceltFetched) {
    if (pceltFetched) *pceltFetched = 0;
    // The position moves before the test: the first call goes from 0 to 1 and delivers, the second
    // reaches 2 and ends. Skip(1) has the same effect as one delivery, and Reset allows another.
    if (++m_iPos > 1 || !rgelt || !m_pUnk) return S_FALSE;
    *rgelt = m_pUnk;
    m_pUnk->AddRef();
    if (pceltFetched) *pceltFetched = 1;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG celt) {
    m_iPos += static_cast<LONG>(celt);
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset() {
    m_iPos = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) { return E_NOTIMPL; }
