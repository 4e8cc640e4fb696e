// CFileDialog: the system open / save file dialog for one file.
#pragma once
#include "platform/Afx.h"
#include <commdlg.h>
// The system header maps this name to its file-title function; ours are members.
#ifdef GetFileTitle
#undef GetFileTitle
#endif
#include <vector>

class CWnd;

class CFileDialog {
public:
    // filter: "Name|*.a;*.b|Other|*.c||" ('|' separates the parts).
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, else IDCANCEL (also when the dialog cannot be shown).
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // Title and the length limit of the path (in characters).
    void SetTitle(LPCWSTR title);
    void SetMaxPath(DWORD chars);

    OPENFILENAMEW m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CString m_strTitle;
    CString m_strDefExt;
    std::vector<WCHAR> m_filter;
    std::vector<WCHAR> m_file;
    WCHAR m_fileTitle[MAX_PATH];
};
