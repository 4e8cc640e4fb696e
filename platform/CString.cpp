/*
 * Keeps wide text either inside the object, when it is short, or in a reference-counted heap
 * buffer that copies share. Changes made in place need inline storage or a buffer with one holder,
 * which Writable provides; other changes build a second string and Swap it in. A count of -1 marks
 * a buffer handed out by GetBuffer, which copies duplicate instead of sharing until ReleaseBuffer
 * sets it back to 1. Searches return an index, or -1 when nothing is found.
 */
#include "platform/CString.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <new>

// ---- storage -----------------------------------------------------------------------------------

void CString::SetLength(int n) {
    // The NUL is written straight into the storage, so the caller must be its only holder and n
    // must fit its capacity.
    if (IsHeap()) {
        m.heap.length = n;
        m.heap.data[n] = 0;
    } else {
        SetInline(n);
    }
}

void CString::Free() {
    if (!IsHeap()) return;
    Buffer* buffer = BufferOf(m.heap.data);
    // The only holder frees without a locked step: no other string can reach the buffer.
    const long refs = buffer->refs.load(std::memory_order_acquire);
    // A count of -1 also means a single holder, as copies never join a handed-out buffer.
    // Otherwise fetch_sub returns the count before the decrement, so whoever sees 1 was last and
    // frees.
    if (refs == 1 || refs == -1 || buffer->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        buffer->~Buffer();
        ::operator delete(buffer);
    }
    // Leaves a valid empty string, so a second Free does nothing.
    SetInline(0);
}

void CString::CopyFrom(const CString& other) {
    if (!other.IsHeap()) {
        // m is overwritten without a Free, so this string must not hold a heap buffer on entry.
        m = other.m;
        return;
    }
    Buffer* buffer = BufferOf(other.m.heap.data);
    if (buffer->refs.load(std::memory_order_relaxed) != -1) {
        // Relaxed order is enough: other keeps its own reference during the call, so the buffer
        // cannot vanish while the count rises.
        buffer->refs.fetch_add(1, std::memory_order_relaxed);
        m = other.m;
        return;
    }
    // Handed out by GetBuffer: this copy takes a text of its own.
    SetInline(0);
    Assign(other.m.heap.data, other.m.heap.length);
}

// Returns storage for at least capacity characters that this string alone holds, moving out of a
// shared or too small buffer. With keep the whole old text is carried over, so capacity must not
// be below the length; without it the contents are unspecified. The caller writes the text and
// then sets the length.
WCHAR* CString::Writable(int capacity, bool keep) {
    const int length = GetLength();
    if (IsHeap()) {
        Buffer* buffer = BufferOf(m.heap.data);
        const long refs = buffer->refs.load(std::memory_order_acquire);
        if ((refs == 1 || refs == -1) && buffer->capacity >= capacity) return m.heap.data;
    } else if (capacity <= kInline) {
        return m.chars;
    }
    const int kept = keep ? length : 0;
    if (capacity <= kInline) {
        // A shared buffer whose text fits in the object: the text moves in.
        WCHAR chars[kInline + 1];
        // The text takes a detour through a local array because the heap pointer and the inline
        // characters occupy the same storage.
        wmemcpy(chars, m.heap.data, static_cast<size_t>(kept));
        Free();
        wmemcpy(m.chars, chars, static_cast<size_t>(kept));
        SetInline(kept);
        return m.chars;
    }
    // One block holds the header, the text and its NUL: capacity 10 reserves 11 characters after
    // the Buffer. If the allocation throws, the string is still unchanged.
    void* raw = ::operator new(sizeof(Buffer) + (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR));
    Buffer* buffer = new (raw) Buffer;
    buffer->refs.store(1, std::memory_order_relaxed);
    buffer->capacity = capacity;
    WCHAR* data = reinterpret_cast<WCHAR*>(buffer + 1);
    wmemcpy(data, Data(), static_cast<size_t>(kept));
    data[kept] = 0;
    // Free resets the object to the empty inline form, so the old text must be copied before it
    // and the heap fields and tag set after it.
    Free();
    m.heap.data = data;
    m.heap.length = kept;
    m.chars[kInline] = static_cast<WCHAR>(kHeapTag << 8);
    return data;
}

