// A text of a list row or a tree item. A list or tree of a hundred thousand rows made one heap
// block per title, as a title such as "Row 000123" is longer than a CString keeps in itself: texts
// of up to eleven characters live here inline, in the space a CString takes, longer ones in a
// CString of their own.
#pragma once
#include "platform/Afx.h"
#include <cwchar>
#include <memory>

class ItemText {
public:
    ItemText() { m_inline[0] = 0; }
    ItemText(LPCWSTR text) { Assign(text); }
    ItemText(const CString& text) { Assign(text.GetString()); }
    ItemText(const ItemText& other) { Assign(other.GetString()); }
    ItemText(ItemText&& other) noexcept { TakeOver(other); }
    ItemText& operator=(const ItemText& other) {
        if (this != &other) Assign(other.GetString());
        return *this;
    }
    ItemText& operator=(ItemText&& other) noexcept {
        if (this != &other) TakeOver(other);
        return *this;
    }
    ItemText& operator=(LPCWSTR text) {
        Assign(text);
        return *this;
    }
    ItemText& operator=(const CString& text) {
        Assign(text.GetString());
        return *this;
    }
    ItemText& operator=(CString&& text) {
        if (text.GetLength() <= kInline) {
            Assign(text.GetString());
        } else {
            m_heap.reset(new CString(std::move(text)));
            m_inline[0] = 0;
        }
        return *this;
    }

    LPCWSTR GetString() const { return m_heap ? m_heap->GetString() : m_inline; }
    int GetLength() const { return m_heap ? m_heap->GetLength() : static_cast<int>(wcslen(m_inline)); }
    bool IsEmpty() const { return GetString()[0] == 0; }
    operator CString() const { return m_heap ? *m_heap : CString(m_inline); }

    friend bool operator==(const ItemText& a, const CString& b) { return wcscmp(a.GetString(), b.GetString()) == 0; }
    friend bool operator==(const CString& a, const ItemText& b) { return b == a; }
    friend bool operator!=(const ItemText& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const ItemText& b) { return !(b == a); }

private:
    static const int kInline = 11;

    void Assign(LPCWSTR text) {
        if (!text) text = L"";
        const size_t length = wcslen(text);
        if (length <= static_cast<size_t>(kInline)) {
            wmemcpy(m_inline, text, length + 1);
            m_heap.reset();
        } else {
            m_heap.reset(new CString(text));
            m_inline[0] = 0;
        }
    }
    void TakeOver(ItemText& other) {
        wmemcpy(m_inline, other.m_inline, kInline + 1);
        m_heap = std::move(other.m_heap);
        other.m_inline[0] = 0;
    }

    wchar_t m_inline[kInline + 1];
    std::unique_ptr<CString> m_heap;
};
