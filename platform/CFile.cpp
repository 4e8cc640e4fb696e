// CFile over CreateFileW / ReadFile / WriteFile.
#include "platform/CFile.h"

// Holds one Win32 file handle together with the path it was opened from. Open translates the flag
// bits into CreateFileW arguments, and reads, writes and seeks then share the handle's single file
// position. INVALID_HANDLE_VALUE marks the closed state, which the methods test before using the
// handle. Failures come back as return values, and Close, also run by the destructor, returns the
// object to the closed state so that it can be opened again.
CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, DWORD* error) {
    // Any earlier file is closed first, so a failed Open leaves the object closed rather than on
    // the old file.
    Close();
    if (error) *error = 0;
    if (!fileName || !*fileName) {
        if (error) *error = ERROR_INVALID_NAME;
        return FALSE;
    }
    DWORD access = 0;
    // The low two bits are the access mode: 0x0041 gives 1, write, and its 0x40 is read below as
    // shareDenyNone. The value 3 is no mode and is refused.
    switch (openFlags & 3) {
        case modeRead:
            access = GENERIC_READ;
            break;
        case modeWrite:
            access = GENERIC_WRITE;
            break;
        case modeReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        default:
            if (error) *error = ERROR_INVALID_PARAMETER;
            return FALSE;
    }
    DWORD share = 0;
    // The flags say what others are denied while Windows wants what they are allowed, so denying
    // write leaves FILE_SHARE_READ.
    switch (openFlags & 0x70) {
        case shareCompat:
        case shareExclusive:
            share = 0;
            break;
        case shareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        case shareDenyRead:
            share = FILE_SHARE_WRITE;
            break;
        case shareDenyNone:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        default:
            share = 0;
            break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeCreate alone empties an existing file; with modeNoTruncate its content is kept. Without
    // modeCreate the file must exist.
    if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileW(fileName, access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = ::GetLastError();
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = fileName;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!IsOpen() || !buffer || count == 0) return 0;
    UINT total = 0;
    BYTE* p = static_cast<BYTE*>(buffer);
    // ReadFile may deliver less than asked, as a pipe does, so reading goes on until the buffer is
    // full, the data ends or an error occurs. Bytes read before an error still count.
    while (total < count) {
        DWORD got = 0;
        if (!::ReadFile(m_hFile, p + total, count - total, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

BOOL CFile::Write(const void* buffer, UINT count) {
    if (!IsOpen()) return FALSE;
    if (count == 0) return TRUE;
    if (!buffer) return FALSE;
    UINT total = 0;
    const BYTE* p = static_cast<const BYTE*>(buffer);
    while (total < count) {
        DWORD put = 0;
        // A write that makes no progress counts as a failure, which also keeps the loop from
        // running forever. Earlier parts may already be in the file.
        if (!::WriteFile(m_hFile, p + total, count - total, &put, nullptr) || put == 0) return FALSE;
        total += put;
    }
    return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    // The SeekPosition values 0 to 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, so from is
    // passed on unchanged.
    if (!IsOpen() || from > end) return static_cast<ULONGLONG>(-1);
    LARGE_INTEGER dist, pos;
    dist.QuadPart = offset;
    if (!::SetFilePointerEx(m_hFile, dist, &pos, from)) return static_cast<ULONGLONG>(-1);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    if (!IsOpen()) return 0;
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) return 0;
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    if (!IsOpen()) return 0;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size)) return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

BOOL CFile::SetLength(ULONGLONG length) {
    if (!IsOpen()) return FALSE;
    ULONGLONG keep = GetPosition();
    // SetEndOfFile cuts or extends at the current position, so the position has to move there
    // first.
    if (Seek(static_cast<LONGLONG>(length), begin) != length) return FALSE;
    BOOL ok = ::SetEndOfFile(m_hFile);
    // Restores the old position, or the new end if that comes first: from position 100, a length
    // of 40 leaves 40 and a length of 500 leaves 100.
    Seek(static_cast<LONGLONG>(keep < length ? keep : length), begin);
    return ok;
}

void CFile::Flush() {
    if (IsOpen()) ::FlushFileBuffers(m_hFile);
}

void CFile::Close() {
    if (IsOpen()) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const {
    int slash = m_strFileName.ReverseFind(L'\\');
    int other = m_strFileName.ReverseFind(L'/');
    if (other > slash) slash = other;
    // With no separator slash is -1, so Mid(0) returns the whole name.
    return m_strFileName.Mid(slash + 1);
}
