// CFileDialog over GetOpenFileNameW / GetSaveFileNameW (taken from comdlg32.dll when shown).
#include "platform/CFileDialog.h"
#include "platform/CWnd.h"

namespace {
typedef BOOL(WINAPI* FileNameProc)(LPOPENFILENAMEW);

FileNameProc LoadFileNameProc(bool open) {
    // Loaded once and never freed, so the returned function pointer stays valid.
    static HMODULE module = ::LoadLibraryW(L"comdlg32.dll");
    if (!module) return nullptr;
    return reinterpret_cast<FileNameProc>(
        reinterpret_cast<void*>(::GetProcAddress(module, open ? "GetOpenFileNameW" : "GetSaveFileNameW")));
}
}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD size)
    : m_ofn(), m_bOpenFileDialog(openFileDialog), m_fileTitle() {
    m_ofn.lStructSize = size >= sizeof(OPENFILENAMEW) || size == 0 ? sizeof(OPENFILENAMEW) : size;
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (defaultExt) {
        m_strDefExt = defaultExt;
        m_ofn.lpstrDefExt = m_strDefExt.GetString();
    }
    if (filter && *filter) {
        // "Text|*.txt||" becomes zero-terminated parts. The two zeros added below end the list
        // even when the caller left out the closing bars.
        for (const WCHAR* p = filter; *p; ++p) m_filter.push_back(*p == L'|' ? L'\0' : *p);
        m_filter.push_back(L'\0');
        m_filter.push_back(L'\0');
        m_ofn.lpstrFilter = m_filter.data();
        m_ofn.nFilterIndex = 1;
    }
    // Allocates m_file, so it must come before the initial name is copied in; that copy is cut to
    // fit.
    SetMaxPath(MAX_PATH);
    if (fileName) ::lstrcpynW(m_file.data(), fileName, static_cast<int>(m_file.size()));
    m_ofn.lpstrFileTitle = m_fileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
}

void CFileDialog::SetTitle(LPCWSTR title) {
    m_strTitle = title ? title : L"";
    m_ofn.lpstrTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetString();
}

void CFileDialog::SetMaxPath(DWORD chars) {
    if (chars < 2) chars = 2;
    // The old text is saved first because assign overwrites the buffer and may move it, which is
    // also why lpstrFile is set again below.
    CString keep = m_file.empty() ? CString() : CString(m_file.data());
    m_file.assign(chars, L'\0');
    ::lstrcpynW(m_file.data(), keep, static_cast<int>(chars));
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = chars;
}

INT_PTR CFileDialog::DoModal() {
    FileNameProc proc = LoadFileNameProc(m_bOpenFileDialog != FALSE);
    if (!proc) return IDCANCEL;
    // m_ofn is public, so pointer and length are taken again from m_file to keep them matched to
    // the real buffer.
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    BOOL ok = proc(&m_ofn);
    // Guarantees a terminator before GetPathName reads the buffer as a string.
    m_file.back() = L'\0';
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return m_file.empty() ? CString() : CString(m_file.data()); }

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    int slash = path.ReverseFind(L'\\');
    int other = path.ReverseFind(L'/');
    if (other > slash) slash = other;
    return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // "a.tar.gz" gives "gz": only the part after the last dot counts, and the dot is left out.
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // A dot at index 0 starts the name rather than an extension, so ".profile" stays whole, while
    // "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}
