/*
 * Copies a registry subtree into memory depth first, then deletes and rewrites it when the guard
 * is destroyed. Two flags set by the constructor steer the destructor: saved permits touching the
 * registry, existed decides whether anything is written back. One unreadable value or subkey fails
 * the whole copy, so a partial snapshot is never restored.
 */
#include "tests/demo/RegistryKeyGuard.h"

RegistryKeyGuard::RegistryKeyGuard(HKEY root, const std::wstring& path) : root(root), path(path) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (rc == ERROR_FILE_NOT_FOUND) {
        // An absent key counts as saved while existed stays false, so the destructor just deletes
        // whatever appeared since.
        saved = true;
        return;
    }
    if (rc != ERROR_SUCCESS) return;
    existed = true;
    // The top node holds the full path from root; nodes below hold a bare name, relative to their
    // parent's handle.
    snapshot.name = path;
    saved = Save(key, snapshot);
    RegCloseKey(key);
}

RegistryKeyGuard::~RegistryKeyGuard() {
    if (!saved) return;
    // Restore only adds and overwrites, so values and subkeys created since must go first.
    RegDeleteTreeW(root, path.c_str());
    if (existed) Restore(root, snapshot);
}

bool RegistryKeyGuard::Save(HKEY key, Node& node) {
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD i = 0; i < values; ++i) {
        std::vector<wchar_t> name(maxValueName + 2, L'\0');
        // Goes in as capacity, comes back as length without the terminator, hence set anew each
        // pass: with a longest name of 5 the buffer is 7, and a 3-character name returns 3.
        DWORD nameLength = static_cast<DWORD>(name.size());
        Value v;
        v.data.resize(maxData + 2);
        DWORD dataSize = static_cast<DWORD>(v.data.size());
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &v.type, v.data.data(), &dataSize) !=
            ERROR_SUCCESS)
            return false;
        v.name.assign(name.data(), nameLength);
        v.data.resize(dataSize);
        node.values.push_back(v);
    }
    for (DWORD i = 0; i < subKeys; ++i) {
        std::vector<wchar_t> name(maxSubKey + 2, L'\0');
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        Node child;
        child.name.assign(name.data(), nameLength);
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, child.name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) return false;
        bool ok = Save(sub, child);
        RegCloseKey(sub);
        if (!ok) return false;
        node.children.push_back(child);
    }
    return true;
}

bool RegistryKeyGuard::Restore(HKEY parent, const Node& node) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, node.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const Value& v : node.values) {
        // The call stands before ok so that one failed value does not skip the rest.
        ok = RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.empty() ? nullptr : v.data.data(),
                            static_cast<DWORD>(v.data.size())) == ERROR_SUCCESS &&
             ok;
    }
    for (const Node& child : node.children) ok = Restore(key, child) && ok;
    RegCloseKey(key);
    return ok;
}
