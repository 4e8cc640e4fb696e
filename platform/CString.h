// UTF-16 string with value semantics; the string type used throughout the framework.
#pragma once
#include <windows.h>
#include <string>
#include <functional>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString(LPCWSTR s) : m_s(s ? s : L"") {}
    CString(LPCWSTR s, int count);
    CString(WCHAR ch, int repeat = 1);
    // ANSI (active code page) text.
    CString(LPCSTR s);
    explicit CString(const std::wstring& s) : m_s(s) {}

    static CString FromAnsi(const char* s, int len = -1);
    static CString FromUtf8(const char* s, int len = -1);
    std::string ToAnsi() const;
    std::string ToUtf8() const;

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    WCHAR GetAt(int i) const;
    void SetAt(int i, WCHAR ch);
    WCHAR operator[](int i) const { return GetAt(i); }
    operator LPCWSTR() const { return m_s.c_str(); }
    LPCWSTR GetString() const { return m_s.c_str(); }
    const std::wstring& Str() const { return m_s; }

    // Writable buffer of at least minLength characters; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPWSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    int FindOneOf(LPCWSTR chars) const;
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& Trim(WCHAR ch);
    CString& Trim(LPCWSTR chars);
    CString& TrimLeft();
    CString& TrimLeft(WCHAR ch);
    CString& TrimLeft(LPCWSTR chars);
    CString& TrimRight();
    CString& TrimRight(WCHAR ch);
    CString& TrimRight(LPCWSTR chars);
    int Replace(WCHAR from, WCHAR to);
    int Replace(LPCWSTR from, LPCWSTR to);
    int Remove(WCHAR ch);
    int Insert(int index, LPCWSTR s);
    int Delete(int index, int count = 1);
    CString Tokenize(LPCWSTR delims, int& start) const;
    CString SpanExcluding(LPCWSTR chars) const;

    // printf-style formatting with the Windows meaning of %s (a wide string) on every target.
    // Pass LPCWSTR (or GetString()) for %s, never a CString object.
    void Format(LPCWSTR fmt, ...);
    void FormatV(LPCWSTR fmt, va_list args);
    void AppendFormat(LPCWSTR fmt, ...);
    void Append(LPCWSTR s) {
        if (s) m_s += s;
    }
    void AppendChar(WCHAR ch) { m_s += ch; }

    int Compare(LPCWSTR s) const;
    int CompareNoCase(LPCWSTR s) const;

    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(LPCWSTR s) {
        if (s) m_s += s;
        return *this;
    }
    CString& operator+=(WCHAR ch) {
        m_s += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, LPCWSTR b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(LPCWSTR a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, WCHAR b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(WCHAR a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.m_s == (b ? b : L""); }
    friend bool operator==(LPCWSTR a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
    friend bool operator!=(LPCWSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

private:
    std::wstring m_s;
};

namespace std {
template <>
struct hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.Str()); }
};
}  // namespace std
