// The Flash Player presence probe: one registry key and the player file it names.
#include "core/system/FlashAvailability.h"
#include <io.h>

// Opens the key and walks its values by index until PlayerPath turns up; once the key is open the
// answer starts as TRUE and only that value can make it FALSE.
BOOL FlashAvailability::IsFlashPlayerInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Macromedia\\FlashPlayerActiveX", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return FALSE;
    BOOL installed = TRUE;
    for (DWORD index = 0;; ++index) {
        WCHAR name[1024] = {};
        WCHAR data[1024] = {};
        // The call overwrites both lengths, so they are set again for each value.
        DWORD nameLen = 1024;
        DWORD dataBytes = sizeof(data) - sizeof(WCHAR);  // room for a terminator the data may lack
        DWORD type = 0;
        LONG r = RegEnumValueW(key, index, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) break;
        if (wcscmp(name, L"PlayerPath") != 0) continue;
        data[1023] = 0;
        // Mode 0 tests only that the path exists.
        if (r == ERROR_MORE_DATA || _waccess(data, 0) != 0) {
            installed = FALSE;
            break;
        }
    }
    RegCloseKey(key);
    return installed;
}

BOOL FlashAvailability::FlashPlayerAvailable() {
    // Initialised once, even when several threads make the first call together.
    static const BOOL available = IsFlashPlayerInstalled();
    return available;
}
