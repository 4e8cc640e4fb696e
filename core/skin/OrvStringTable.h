// OrvStringTable: a skin table of (name, text) pairs kept in one character pool, so filling it from
// a resource index costs no allocation per entry and clearing it keeps its memory for the next load.
#pragma once
#include "platform/Afx.h"
#include <cstdint>
#include <vector>

class OrvStringTable {
public:
    // Adds or replaces an entry; FALSE when the table would outgrow its 32-bit offsets.
    BOOL SetAt(LPCWSTR key, LPCWSTR value);
    BOOL SetAt(LPCWSTR key, int keyLength, LPCWSTR value, int valueLength);
    BOOL Lookup(LPCWSTR key, CString& value) const;
    // The stored text, terminated, or null; valid until the table next changes.
    LPCWSTR PLookup(LPCWSTR key) const;
    LPCWSTR PLookup(LPCWSTR key, int keyLength, int* valueLength) const;
    BOOL RemoveKey(LPCWSTR key);
    void RemoveAll();
    int GetCount() const { return count; }
    BOOL IsEmpty() const { return count == 0; }

private:
    struct Entry {
        uint32_t key;  // pool offsets; texts are stored terminated
        uint32_t keyLength;
        uint32_t value;
        uint32_t valueLength;
        uint32_t hash;
        bool removed;
    };
    static uint32_t Hash(LPCWSTR text, int length);
    int FindEntry(LPCWSTR key, int keyLength, uint32_t hash) const;
    bool Append(LPCWSTR text, int length, uint32_t& offset);
    void Rehash(size_t slotCount);
    void Compact();

    std::vector<WCHAR> pool;
    std::vector<Entry> entries;
    std::vector<int32_t> slots;  // entry index + 1; 0 = free
    int count = 0;
    size_t wasted = 0;  // pool characters no entry refers to any more
};
