// Saves a registry key with everything below it when made and puts it back exactly as it was when
// destroyed (removing it when it did not exist), however the test that made it ends: for tests
// whose registry work happens in another process, where a private hive cannot reach.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class RegistryKeyGuard {
public:
    RegistryKeyGuard(HKEY root, const std::wstring& path);
    ~RegistryKeyGuard();
    RegistryKeyGuard(const RegistryKeyGuard&) = delete;
    RegistryKeyGuard& operator=(const RegistryKeyGuard&) = delete;

    // Whether the key existed when the guard was made.
    bool Existed() const { return existed; }
    // Whether everything below the key could be read (a key that could not is left alone).
    bool Saved() const { return saved; }

private:
    struct Value {
        std::wstring name;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    struct Node {
        std::wstring name;
        std::vector<Value> values;
        std::vector<Node> children;
    };

    static bool Save(HKEY key, Node& node);
    static bool Restore(HKEY parent, const Node& node);

    HKEY root;
    std::wstring path;
    bool existed = false;
    bool saved = false;
    Node snapshot;
};
