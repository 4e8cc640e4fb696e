// RegistryStore: reads and writes single string and number values of one registry key.
#pragma once
#include "platform/Afx.h"
#include "platform/CRegKey.h"

class RegistryStore {
public:
    explicit RegistryStore(HKEY root);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The stored value, or the default when the key or the value is missing or of another type.
    CString GetString(LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR defaultValue);
    DWORD GetDWORD(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue);
    // Creates the key under root when it is missing; FALSE when it cannot be opened or written.
    BOOL SetString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR text);
    BOOL SetDWORD(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD number);

    static const REGSAM Access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

private:
    BOOL OpenForWrite(HKEY root, LPCWSTR keyPath);

    HKEY m_hRoot;
    CRegKey m_key;
};
