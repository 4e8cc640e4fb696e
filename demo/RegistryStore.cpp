// Registry access of the demo's window-background store.
#include "demo/RegistryStore.h"

// Reads and writes single registry values, opening the key for one call and closing it before that
// call returns. Reads go below the root given here, while writes name their own root. The methods
// share m_key, so one object serves one call at a time.
RegistryStore::RegistryStore(HKEY root) : m_hRoot(root) {}

RegistryStore::~RegistryStore() { m_key.Close(); }

CString RegistryStore::GetString(LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR defaultValue) {
    // Set first, so that each early return below already carries the default.
    CString result(defaultValue ? defaultValue : L"");
    if (!keyPath || !valueName) return result;
    if (m_key.Open(m_hRoot, keyPath, Access) != ERROR_SUCCESS) return result;
    // A separate variable keeps a failed query from disturbing the default.
    CString value;
    if (m_key.QueryStringValue(valueName, value) == ERROR_SUCCESS) result = value;
    m_key.Close();
    return result;
}

DWORD RegistryStore::GetDWORD(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue) {
    DWORD result = defaultValue;
    if (!keyPath || !valueName) return result;
    if (m_key.Open(m_hRoot, keyPath, Access) != ERROR_SUCCESS) return result;
    DWORD value = 0;
    if (m_key.QueryDWORDValue(valueName, value) == ERROR_SUCCESS) result = value;
    m_key.Close();
    return result;
}

// On TRUE m_key is left open and the caller must close it.
BOOL RegistryStore::OpenForWrite(HKEY root, LPCWSTR keyPath) {
    if (!keyPath) return FALSE;
    if (m_key.Open(root, keyPath, Access) == ERROR_SUCCESS) return TRUE;
    // The key is created through a local handle and then reopened, so m_key is filled by Open on
    // both paths.
    CRegKey created;
    if (created.Create(root, keyPath, nullptr, REG_OPTION_NON_VOLATILE, Access) != ERROR_SUCCESS) return FALSE;
    created.Close();
    return m_key.Open(root, keyPath, Access) == ERROR_SUCCESS;
}

BOOL RegistryStore::SetString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, LPCWSTR text) {
    if (!valueName || !OpenForWrite(root, keyPath)) return FALSE;
    LONG rc = m_key.SetStringValue(valueName, text ? text : L"", REG_SZ);
    m_key.Close();
    return rc == ERROR_SUCCESS;
}

BOOL RegistryStore::SetDWORD(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD number) {
    if (!valueName || !OpenForWrite(root, keyPath)) return FALSE;
    LONG rc = m_key.SetDWORDValue(valueName, number);
    m_key.Close();
    return rc == ERROR_SUCCESS;
}
