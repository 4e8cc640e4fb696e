// Widths of the texts a list or tree row shows, kept by the texts' fingerprint: a repaint of rows
// already measured measures nothing again. A width depends only on the text and the font, so a
// kept width stays right whichever row shows the text; Forget drops them all when the fonts change.
#pragma once
#include "platform/Afx.h"
#include <cstdint>
#include <vector>

class TextWidthMemo {
public:
    // A 64-bit FNV-1a fingerprint of two texts (their characters and lengths).
    static uint64_t Fingerprint(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength);
    static uint64_t Fingerprint(const CString& first, const CString& second) {
        return Fingerprint(first.GetString(), first.GetLength(), second.GetString(), second.GetLength());
    }

    // The two widths kept for the fingerprint; FALSE when none are.
    BOOL Find(uint64_t key, int& first, int& second) const;
    void Keep(uint64_t key, int first, int second);
    void Forget();

private:
    struct Entry {
        uint64_t key = 0;
        int first = -1;
        int second = -1;
    };
    // Direct-mapped: a text a slot's newcomer pushes out is measured again when next shown.
    static const size_t kSlots = 1024;
    std::vector<Entry> m_entries;
};
