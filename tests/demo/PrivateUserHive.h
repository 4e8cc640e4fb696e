// While it lives, HKEY_CURRENT_USER of this process is a key of its own: created empty below the
// user's real HKEY_CURRENT_USER and removed with everything in it at the end, so registry work of
// in-process tests never reaches the user's keys, whatever a test deletes or writes.
#pragma once
#include <windows.h>
#include <string>

class PrivateUserHive {
public:
    PrivateUserHive();
    ~PrivateUserHive();
    PrivateUserHive(const PrivateUserHive&) = delete;
    PrivateUserHive& operator=(const PrivateUserHive&) = delete;

    // Whether HKEY_CURRENT_USER now leads to the private key.
    bool IsActive() const { return active; }
    // The private key's path below the real HKEY_CURRENT_USER.
    const std::wstring& Path() const { return path; }

private:
    std::wstring path;
    HKEY key = nullptr;
    bool active = false;
};