void CString::Assign(LPCWSTR s, int n) {
    if (n <= 0) {
        Empty();
        return;
    }
    // s may lie in this string's own text: the new room is made before the old one goes.
    if (IsHeap() || n > kInline) {
        CString made;
        WCHAR* data = made.Writable(n, false);
        wmemcpy(data, s, static_cast<size_t>(n));
        made.SetLength(n);
        // made now holds the old storage and releases it at the end of the block, after s has been
        // read.
        Swap(made);
        return;
    }
    // s may overlap the inline characters, which wmemcpy would not allow.
    wmemmove(m.chars, s, static_cast<size_t>(n));
    SetInline(n);
}

void CString::AppendRaw(LPCWSTR s, int n) {
    if (!s || n <= 0) return;
    const int length = GetLength();
    const int need = length + n;
    bool inPlace = !IsHeap() && need <= kInline;
    if (IsHeap()) {
        Buffer* buffer = BufferOf(m.heap.data);
        const long refs = buffer->refs.load(std::memory_order_acquire);
        inPlace = (refs == 1 || refs == -1) && buffer->capacity >= need;
    }
    if (inPlace) {
        // s may lie in the text itself, which stays where it is.
        WCHAR* data = IsHeap() ? m.heap.data : m.chars;
        wmemmove(data + length, s, static_cast<size_t>(n));
        SetLength(need);
        return;
    }
    // Room to grow by half again, so text appended a character at a time is copied a few times; s
    // may lie in the old text, which lives until the new one holds both.
    const int current = IsHeap() ? BufferOf(m.heap.data)->capacity : kInline;
    CString made;
    // A capacity of 100 with 101 needed grows to 150; with 200 needed it becomes 200.
    WCHAR* data = made.Writable(std::max(need, current + current / 2), false);
    wmemcpy(data, Data(), static_cast<size_t>(length));
    wmemcpy(data + length, s, static_cast<size_t>(n));
    made.SetLength(need);
    Swap(made);
}

CString CString::Concat(LPCWSTR a, int na, LPCWSTR b, int nb) {
    CString r;
    const int n = na + nb;
    if (n <= 0) return r;
    // Sized once for both parts, so joining allocates at most once.
    WCHAR* data = r.Writable(n, false);
    if (na > 0) wmemcpy(data, a, static_cast<size_t>(na));
    if (nb > 0) wmemcpy(data + na, b, static_cast<size_t>(nb));
    r.SetLength(n);
    return r;
}

// ---- construction and conversion ---------------------------------------------------------------

CString::CString(LPCWSTR s, int count) {
    // Assign looks at the current storage, so the object must be a valid empty string first. It
    // copies count characters without looking for a terminator, so s must hold that many.
    SetInline(0);
    if (s && count > 0) Assign(s, count);
}

CString::CString(WCHAR ch, int repeat) {
    SetInline(0);
    if (repeat <= 0) return;
    WCHAR* data = Writable(repeat, false);
    for (int i = 0; i < repeat; ++i) data[i] = ch;
    SetLength(repeat);
}

CString::CString(LPCSTR s) {
    SetInline(0);
    *this = FromAnsi(s);
}

static CString FromCodePage(UINT cp, const char* s, int len) {
    if (!s) return CString();
    // A negative length means the text runs up to its terminator.
    if (len < 0) len = static_cast<int>(strlen(s));
    if (len == 0) return CString();
    // The first call only measures and the second converts. The terminator is outside len and so
    // not counted in n; GetBuffer supplies it.
    int n = MultiByteToWideChar(cp, 0, s, len, nullptr, 0);
    if (n <= 0) return CString();
    CString w;
    LPWSTR data = w.GetBuffer(n);
    MultiByteToWideChar(cp, 0, s, len, data, n);
    w.ReleaseBuffer(n);
    return w;
}

