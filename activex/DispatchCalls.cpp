// The players are reached through IDispatch with the members' names: no hand-copied vtable
// layout of an outside type library can go wrong.
#include "activex/DispatchCalls.h"

namespace {
// Reaches a member in two steps: IdOf turns its name into a DISPID, then Invoke uses that id. The
// lookup is repeated on each call, with nothing cached. A null target or member gives E_POINTER,
// and a failed lookup returns its HRESULT without invoking.
HRESULT IdOf(IDispatch* target, LPCWSTR member, DISPID& id) {
    LPOLESTR name = const_cast<LPOLESTR>(member);
    return target->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
}
}  // namespace

HRESULT DispatchCalls::PutString(IDispatch* target, LPCWSTR member, LPCWSTR value) {
    if (!target || !member) return E_POINTER;
    DISPID id = 0;
    HRESULT hr = IdOf(target, member, id);
    if (FAILED(hr)) return hr;
    VARIANT arg;
    ::VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = ::SysAllocString(value ? value : L"");
    // Automation requires the new value of a property put to be a named argument with this id,
    // hence one argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    ::VariantClear(&arg);
    return hr;
}

HRESULT DispatchCalls::Call(IDispatch* target, LPCWSTR member) {
    if (!target || !member) return E_POINTER;
    DISPID id = 0;
    HRESULT hr = IdOf(target, member, id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}
