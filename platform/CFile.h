// CFile: a file handle with open modes, read, write, seek and length; errors are results.
#pragma once
#include "platform/Afx.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    virtual ~CFile();  // closes an open file
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE (and nothing open) when the file cannot be opened; error gets GetLastError.
    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, DWORD* error = nullptr);
    // Bytes read (0 at the end or on an error).
    virtual UINT Read(void* buffer, UINT count);
    // TRUE when every byte was written.
    virtual BOOL Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    // 0 when no file is open.
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;

private:
    CString m_strFileName;
};
