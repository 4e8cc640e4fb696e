// Growable array of strings.
#pragma once
#include <vector>
#include "platform/CString.h"

// GetAt and SetAt tolerate an index out of range, whereas ElementAt and the non-const operator[]
// go through vector::at and throw std::out_of_range, also for a negative index.
class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Is -1 for an empty array, so a loop that runs up to and including it does nothing.
    int GetUpperBound() const { return GetSize() - 1; }
    // Out-of-range reads give an empty string.
    CString GetAt(int i) const { return (i >= 0 && i < GetSize()) ? m_items[static_cast<size_t>(i)] : CString(); }
    void SetAt(int i, const CString& s) {
        if (i >= 0 && i < GetSize()) m_items[static_cast<size_t>(i)] = s;
    }
    CString& ElementAt(int i) { return m_items.at(static_cast<size_t>(i)); }
    CString& operator[](int i) { return m_items.at(static_cast<size_t>(i)); }
    CString operator[](int i) const { return GetAt(i); }
    int Add(const CString& s) {
        m_items.push_back(s);
        return GetSize() - 1;
    }
    void InsertAt(int i, const CString& s);
    void RemoveAt(int i, int count = 1);
    void RemoveAll() { m_items.clear(); }
    // Growing adds empty strings and shrinking drops the tail; a negative n clears the array.
    void SetSize(int n) { m_items.resize(n > 0 ? static_cast<size_t>(n) : 0); }

private:
    std::vector<CString> m_items;
};
