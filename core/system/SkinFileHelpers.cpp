// Helpers shared by the service object's resource-index and skin-file parts.
#include "core/system/SkinFileHelpers.h"
#include "core/system/OrvSystem.h"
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

namespace {
// The encoding an XML declaration at the start of the text names; empty without one.
CString DeclaredEncoding(const CString& text) {
    if (!StartsWith(text, L"<?xml")) return CString();
    const int end = text.Find(L"?>");
    if (end < 0) return CString();
    const CString declaration = text.Left(end);
    int at = declaration.Find(L"encoding");
    if (at < 0) return CString();
    at = declaration.Find(L'=', at);
    if (at < 0) return CString();
    ++at;
    while (at < declaration.GetLength() && (declaration[at] == L' ' || declaration[at] == L'\t')) ++at;
    const WCHAR quote = declaration.GetAt(at);
    if (quote != L'"' && quote != L'\'') return CString();
    const int close = declaration.Find(quote, at + 1);
    return close < 0 ? CString() : declaration.Mid(at + 1, close - at - 1);
}
}  // namespace

// Archive bytes are UTF-8 text whatever they declare, so that an entry reads the same on every
// system; one that is not says so, since its text or its parse is then not what its writer meant.
// A leading byte-order mark is not part of the document.
pugi::xml_parse_result ParseArchiveText(CXmlDocument& doc, const BYTE* bytes, DWORD size, LPCWSTR sourceName) {
    const char* utf8 = reinterpret_cast<const char*>(bytes);
    if (size > 0 && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(size), nullptr, 0) == 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Skin: archive entry %s is not valid UTF-8, it is read as UTF-8",
                              sourceName);
    CString text = CString::FromUtf8(utf8, static_cast<int>(size));
    if (text.GetLength() > 0 && text.GetAt(0) == 0xFEFF) text.Delete(0);
    const CString declared = DeclaredEncoding(text);
    if (!declared.IsEmpty() && declared.CompareNoCase(L"UTF-8") != 0 && declared.CompareNoCase(L"UTF8") != 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Skin: archive entry %s declares encoding %s, it is read as UTF-8",
                              sourceName, declared.GetString());
    return doc.LoadText(text, XmlParseOptions, sourceName);
}

}  // namespace SkinFileHelpers
