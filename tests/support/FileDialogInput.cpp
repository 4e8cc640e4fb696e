// The file name box found by the dialog's control ids, the typing posted to it.
#include "tests/support/FileDialogInput.h"

namespace filedialoginput {

namespace {

// Control ids of the file dialog: the file name edit (older layouts), the file name combo box and
// the file type list.
const int kFileNameEdit = 0x480;
const int kFileNameCombo = 0x47C;
const int kFileTypeCombo = 0x470;

BOOL CALLBACK FindEdit(HWND w, LPARAM found) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (_wcsicmp(cls, L"Edit") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

}  // namespace

HWND FileNameBox(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kFileNameEdit);
    if (edit && IsWindowVisible(edit)) return edit;
    edit = nullptr;
    if (HWND combo = GetDlgItem(dialog, kFileNameCombo))
        EnumChildWindows(combo, FindEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

bool TypeAndPress(HWND dialog, const std::wstring& path, WPARAM key) {
    HWND box = FileNameBox(dialog);
    if (!box) return false;
    for (wchar_t ch : path) PostMessageW(box, WM_CHAR, ch, 1);
    PostMessageW(box, WM_KEYDOWN, key, 1);
    PostMessageW(box, WM_KEYUP, key, 0xC0000001);
    return true;
}

std::wstring FirstFileType(HWND dialog) {
    HWND types = GetDlgItem(dialog, kFileTypeCombo);
    wchar_t text[256] = {};
    if (types && SendMessageW(types, CB_GETLBTEXTLEN, 0, 0) < 255)
        SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

}  // namespace filedialoginput
