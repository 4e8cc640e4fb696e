// The container's enumeration of its one hosted object.
#pragma once
#include "platform/Afx.h"
#include <ole2.h>

class CActiveXEnum : public IEnumUnknown {
public:
    // Holds one reference of its own to object.
    explicit CActiveXEnum(IUnknown* object);
    virtual ~CActiveXEnum();
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(Next)(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** ppenum) override;

private:
    LONG m_iPos = 0;
    int m_dwRef = 1;
    IUnknown* m_pUnk;
};
