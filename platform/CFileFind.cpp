// CFileFind over FindFirstFileW / FindNextFileW.
#include "platform/CFileFind.h"

// Walks a directory listing one entry ahead of the caller. FindFile already fetches the first
// match into m_next; FindNextFile moves it to m_current and fetches the one after, so its result
// can tell whether another remains. The getters read m_current and so need a FindNextFile after
// FindFile. Close resets the handle, both flags and the root before a new search and on
// destruction.
CFileFind::CFileFind() : m_hFind(INVALID_HANDLE_VALUE), m_next(), m_current(), m_hasNext(false), m_hasCurrent(false) {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
    if (m_hFind != INVALID_HANDLE_VALUE) ::FindClose(m_hFind);
    m_hFind = INVALID_HANDLE_VALUE;
    m_hasNext = m_hasCurrent = false;
    m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCWSTR pattern) {
    Close();
    CString pat = (pattern && *pattern) ? CString(pattern) : CString(L"*.*");
    m_hFind = ::FindFirstFileW(pat, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE) return FALSE;
    m_hasNext = true;
    int slash = pat.ReverseFind(L'\\');
    int other = pat.ReverseFind(L'/');
    if (other > slash) slash = other;
    m_strRoot = slash >= 0 ? pat.Left(slash + 1) : CString();
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (!m_hasNext) return FALSE;
    // With matches a.txt and b.txt, the first call returns TRUE and the second FALSE with b.txt
    // current, so a loop must handle the entry before testing the result.
    m_current = m_next;
    m_hasCurrent = true;
    m_hasNext = ::FindNextFileW(m_hFind, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const { return m_hasCurrent ? CString(m_current.cFileName) : CString(); }

CString CFileFind::GetFilePath() const { return m_hasCurrent ? m_strRoot + m_current.cFileName : CString(); }

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // A dot at index 0 starts no extension: .profile stays whole, while a.tar.gz gives a.tar.
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const {
    if (!m_hasCurrent) return 0;
    return (static_cast<ULONGLONG>(m_current.nFileSizeHigh) << 32) | m_current.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
    if (!m_hasCurrent || !time) return FALSE;
    *time = m_current.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const {
    return m_hasCurrent && (m_current.dwFileAttributes & mask) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
    if (!m_hasCurrent) return FALSE;
    const WCHAR* n = m_current.cFileName;
    return (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) ? TRUE : FALSE;
}
