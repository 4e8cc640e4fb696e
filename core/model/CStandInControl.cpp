// Stand-in control: answers with the element name it was made for and draws nothing.
#include "core/model/CStandInControl.h"
#include <io.h>

CStandInControl::CStandInControl(HWND hWnd, COrvObject* pParent, LPCTSTR elementName)
    : CControlBase(hWnd, pParent), m_pszElement(elementName ? elementName : L"") {}

BOOL CStandInControl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, m_pszElement) == 0) return TRUE;
    return CControlBase::IsClass(className);
}

void CStandInControl::DrawControl(CDC&, CRect) {}

BOOL CStandInControl::IsFlashPlayerInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Macromedia\\FlashPlayerActiveX", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return FALSE;
    BOOL installed = TRUE;
    for (DWORD index = 0;; ++index) {
        WCHAR name[1024] = {};
        WCHAR data[1024] = {};
        DWORD nameLen = 1024;
        DWORD dataBytes = sizeof(data) - sizeof(WCHAR);  // room for a terminator the data may lack
        DWORD type = 0;
        LONG r = RegEnumValueW(key, index, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) break;
        if (wcscmp(name, L"PlayerPath") != 0) continue;
        data[1023] = 0;
        if (r == ERROR_MORE_DATA || _waccess(data, 0) != 0) {
            installed = FALSE;
            break;
        }
    }
    RegCloseKey(key);
    return installed;
}

BOOL CStandInControl::FlashPlayerAvailable() {
    static const BOOL available = IsFlashPlayerInstalled();
    return available;
}
