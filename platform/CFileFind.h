// CFileFind: walks the files matching a pattern; FindNextFile steps to the next match and says
// whether one more follows.
#pragma once
#include "platform/Afx.h"
#include <commdlg.h>
// The system header maps this name to its file-title function; ours are members.
#ifdef GetFileTitle
#undef GetFileTitle
#endif

class CFileFind {
public:
    CFileFind();
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search ("*.*" in the current folder when null); FALSE when nothing matches.
    BOOL FindFile(LPCWSTR pattern = nullptr);
    // Makes the next match current; FALSE when it is the last one (still valid) or none is left.
    BOOL FindNextFile();
    void Close();

    // Of the current match (empty or 0 before the first FindNextFile).
    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    // The searched folder, with a trailing separator when it is not empty.
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* time) const;
    BOOL MatchesMask(DWORD mask) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    // "." or "..".
    BOOL IsDots() const;

private:
    HANDLE m_hFind;
    WIN32_FIND_DATAW m_next;
    WIN32_FIND_DATAW m_current;
    bool m_hasNext;
    bool m_hasCurrent;
    CString m_strRoot;
};
