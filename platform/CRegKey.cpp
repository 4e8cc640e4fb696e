// CRegKey over the advapi32 registry calls.
#include "platform/CRegKey.h"
#include <vector>

// Reads, writes and deletes registry values and sub-keys through one owned key handle. Create and
// Open put a new key in that handle, and the value methods return ERROR_INVALID_HANDLE while it is
// null. Queries ask for type and size first, then fetch the data, because the stored value can be
// of another type or size than the caller expects.
LONG CRegKey::Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
    if (!parent || !keyName) return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    DWORD disp = 0;
    LONG r = ::RegCreateKeyExW(parent, keyName, 0, keyClass, options, access, security, &key, &disp);
    // Written on failure too, where it is 0 unless the call set it.
    if (disposition) *disposition = disp;
    if (r == ERROR_SUCCESS) {
        Close();
        m_hKey = key;
    }
    return r;
}

LONG CRegKey::Open(HKEY parent, LPCWSTR keyName, REGSAM access) {
    if (!parent || !keyName) return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG r = ::RegOpenKeyExW(parent, keyName, 0, access, &key);
    if (r == ERROR_SUCCESS) {
        // The old key is closed only after the new one is open. A failed call therefore keeps the
        // old key, and parent may be this object's own key.
        Close();
        m_hKey = key;
    }
    return r;
}

LONG CRegKey::Close() {
    LONG r = ERROR_SUCCESS;
    if (m_hKey) r = ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return r;
}

void CRegKey::Attach(HKEY key) {
    Close();
    m_hKey = key;
}

HKEY CRegKey::Detach() {
    HKEY key = m_hKey;
    m_hKey = nullptr;
    return key;
}

LONG CRegKey::QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    if (!chars) return ERROR_INVALID_PARAMETER;
    DWORD type = 0, bytes = 0;
    LONG r = ::RegQueryValueExW(m_hKey, valueName, nullptr, &type, nullptr, &bytes);
    if (r != ERROR_SUCCESS) return r;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Stored data may lack its terminator or have an odd length: read into our own buffer.
    std::vector<WCHAR> buf(bytes / sizeof(WCHAR) + 2, L'\0');
    // One character is held back so the buffer ends in NUL whatever is stored: 7 bytes give 5
    // characters, of which 8 bytes are offered to the call.
    DWORD got = static_cast<DWORD>((buf.size() - 1) * sizeof(WCHAR));
    r = ::RegQueryValueExW(m_hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
    if (r != ERROR_SUCCESS) return r;
    size_t len = 0;
    // Whole characters only: an odd trailing byte is dropped, so 7 bytes give a limit of 3.
    size_t limit = got / sizeof(WCHAR);
    while (len < limit && buf[len]) ++len;
    const ULONG need = static_cast<ULONG>(len + 1);
    // Stored text abc needs 4. A null value returns success with 4 in chars; a buffer of 3 gets
    // ERROR_MORE_DATA and no partial text.
    if (!value || *chars < need) {
        *chars = need;
        return value ? ERROR_MORE_DATA : ERROR_SUCCESS;
    }
    for (size_t i = 0; i < len; ++i) value[i] = buf[i];
    value[len] = L'\0';
    *chars = need;
    return ERROR_SUCCESS;
}

LONG CRegKey::QueryStringValue(LPCWSTR valueName, CString& value) {
    ULONG chars = 0;
    LONG r = QueryStringValue(valueName, nullptr, &chars);
    if (r != ERROR_SUCCESS) return r;
    // If the value outgrows this buffer between the two calls, the second returns an error and the
    // caller's string stays unchanged.
    std::vector<WCHAR> buf(chars + 1, L'\0');
    chars = static_cast<ULONG>(buf.size());
    r = QueryStringValue(valueName, buf.data(), &chars);
    if (r == ERROR_SUCCESS) value = buf.data();
    return r;
}

LONG CRegKey::QueryDWORDValue(LPCWSTR valueName, DWORD& value) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    DWORD type = 0, data = 0, bytes = 0;
    LONG r = ::RegQueryValueExW(m_hKey, valueName, nullptr, &type, nullptr, &bytes);
    if (r != ERROR_SUCCESS) return r;
    if (type != REG_DWORD || bytes != sizeof(DWORD)) return ERROR_INVALID_DATA;
    r = ::RegQueryValueExW(m_hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes);
    if (r != ERROR_SUCCESS) return r;
    // Checked again because another process may have replaced the value since the first query. The
    // 4 in bytes already kept the call from writing past data.
    if (type != REG_DWORD || bytes != sizeof(DWORD)) return ERROR_INVALID_DATA;
    value = data;
    return ERROR_SUCCESS;
}

LONG CRegKey::SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
    if (!value) value = L"";
    // The registry wants bytes including the terminator: abc gives (3 + 1) * 2 = 8.
    DWORD bytes = static_cast<DWORD>((::lstrlenW(value) + 1) * sizeof(WCHAR));
    return ::RegSetValueExW(m_hKey, valueName, 0, type, reinterpret_cast<const BYTE*>(value), bytes);
}

LONG CRegKey::SetDWORDValue(LPCWSTR valueName, DWORD value) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    return ::RegSetValueExW(m_hKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG CRegKey::DeleteValue(LPCWSTR valueName) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    return ::RegDeleteValueW(m_hKey, valueName);
}

LONG CRegKey::RecurseDeleteKey(LPCWSTR keyName) {
    if (!m_hKey) return ERROR_INVALID_HANDLE;
    if (!keyName || !*keyName) return ERROR_INVALID_PARAMETER;  // never the key itself
    return ::RegDeleteTreeW(m_hKey, keyName);
}
