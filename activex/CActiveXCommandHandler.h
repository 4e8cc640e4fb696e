// The external object offered to a page's script: every name is DISPID 1 and every call does
// nothing.
#pragma once
#include "platform/Afx.h"
#include <ole2.h>

// Pairs a reference-counted object, which deletes itself on its last Release, with a record of the
// name last looked up; copying is off because two copies would free the same string.
class CActiveXCommandHandler : public IDispatch {
public:
    CActiveXCommandHandler() = default;
    virtual ~CActiveXCommandHandler();
    CActiveXCommandHandler(const CActiveXCommandHandler&) = delete;
    CActiveXCommandHandler& operator=(const CActiveXCommandHandler&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // The string still belongs to the object: the next successful lookup or the destructor frees
    // it.
    BSTR GetLastName() const { return m_bstrName; }

private:
    // Starts at zero, so the creator must AddRef before handing the object out.
    LONG m_dwRef = 0;
    BSTR m_bstrName = nullptr;
};