static std::string ToCodePage(UINT cp, std::wstring_view w) {
    if (w.empty()) return std::string();
    // Passing the real size instead of -1 keeps NULs inside the text and leaves the terminator out
    // of n.
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

CString CString::FromAnsi(const char* s, int len) { return FromCodePage(CP_ACP, s, len); }
CString CString::FromUtf8(const char* s, int len) { return FromCodePage(CP_UTF8, s, len); }
// Characters missing from the ANSI code page are replaced, so text may not survive a round trip.
std::string CString::ToAnsi() const { return ToCodePage(CP_ACP, View()); }
std::string CString::ToUtf8() const { return ToCodePage(CP_UTF8, View()); }

// ---- characters and the buffer -----------------------------------------------------------------

WCHAR CString::GetAt(int i) const { return (i >= 0 && i < GetLength()) ? Data()[i] : L'\0'; }

void CString::SetAt(int i, WCHAR ch) {
    const int length = GetLength();
    // An index out of range is ignored. Writable separates a shared buffer first, so copies of
    // this string keep their character.
    if (i >= 0 && i < length) Writable(length, true)[i] = ch;
}

LPWSTR CString::GetBuffer(int minLength) {
    const int length = GetLength();
    // Never below the current length, so the existing text survives a small minLength.
    const int n = minLength > length ? minLength : length;
    WCHAR* data = Writable(n, true);
    // The zeros let ReleaseBuffer find the end: abc with minLength 10 gets length 10, and
    // releasing it untouched with a negative newLength returns it to 3.
    for (int i = length; i < n; ++i) data[i] = 0;
    SetLength(n);
    // The caller may write through the pointer at any time, so a copy made meanwhile must not
    // share this buffer.
    if (IsHeap()) BufferOf(m.heap.data)->refs.store(-1, std::memory_order_relaxed);
    return data;
}

void CString::ReleaseBuffer(int newLength) {
    // Only a buffer that GetBuffer handed out goes back to being held once: released a second
    // time, or on a string that shares its buffer, the count stays what the copies made it.
    if (IsHeap()) {
        long handedOut = -1;
        BufferOf(m.heap.data)->refs.compare_exchange_strong(handedOut, 1, std::memory_order_relaxed);
    }
    const int length = GetLength();
    // Stays the full length when newLength is larger, because nothing beyond it was handed out.
    int released = length;
    if (newLength < 0) {
        released = static_cast<int>(wcsnlen(Data(), static_cast<size_t>(length)));
    } else if (newLength <= length) {
        released = newLength;
    }
    if (released == 0) {
        Empty();
    } else if (released != length) {
        // The shorter text's NUL goes into a buffer of this string's own.
        Writable(length, true);
        SetLength(released);
    }
}

// ---- searching ---------------------------------------------------------------------------------

static int Position(size_t p) { return p == std::wstring_view::npos ? -1 : static_cast<int>(p); }

int CString::Find(WCHAR ch, int start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    return Position(View().find(ch, static_cast<size_t>(start)));
}

int CString::Find(LPCWSTR sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    // Unlike the character search, start may equal the length: an empty sub is found there, so on
    // abc with start 3 the result is 3.
    if (start > GetLength()) return -1;
    return Position(View().find(sub, static_cast<size_t>(start)));
}

int CString::ReverseFind(WCHAR ch) const { return Position(View().rfind(ch)); }

int CString::FindOneOf(LPCWSTR chars) const {
    if (!chars) return -1;
    return Position(View().find_first_of(chars));
}

CString CString::Left(int count) const {
    if (count <= 0) return CString();
    // Returning the string itself lets the result share a heap buffer instead of copying the text.
    if (count >= GetLength()) return *this;
    return CString(Data(), count);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    const int length = GetLength();
    if (first >= length || count <= 0) return CString();
    // Comparing with the remainder avoids overflow in first + count. On abcdef, Mid(4, 10) is cut
    // to 2 characters and gives ef.
    if (count > length - first) count = length - first;
    if (first == 0 && count == length) return *this;
    return CString(Data() + first, count);
}

CString CString::Right(int count) const {
    if (count <= 0) return CString();
    if (count >= GetLength()) return *this;
    return CString(Data() + GetLength() - count, count);
}

CString CString::Tokenize(LPCWSTR delims, int& start) const {
    if (start < 0 || !delims) {
        start = -1;
        return CString();
    }
    const std::wstring_view v = View();
    // Leading delimiters are skipped, so a,,b yields a and b with no empty token between them.
    size_t b = v.find_first_not_of(delims, static_cast<size_t>(start));
    if (b == std::wstring_view::npos) {
        start = -1;
        return CString();
    }
    size_t e = v.find_first_of(delims, b);
    if (e == std::wstring_view::npos) e = v.size();
    // On a,b the first call returns a and sets start to 2, the second returns b and sets it to 3,
    // and the third finds nothing and sets -1. That -1 marks the end of the walk.
    start = static_cast<int>(e < v.size() ? e + 1 : e);
    return CString(v.data() + b, static_cast<int>(e - b));
}

CString CString::SpanExcluding(LPCWSTR chars) const {
    int p = FindOneOf(chars);
    // The whole text comes back when none of chars occurs or chars is null.
    return p < 0 ? *this : Left(p);
}

// ---- changing the text -------------------------------------------------------------------------

CString& CString::MakeLower() {
    const int length = GetLength();
    // The conversion keeps the length, so it can run in place once the buffer is this string's
    // own.
    if (length > 0) CharLowerBuffW(Writable(length, true), static_cast<DWORD>(length));
    return *this;
}

CString& CString::MakeUpper() {
    const int length = GetLength();
    if (length > 0) CharUpperBuffW(Writable(length, true), static_cast<DWORD>(length));
    return *this;
}

static bool IsSpaceW(WCHAR c) { return iswspace(c) != 0; }

// The text keeps [first, last) of itself; nothing is copied when nothing changes.
static void KeepRange(CString& s, int first, int last) {
    const int length = s.GetLength();
    if (first <= 0 && last >= length) return;
    if (last <= first) {
        s.Empty();
        return;
    }
    // Mid finishes a separate string before the assignment replaces the old text.
    s = s.Mid(first, last - first);
}

CString& CString::TrimLeft() {
    const std::wstring_view v = View();
    size_t i = 0;
    while (i < v.size() && IsSpaceW(v[i])) ++i;
    KeepRange(*this, static_cast<int>(i), GetLength());
    return *this;
}

CString& CString::TrimRight() {
    const std::wstring_view v = View();
    size_t n = v.size();
    while (n > 0 && IsSpaceW(v[n - 1])) --n;
    KeepRange(*this, 0, static_cast<int>(n));
    return *this;
}

CString& CString::TrimLeft(LPCWSTR chars) {
    if (!chars) return *this;
    size_t p = View().find_first_not_of(chars);
    // When every character is trimmed, the start becomes the length and KeepRange empties the
    // string.
    KeepRange(*this, p == std::wstring_view::npos ? GetLength() : static_cast<int>(p), GetLength());
    return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
    if (!chars) return *this;
    size_t p = View().find_last_not_of(chars);
    // p is the last character kept and the range end is exclusive: trimming - from ab-- finds p =
    // 1 and keeps [0, 2).
    KeepRange(*this, 0, p == std::wstring_view::npos ? 0 : static_cast<int>(p) + 1);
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
    // Trimming the right end first leaves less text for the left trim to copy.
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
    const std::wstring_view v = View();
    size_t p = v.find(from);
    if (p == std::wstring_view::npos) return 0;
    const int length = GetLength();
    // Writable may move the text, so from here on the view v must not be read; the index p remains
    // valid.
    WCHAR* data = Writable(length, true);
    int n = 0;
    for (int i = static_cast<int>(p); i < length; ++i)
        if (data[i] == from) {
            data[i] = to;
            ++n;
        }
    return n;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
    // An empty from would match without advancing, and the loop below would never end.
    if (!from || !*from) return 0;
    const std::wstring_view f(from), t(to ? to : L"");
    const std::wstring_view v = View();
    size_t p = v.find(f);
    if (p == std::wstring_view::npos) return 0;
    std::wstring r;
    r.reserve(v.size());
    size_t done = 0;
    int n = 0;
    // The search resumes in the old text after each match, so inserted text is not searched again:
    // a replaced by aa turns aba into aabaa and returns 2.
    for (; p != std::wstring_view::npos; p = v.find(f, done)) {
        r.append(v.substr(done, p - done));
        r.append(t);
        done = p + f.size();
        ++n;
    }
    r.append(v.substr(done));
    Assign(r.data(), static_cast<int>(r.size()));
    return n;
}

int CString::Remove(WCHAR ch) {
    const size_t p = View().find(ch);
    if (p == std::wstring_view::npos) return 0;
    const int length = GetLength();
    WCHAR* data = Writable(length, true);
    // out is the write position and never passes i, so no unread character is overwritten.
    // Removing - from a-b-c starts at 1, moves b to 1 and c to 2, and returns 5 - 3 = 2.
    int out = static_cast<int>(p);
    for (int i = out; i < length; ++i)
        if (data[i] != ch) data[out++] = data[i];
    SetLength(out);
    if (out == 0) Empty();
    return length - out;
}

int CString::Insert(int index, LPCWSTR s) {
    if (index < 0) index = 0;
    const int length = GetLength();
    if (index > length) index = length;
    if (s && *s) {
        const int n = static_cast<int>(wcslen(s));
        // s may point into this string, so the result is built apart and swapped in. Inserting XY
        // at index 1 of abcd gives aXYbcd.
        CString made;
        WCHAR* data = made.Writable(length + n, false);
        wmemcpy(data, Data(), static_cast<size_t>(index));
        wmemcpy(data + index, s, static_cast<size_t>(n));
        wmemcpy(data + index + n, Data() + index, static_cast<size_t>(length - index));
        made.SetLength(length + n);
        Swap(made);
    }
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    const int length = GetLength();
    if (count > 0 && index < length) {
        if (count > length - index) count = length - index;
        WCHAR* data = Writable(length, true);
        // Source and destination can overlap. Delete(1, 2) on abcdef moves the 3 characters from
        // index 3 to index 1 and leaves adef.
        wmemmove(data + index, data + index + count, static_cast<size_t>(length - index - count));
        SetLength(length - count);
        if (GetLength() == 0) Empty();
    }
    return GetLength();
}

// ---- formatting and comparing ------------------------------------------------------------------

// msvcrt's _vscwprintf and _vsnwprintf give %s its Windows meaning (a wide string in wide calls).
// The arguments may point into this string's own text: the new text is made before the old goes.
void CString::FormatV(LPCWSTR fmt, va_list args) {
    if (!fmt) {
        Empty();
        return;
    }
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the real
    // pass.
    va_copy(copy, args);
    int n = _vscwprintf(fmt, copy);
    va_end(copy);
    if (n <= 0) {
        Empty();
        return;
    }
    CString made;
    WCHAR* data = made.Writable(n, false);
    // The extra character is for the NUL, for which Writable leaves room beyond the capacity asked
    // for.
    _vsnwprintf(data, static_cast<size_t>(n) + 1, fmt, args);
    made.SetLength(n);
    Swap(made);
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
    // Formatted into a separate string first, so arguments may point into the text being extended.
    tail.FormatV(fmt, args);
    va_end(args);
    *this += tail;
}

// Null compares as empty text. The comparison stops at the first NUL, so anything after an
// embedded one is ignored.
int CString::Compare(LPCWSTR s) const { return wcscmp(Data(), s ? s : L""); }
int CString::CompareNoCase(LPCWSTR s) const { return _wcsicmp(Data(), s ? s : L""); }
