// Answering the system's open-file dialog as a person would: the path typed into its file name box
// and a key pressed there, all posted, so the dialog's own loop and keyboard handling serve them
// (also when the dialog belongs to another process).
#pragma once
#include <windows.h>
#include <string>

namespace filedialoginput {

// The visible edit of the dialog's file name box (an edit of its own, or one inside the file name
// combo boxes); null when there is none.
HWND FileNameBox(HWND dialog);
// Types path into the file name box, then presses key (VK_RETURN to open, VK_ESCAPE to cancel);
// false when the dialog has no file name box.
bool TypeAndPress(HWND dialog, const std::wstring& path, WPARAM key);
// The first entry of the dialog's file type list, as it shows it.
std::wstring FirstFileType(HWND dialog);

}  // namespace filedialoginput
