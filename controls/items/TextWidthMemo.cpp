// Text width memo of the list and the tree.
#include "controls/items/TextWidthMemo.h"

// Hashes a pair of texts into a 64-bit key and keeps two widths under it in one slot of a
// 1024-slot table, made by the first Keep and dropped by Forget.
uint64_t TextWidthMemo::Fingerprint(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](LPCWSTR p, int n) {
        for (int i = 0; i < n; ++i) h = (h ^ static_cast<uint16_t>(p[i])) * 1099511628211ull;
        // The length closes each text, so "ab" with "c" and "a" with "bc" mix differently.
        h = (h ^ static_cast<uint64_t>(n)) * 1099511628211ull;
    };
    mix(first, firstLength);
    mix(second, secondLength);
    return h;
}

BOOL TextWidthMemo::Find(uint64_t key, int& first, int& second) const {
    if (m_entries.empty()) return FALSE;
    const Entry& e = m_entries[static_cast<size_t>(key % kSlots)];
    // A first width of -1 marks an unfilled slot, so key 0 matches none by accident.
    if (e.first < 0 || e.key != key) return FALSE;
    first = e.first;
    second = e.second;
    return TRUE;
}

void TextWidthMemo::Keep(uint64_t key, int first, int second) {
    if (m_entries.empty()) m_entries.resize(kSlots);
    Entry& e = m_entries[static_cast<size_t>(key % kSlots)];
    e.key = key;
    e.first = first;
    e.second = second;
}

void TextWidthMemo::Forget() { m_entries.clear(); }
