// CRegKey: one open registry key, closed with the object; results are Win32 error codes.
#pragma once
#include "platform/Afx.h"

class CRegKey {
public:
    CRegKey() : m_hKey(nullptr) {}
    explicit CRegKey(HKEY key) : m_hKey(key) {}  // takes ownership
    ~CRegKey() { Close(); }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    // Opens keyName below parent, creating it when missing.
    LONG Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass = nullptr, DWORD options = REG_OPTION_NON_VOLATILE,
                REGSAM access = KEY_READ | KEY_WRITE, LPSECURITY_ATTRIBUTES security = nullptr,
                LPDWORD disposition = nullptr);
    LONG Open(HKEY parent, LPCWSTR keyName, REGSAM access = KEY_READ | KEY_WRITE);
    LONG Close();
    void Attach(HKEY key);
    HKEY Detach();
    operator HKEY() const { return m_hKey; }

    // chars: in, the buffer size in characters; out, the length with the terminator (also the
    // size needed when ERROR_MORE_DATA comes back). The text is always terminated.
    LONG QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars);
    LONG QueryStringValue(LPCWSTR valueName, CString& value);
    LONG QueryDWORDValue(LPCWSTR valueName, DWORD& value);
    LONG SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type = REG_SZ);
    LONG SetDWORDValue(LPCWSTR valueName, DWORD value);
    LONG DeleteValue(LPCWSTR valueName);
    // Removes a sub-key with everything below it.
    LONG RecurseDeleteKey(LPCWSTR keyName);

    HKEY m_hKey;
};
