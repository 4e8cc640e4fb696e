// Helpers shared by the service object's resource-index and skin-file parts.
#include "core/system/SkinFileHelpers.h"
#include <shlwapi.h>

namespace SkinFileHelpers {

BOOL FileExists(const CString& path) {
    if (path.IsEmpty()) return FALSE;
    DWORD attr = GetFileAttributesW(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Relative names are only ever resolved against the executable's folder, never the current one.
BOOL IsAbsolutePath(const CString& path) { return !path.IsEmpty() && !PathIsRelativeW(path); }

BOOL StartsWith(const CString& text, LPCWSTR prefix) { return wcsncmp(text.GetString(), prefix, wcslen(prefix)) == 0; }

CString ZipCacheKey(CString path) {
    path.Replace(L'\\', L'/');
    path.MakeLower();
    return path;
}

// Archive bytes are UTF-8 text; a leading byte-order mark is not part of the document.
pugi::xml_parse_result ParseArchiveText(CXmlDocument& doc, const BYTE* bytes, DWORD size, LPCWSTR sourceName) {
    CString text = CString::FromUtf8(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    if (text.GetLength() > 0 && text.GetAt(0) == 0xFEFF) text.Delete(0);
    return doc.LoadText(text, XmlParseOptions, sourceName);
}

}  // namespace SkinFileHelpers
