// UTF-16 string with value semantics; the string type used throughout the framework.
// Sixteen bytes: up to seven characters live in the object itself; a longer text lives in a heap
// buffer that copies share until one of them changes it, so a text handed from control to control
// (a font name, an attribute's value) is one buffer however many hold it.
#pragma once
#include <windows.h>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class CString {
public:
    CString() noexcept { SetInline(0); }
    CString(const CString& other) { CopyFrom(other); }
    CString(CString&& other) noexcept : m(other.m) { other.SetInline(0); }
    CString& operator=(const CString& other) {
        if (this != &other) {
            CString copy(other);
            Swap(copy);
        }
        return *this;
    }
    CString& operator=(CString&& other) noexcept {
        if (this != &other) {
            Free();
            m = other.m;
            other.SetInline(0);
        }
        return *this;
    }
    ~CString() { Free(); }
    CString(LPCWSTR s) {
        SetInline(0);
        if (s) Assign(s, static_cast<int>(wcslen(s)));
    }
    CString(LPCWSTR s, int count);
    CString(WCHAR ch, int repeat = 1);
    // ANSI (active code page) text.
    CString(LPCSTR s);
    explicit CString(const std::wstring& s) {
        SetInline(0);
        Assign(s.data(), static_cast<int>(s.size()));
    }

    static CString FromAnsi(const char* s, int len = -1);
    static CString FromUtf8(const char* s, int len = -1);
    std::string ToAnsi() const;
    std::string ToUtf8() const;

    int GetLength() const { return IsHeap() ? m.heap.length : kInline - Tag(); }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty() {
        Free();
        SetInline(0);
    }
    WCHAR GetAt(int i) const;
    void SetAt(int i, WCHAR ch);
    WCHAR operator[](int i) const { return GetAt(i); }
    operator LPCWSTR() const { return Data(); }
    LPCWSTR GetString() const { return Data(); }
    std::wstring Str() const { return std::wstring(Data(), static_cast<size_t>(GetLength())); }
    std::wstring_view View() const { return std::wstring_view(Data(), static_cast<size_t>(GetLength())); }

    // Writable buffer of at least minLength characters; ReleaseBuffer(-1) takes the length up to the first NUL.
    // Until ReleaseBuffer the buffer is this string's alone: copies made meanwhile take their own.
    // A ReleaseBuffer with no GetBuffer before it (a second one, or one on a copy) only sets the length.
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
        if (s) AppendRaw(s, static_cast<int>(wcslen(s)));
    }
    void AppendChar(WCHAR ch) { AppendRaw(&ch, 1); }

    int Compare(LPCWSTR s) const;
    int CompareNoCase(LPCWSTR s) const;

    CString& operator+=(const CString& s) {
        AppendRaw(s.Data(), s.GetLength());
        return *this;
    }
    CString& operator+=(LPCWSTR s) {
        Append(s);
        return *this;
    }
    CString& operator+=(WCHAR ch) {
        AppendChar(ch);
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) {
        return Concat(a.Data(), a.GetLength(), b.Data(), b.GetLength());
    }
    friend CString operator+(const CString& a, LPCWSTR b) {
        return Concat(a.Data(), a.GetLength(), b, b ? static_cast<int>(wcslen(b)) : 0);
    }
    friend CString operator+(LPCWSTR a, const CString& b) {
        return Concat(a, a ? static_cast<int>(wcslen(a)) : 0, b.Data(), b.GetLength());
    }
    friend CString operator+(const CString& a, WCHAR b) { return Concat(a.Data(), a.GetLength(), &b, 1); }
    friend CString operator+(WCHAR a, const CString& b) { return Concat(&a, 1, b.Data(), b.GetLength()); }

    friend bool operator==(const CString& a, const CString& b) {
        const int n = a.GetLength();
        return n == b.GetLength() && (a.Data() == b.Data() || wmemcmp(a.Data(), b.Data(), static_cast<size_t>(n)) == 0);
    }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.View() == std::wstring_view(b ? b : L""); }
    friend bool operator==(LPCWSTR a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
    friend bool operator!=(LPCWSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }

private:
    // Up to kInline characters and their NUL fit in the object.
    enum { kInline = 7 };
    // The high byte of the last inline character says which form the string has: kInline minus the
    // length for text kept in the object (so a full seven-character text ends in its own NUL), or
    // kHeapTag for text in a buffer.
    enum : unsigned { kHeapTag = 0xFF };
    // The header in front of a heap text. refs is -1 while GetBuffer has handed the buffer out.
    struct Buffer {
        std::atomic<long> refs;
        int capacity;
    };
    union Storage {
        WCHAR chars[kInline + 1];
        struct {
            WCHAR* data;
            int length;
        } heap;
    };

    unsigned Tag() const { return static_cast<unsigned>(m.chars[kInline]) >> 8; }
    bool IsHeap() const { return Tag() == kHeapTag; }
    LPCWSTR Data() const { return IsHeap() ? m.heap.data : m.chars; }
    static Buffer* BufferOf(WCHAR* data) { return reinterpret_cast<Buffer*>(data) - 1; }
    // Inline form of length n (<= kInline); the text itself is left as it is, its NUL written.
    void SetInline(int n) {
        if (n < kInline) m.chars[n] = 0;
        m.chars[kInline] = static_cast<WCHAR>((kInline - n) << 8);
    }
    void SetLength(int n);
    void Free();
    void CopyFrom(const CString& other);
    void Swap(CString& other) noexcept { std::swap(m, other.m); }
    // Room for capacity characters that belongs to this string alone, the text kept when keep is
    // set (capacity must then hold it); the length is left for the caller to set.
    WCHAR* Writable(int capacity, bool keep);
    void Assign(LPCWSTR s, int n);
    void AppendRaw(LPCWSTR s, int n);
    static CString Concat(LPCWSTR a, int na, LPCWSTR b, int nb);

    Storage m;
};

static_assert(sizeof(CString) == 16, "a string is sixteen bytes on every target");

namespace std {
template <>
struct hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring_view>()(s.View()); }
};
}  // namespace std
