#include "platform/CString.h"
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

CString::CString(LPCWSTR s, int count) {
    if (s && count > 0) m_s.assign(s, static_cast<size_t>(count));
}

CString::CString(WCHAR ch, int repeat) {
    if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(LPCSTR s) { *this = FromAnsi(s); }

static CString FromCodePage(UINT cp, const char* s, int len) {
    if (!s) return CString();
    if (len < 0) len = static_cast<int>(strlen(s));
    if (len == 0) return CString();
    int n = MultiByteToWideChar(cp, 0, s, len, nullptr, 0);
    if (n <= 0) return CString();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s, len, &w[0], n);
    return CString(w);
}

static std::string ToCodePage(UINT cp, const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

CString CString::FromAnsi(const char* s, int len) { return FromCodePage(CP_ACP, s, len); }
CString CString::FromUtf8(const char* s, int len) { return FromCodePage(CP_UTF8, s, len); }
std::string CString::ToAnsi() const { return ToCodePage(CP_ACP, m_s); }
std::string CString::ToUtf8() const { return ToCodePage(CP_UTF8, m_s); }

WCHAR CString::GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_s[static_cast<size_t>(i)] : L'\0'; }

void CString::SetAt(int i, WCHAR ch) {
    if (i >= 0 && i < GetLength()) m_s[static_cast<size_t>(i)] = ch;
}

LPWSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
    return &m_s[0];
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        size_t n = wcsnlen(m_s.c_str(), m_s.size());
        m_s.resize(n);
    } else if (newLength <= GetLength()) {
        m_s.resize(static_cast<size_t>(newLength));
    }
}

int CString::Find(WCHAR ch, int start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCWSTR sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    if (start > GetLength()) return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(WCHAR ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCWSTR chars) const {
    if (!chars) return -1;
    size_t p = m_s.find_first_of(chars);
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

CString CString::Left(int count) const {
    if (count <= 0) return CString();
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    if (first >= GetLength() || count <= 0) return CString();
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0) return CString();
    if (count >= GetLength()) return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString& CString::MakeLower() {
    if (!m_s.empty()) CharLowerBuffW(&m_s[0], static_cast<DWORD>(m_s.size()));
    return *this;
}

CString& CString::MakeUpper() {
    if (!m_s.empty()) CharUpperBuffW(&m_s[0], static_cast<DWORD>(m_s.size()));
    return *this;
}

static bool IsSpaceW(WCHAR c) { return iswspace(c) != 0; }

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && IsSpaceW(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && IsSpaceW(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimLeft(LPCWSTR chars) {
    if (!chars) return *this;
    size_t p = m_s.find_first_not_of(chars);
    m_s.erase(0, p == std::wstring::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
    if (!chars) return *this;
    size_t p = m_s.find_last_not_of(chars);
    m_s.resize(p == std::wstring::npos ? 0 : p + 1);
    return *this;
}

CString& CString::TrimLeft(WCHAR ch) {
    WCHAR s[2] = {ch, 0};
    return TrimLeft(s);
}
CString& CString::TrimRight(WCHAR ch) {
    WCHAR s[2] = {ch, 0};
    return TrimRight(s);
}
CString& CString::Trim() {
    TrimRight();
    return TrimLeft();
}
CString& CString::Trim(WCHAR ch) {
    TrimRight(ch);
    return TrimLeft(ch);
}
CString& CString::Trim(LPCWSTR chars) {
    TrimRight(chars);
    return TrimLeft(chars);
}

int CString::Replace(WCHAR from, WCHAR to) {
    int n = 0;
    for (auto& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
    if (!from || !*from) return 0;
    std::wstring f(from), t(to ? to : L"");
    int n = 0;
    size_t p = 0;
    while ((p = m_s.find(f, p)) != std::wstring::npos) {
        m_s.replace(p, f.size(), t);
        p += t.size();
        ++n;
    }
    return n;
}

int CString::Remove(WCHAR ch) {
    size_t before = m_s.size();
    std::wstring r;
    r.reserve(before);
    for (WCHAR c : m_s)
        if (c != ch) r += c;
    m_s.swap(r);
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, LPCWSTR s) {
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    if (s) m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString CString::Tokenize(LPCWSTR delims, int& start) const {
    if (start < 0 || !delims) {
        start = -1;
        return CString();
    }
    size_t b = m_s.find_first_not_of(delims, static_cast<size_t>(start));
    if (b == std::wstring::npos) {
        start = -1;
        return CString();
    }
    size_t e = m_s.find_first_of(delims, b);
    if (e == std::wstring::npos) e = m_s.size();
    start = static_cast<int>(e < m_s.size() ? e + 1 : e);
    return CString(m_s.substr(b, e - b));
}

CString CString::SpanExcluding(LPCWSTR chars) const {
    int p = FindOneOf(chars);
    return p < 0 ? *this : Left(p);
}

// msvcrt's _vscwprintf and _vsnwprintf give %s its Windows meaning (a wide string in wide calls).
void CString::FormatV(LPCWSTR fmt, va_list args) {
    if (!fmt) {
        m_s.clear();
        return;
    }
    va_list copy;
    va_copy(copy, args);
    int n = _vscwprintf(fmt, copy);
    va_end(copy);
    if (n <= 0) {
        m_s.clear();
        return;
    }
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
    _vsnwprintf(buf.data(), buf.size(), fmt, args);
    buf.back() = L'\0';
    m_s.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(LPCWSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR fmt, ...) {
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

int CString::Compare(LPCWSTR s) const { return wcscmp(m_s.c_str(), s ? s : L""); }
int CString::CompareNoCase(LPCWSTR s) const { return _wcsicmp(m_s.c_str(), s ? s : L""); }
