// A text that most records leave empty, such as a list row's id, second line or time: one pointer,
// null while the text is empty, where a CString takes four times the room in every record of a
// list of a hundred thousand rows. Reads like a CString; copies copy the text.
#pragma once
#include "platform/Afx.h"
#include <memory>
#include <utility>

class SparseText {
public:
    SparseText() = default;
    SparseText(const SparseText& other) { Assign(other.Get()); }
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other) {
        if (this != &other) Assign(other.Get());
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(const CString& text) {
        Assign(text);
        return *this;
    }
    SparseText& operator=(CString&& text) {
        if (text.IsEmpty())
            m_text.reset();
        else
            m_text.reset(new CString(std::move(text)));
        return *this;
    }
    SparseText& operator=(LPCWSTR text) {
        Assign(CString(text));
        return *this;
    }

    LPCWSTR GetString() const { return m_text ? m_text->GetString() : L""; }
    int GetLength() const { return m_text ? m_text->GetLength() : 0; }
    bool IsEmpty() const { return !m_text; }
    // The text itself, or an empty one.
    const CString& Get() const { return m_text ? *m_text : Empty(); }
    operator const CString&() const { return Get(); }

    friend bool operator==(const SparseText& a, const CString& b) { return a.Get() == b; }
    friend bool operator==(const CString& a, const SparseText& b) { return a == b.Get(); }
    friend bool operator!=(const SparseText& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const SparseText& b) { return !(a == b); }
    friend bool operator==(const SparseText& a, LPCWSTR b) { return a.Get() == b; }
    friend bool operator!=(const SparseText& a, LPCWSTR b) { return !(a.Get() == b); }

private:
    static const CString& Empty() {
        static const CString none;
        return none;
    }
    void Assign(const CString& text) {
        if (text.IsEmpty())
            m_text.reset();
        else
            m_text.reset(new CString(text));
    }

    std::unique_ptr<CString> m_text;
};
