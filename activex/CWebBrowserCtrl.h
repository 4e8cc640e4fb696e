// The web browser's site: the ActiveX site plus the browser's event interface.
#pragma once
#include "activex/CActiveXCtrl.h"
#include <exdisp.h>

// Joins the site and the browser's event sink in one COM object with one lifetime. QueryInterface
// hands out either side, and Invoke forwards events to the owning control.
class CWebBrowserCtrl : public CActiveXCtrl, public DWebBrowserEvents2 {
public:
    CWebBrowserCtrl() = default;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    // Both bases declare AddRef and Release; these overrides send both to the site's count, so a
    // sink reference also keeps the site alive.
    STDMETHOD_(ULONG, AddRef)() override { return CActiveXCtrl::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return CActiveXCtrl::Release(); }

    // DWebBrowserEvents2
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
};
