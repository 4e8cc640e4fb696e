// Shared by the service object's resource-index and skin-file parts.
#pragma once
#include "platform/CString.h"
#include "core/xml/CXmlDocument.h"
#include <windows.h>

namespace SkinFileHelpers {

// The XML library's default set, for disk and archive alike.
const unsigned XmlParseOptions = 116;

BOOL FileExists(const CString& path);
// Relative names are only ever resolved against the executable's folder, never the current one.
BOOL IsAbsolutePath(const CString& path);
BOOL StartsWith(const CString& text, LPCWSTR prefix);
CString ZipCacheKey(CString path);
// Archive bytes are UTF-8 text; a leading byte-order mark is not part of the document.
pugi::xml_parse_result ParseArchiveText(CXmlDocument& doc, const BYTE* bytes, DWORD size, LPCWSTR sourceName);

}  // namespace SkinFileHelpers
