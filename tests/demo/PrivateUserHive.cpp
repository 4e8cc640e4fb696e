#include "tests/demo/PrivateUserHive.h"

namespace {
const wchar_t* const kHiveParent = L"Software\\OrvTestHives";
}

PrivateUserHive::PrivateUserHive() {
    static int counter = 0;
    path =
        std::wstring(kHiveParent) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    // A fresh, empty key: anything left by an earlier run of the same name goes first.
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        key = nullptr;
        return;
    }
    active = RegOverridePredefKey(HKEY_CURRENT_USER, key) == ERROR_SUCCESS;
}

PrivateUserHive::~PrivateUserHive() {
    if (active) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (key) RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    // Only when no other hive is left in it.
    RegDeleteKeyW(HKEY_CURRENT_USER, kHiveParent);
}
