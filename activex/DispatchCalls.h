// Late-bound property and method calls on the outside players' dual interfaces, by member name.
#pragma once
#include "platform/Afx.h"
#include <ole2.h>

class DispatchCalls {
public:
    DispatchCalls() = delete;

    static HRESULT PutString(IDispatch* target, LPCWSTR member, LPCWSTR value);
    static HRESULT Call(IDispatch* target, LPCWSTR member);
};
