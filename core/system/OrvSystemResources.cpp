// The service object: the resource index, its tables, and the system, language and font rules.
#include "core/system/OrvSystem.h"
#include <shlwapi.h>
#include "core/drawing/OrvGdiplus.h"
#include <algorithm>
#include <cstdarg>
#include <new>
#include "core/xml/CXmlDocument.h"
#include "core/skin/CZipArchive.h"
#include "core/system/CDpiHelper.h"
#include "core/runtime/CLogWriter.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>
#include "core/system/SkinFileHelpers.h"

using namespace SkinFileHelpers;

namespace {

// Counts files open inside each other: 32 may be nested, and the next include is refused.
const int MaxIncludeDepth = 32;
// Files that each include the next ones twice would read 2^depth files within the depth bound.
const int MaxIndexFiles = 1024;
// Limits of one ExpandString call: the number of replacement rounds, and the length in characters
// that a growing replacement may reach.
const int MaxExpandReplacements = 256;
const int MaxExpandedLength = 0x10000;

// The file read whole into a movable global block, left locked at bytes; null on any failure.
HGLOBAL ReadFileToGlobal(const CString& path, const void*& bytes, DWORD& length) {
    // The outputs are reset first, so every failure leaves null and 0. On success the caller must
    // both unlock and free the block.
    bytes = nullptr;
    length = 0;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    HGLOBAL block = nullptr;
    // An empty file counts as a failure, as does one whose size does not stay below 0x7FFFFFFF.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF) {
        DWORD want = static_cast<DWORD>(size.QuadPart);
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, want);
        BYTE* locked = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
        DWORD total = 0;
        // ReadFile may deliver less than asked, so it is repeated. Getting 0 bytes means the file
        // ended before its reported size.
        while (locked && total < want) {
            DWORD got = 0;
            if (!ReadFile(file, locked + total, want - total, &got, nullptr) || got == 0) break;
            total += got;
        }
        // Only a complete read is handed out; a partial one is freed here.
        if (locked && total == want) {
            bytes = locked;
            length = want;
        } else if (block) {
            if (locked) GlobalUnlock(block);
            GlobalFree(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
    return block;
}

}  // namespace

// ---------------------------------------------------------------- resource index

BOOL OrvSystem::LoadResources() {
    // All tables are emptied before the index is read, so no entry of the former skin shows
    // through where the new one lacks a name.
    configTable.RemoveAll();
    styleTable.RemoveAll();
    xmlFileTable.RemoveAll();
    skinTable.RemoveAll();
    stringTable.RemoveAll();
    fontTable.RemoveAll();
    FreeZipFileCache();
    // A new skin may bring its pictures anew: each is tried again.
    undecodableImages.clear();
    CString indexPath;
    OpenSkinArchive(indexPath);
    // The stack must be empty here: ParseResourceXml takes an empty stack as the sign of a
    // top-level call and restarts its file count.
    includeStack.clear();
    return ParseResourceXml(indexPath, currentStyle);
}

// Turns resourceFile into the path of the index. A name containing ".ui" is an archive on disk,
// "res:" and a number is an archive in the program's resources, and anything else is the index
// file itself. When an archive opens, the index path becomes the default name inside it.
void OrvSystem::OpenSkinArchive(CString& indexPath) {
    const CString defaultIndex = L"xml\\resource.xml";
    if (resourceFile.Find(L".ui") >= 0) {
        CString path = IsAbsolutePath(resourceFile) ? resourceFile : GetExePath() + resourceFile;
        if (!FileExists(path)) {
            // A missing archive falls back to the default index. The member is changed too, so
            // later loads start from there.
            resourceFile = defaultIndex;
            indexPath = defaultIndex;
            return;
        }
        // The old archive is closed only once the new file is known to exist, and before
        // archiveMemory is given a new block.
        CloseSkinArchive();
        indexPath = path;
        DWORD length = 0;
        const void* bytes = nullptr;
        HGLOBAL block = ReadFileToGlobal(path, bytes, length);
        if (!block) {
            LogMessage(LOG_ERROR, L"Load skin archive %s failed, could not read file", path.GetString());
            return;
        }
        zipArchive = OpenZipArchive(bytes, length, 3);
        if (zipArchive) {
            // The block is kept, still locked, for as long as the archive is open;
            // CloseSkinArchive frees it.
            archiveMemory = block;
            indexPath = defaultIndex;
        } else {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        return;
    }
    if (!StartsWith(resourceFile, L"res:")) {
        indexPath = resourceFile;
        return;
    }
    CString digits = resourceFile.Mid(4);
    // "res:101" gives 101. Text that is no number gives 0, which the next lookup turns away.
    int number = _wtoi(digits);
    HMODULE module = instanceHandle ? instanceHandle : GetModuleHandleW(nullptr);
    // Integer resource names are 16 bits wide, so only 1 to 65535 are looked up. Other numbers
    // take the same fallback as a missing resource.
    HRSRC res = (number > 0 && number <= 0xFFFF) ? FindResourceW(module, MAKEINTRESOURCEW(number), L"UI") : nullptr;
    if (!res) {
        resourceFile = defaultIndex;
        indexPath = defaultIndex;
        return;
    }
    CloseSkinArchive();
    indexPath = digits;
    DWORD length = SizeofResource(module, res);
    HGLOBAL loaded = LoadResource(module, res);
    // Resource memory belongs to the module and is never freed, so archiveMemory stays null on
    // this path.
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes && length > 0) zipArchive = OpenZipArchive(bytes, length, 3);
    if (zipArchive) indexPath = defaultIndex;
}

// The archive goes before the memory it was opened on. Each pointer is tested and cleared, so
// calling this with nothing open, or twice, does no harm.
void OrvSystem::CloseSkinArchive() {
    if (zipArchive) {
        CloseZipArchive(zipArchive);
        zipArchive = nullptr;
    }
    if (archiveMemory) {
        GlobalUnlock(archiveMemory);
        GlobalFree(archiveMemory);
        archiveMemory = nullptr;
    }
}

namespace {
// The log's own settings live in the index, so an index that does not parse is logged with the
// writer's defaults (<program>.log beside the program) unless a log is already running. An include
// that does not parse is logged only to a running log, as any other line.
void LogIndexFailure(const CString& failure, bool topLevel) {
    const CLogWriter* writer = CLogWriter::PeekInstance();
    if (topLevel && (!writer || !writer->IsEnabled())) {
        wchar_t module[MAX_PATH] = {0};
        DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
        // A return of MAX_PATH means the path was cut off, which counts as a failure. The log is
        // then named after this fixed word.
        if (n == 0 || n >= MAX_PATH) wcscpy_s(module, L"orvane");
        PathRemoveExtensionW(module);
        // For C:\App\Tool.exe this leaves "Tool", so the log becomes Tool.log.
        const CString name = PathFindFileNameW(module);
        CString level;
        level.Format(L"%d", CLogWriter::DefaultLevel);
        CLogWriter::Start(name + L".log", OrvSystem::GetExePath(), level, CString(), CString(), CString(), CString());
    }
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"OrvSystem::ParseResourceXml failed, %s", failure.GetString());
}
}  // namespace

// Finds one index file, guards against endless includes, and passes the parsed document to
// ParseResourceDocument, which calls back here for every include. TRUE says only that this file
// itself was parsed; a failed include does not change the result.
BOOL OrvSystem::ParseResourceXml(CString path, CString style) {
    currentStyle = style;
    // An empty stack marks the outermost file, so the count covers one whole load with all its
    // includes.
    if (includeStack.empty()) indexFilesRead = 0;
    if (static_cast<int>(includeStack.size()) >= MaxIncludeDepth) {
        LogMessage(LOG_ERROR, L"OrvSystem::ParseResourceXml %s failed, includes nested too deep", path.GetString());
        return FALSE;
    }

    CXmlDocument doc;
    CString source;  // identifies the document, to detect an include of itself
    BOOL parsed = FALSE;
    CString diskPath;
    // The executable's folder is tried first, then the xml folder, then an absolute path as
    // written. The archive is asked only if none exists, so a loose file on disk takes the place
    // of its archive copy.
    if (FileExists(GetExePath() + path))
        diskPath = GetExePath() + path;
    else if (FileExists(GetXmlPath() + path))
        diskPath = GetXmlPath() + path;
    else if (IsAbsolutePath(path) && FileExists(path))
        diskPath = path;

    if (!diskPath.IsEmpty()) {
        wchar_t full[MAX_PATH * 2] = {0};
        DWORD n = GetFullPathNameW(diskPath, MAX_PATH * 2, full, nullptr);
        // The full path in lower case makes different spellings of one file compare equal. If it
        // does not fit the buffer, the path as found has to do.
        source = (n > 0 && n < MAX_PATH * 2) ? CString(full) : diskPath;
        source.MakeLower();
    } else if (zipArchive) {
        // The prefix keeps an archive entry from ever being equal to a path on disk.
        source = L"zip:" + ZipCacheKey(path);
    } else {
        return FALSE;
    }
    // The stack holds only the files being read at this moment. Including one file twice side by
    // side is therefore allowed; only a circle is refused.
    if (std::find(includeStack.begin(), includeStack.end(), source) != includeStack.end()) {
        LogMessage(LOG_ERROR, L"OrvSystem::ParseResourceXml %s failed, the index includes itself", path.GetString());
        return FALSE;
    }
    if (indexFilesRead >= MaxIndexFiles) {
        // Logged once per load: the count stops one past the bound.
        if (indexFilesRead == MaxIndexFiles) {
            LogMessage(LOG_ERROR, L"OrvSystem::ParseResourceXml %s failed, the index includes more than %d files",
                       path.GetString(), MaxIndexFiles);
            ++indexFilesRead;
        }
        return FALSE;
    }
    // Counted before the reading, so files that fail to load or parse use up the bound as well.
    ++indexFilesRead;

    if (!diskPath.IsEmpty()) {
        parsed = doc.LoadFile(diskPath, XmlParseOptions) ? TRUE : FALSE;
    } else {
        DWORD size = 0;
        const BYTE* bytes = LoadZipFile(path, size);
        if (!bytes) return FALSE;
        parsed = ParseArchiveText(doc, bytes, size, source) ? TRUE : FALSE;
    }
    if (!parsed) {
        LogIndexFailure(doc.DescribeFailure(), includeStack.empty());
        return FALSE;
    }

    // Pushed only after every early return, so each push meets its pop and the stack is empty
    // again when the outermost call ends.
    includeStack.push_back(source);
    ParseResourceDocument(doc, style);
    includeStack.pop_back();
    return TRUE;
}

namespace {
// Text equality inline: the runtime's wcscmp is a call into the C library for every attribute.
inline bool SameText(LPCWSTR a, LPCWSTR b) {
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so the characters are equal here
    // only when both texts ended together. Neither pointer may be null.
    return *a == *b;
}

// Whether a comma-separated OS list names os (case ignored); an empty last name matches nothing.
bool OsListContains(LPCWSTR list, const CString& os) {
    const size_t osLength = static_cast<size_t>(os.GetLength());
    for (LPCWSTR start = list;;) {
        LPCWSTR comma = wcschr(start, L',');
        const size_t length = comma ? static_cast<size_t>(comma - start) : wcslen(start);
        // With the list "winxp,win7" and the name "win7", the first item fails on its length of 5
        // and the second matches. Spaces are not trimmed, so "winxp, win7" would not match.
        if (length == osLength && (length > 0 || comma) && _wcsnicmp(start, os.GetString(), length) == 0) return true;
        if (!comma) return false;
        start = comma + 1;
    }
}

// Written as code points, so the encoding of the source file cannot alter the name.
const wchar_t* const YaHei = L"\u5FAE\u8F6F\u96C5\u9ED1";

// The faces the default-font rule replaces on an old system.
bool FaceNeedsDefaultRule(LPCWSTR face) { return SameText(face, YaHei) || SameText(face, L"Segoe UI"); }

// A font entry kept as one table text: size (two characters), style, face length, face, OS list.
void PackFontRecord(std::vector<WCHAR>& out, LPCWSTR face, int size, int style, LPCWSTR os) {
    // Size 12, bold, "Arial" is stored as 12, 0, 1, 5, then the five letters, then the OS list
    // without a terminator. UnpackFontRecord depends on exactly this layout, so both must change
    // together.
    const size_t faceLength = wcslen(face), osLength = wcslen(os);
    out.clear();
    // The size is split into two 16-bit halves, which also brings a negative one back whole: -12
    // is stored as 0xFFF4 and 0xFFFF.
    out.push_back(static_cast<WCHAR>(static_cast<unsigned>(size) & 0xFFFF));
    out.push_back(static_cast<WCHAR>((static_cast<unsigned>(size) >> 16) & 0xFFFF));
    out.push_back(static_cast<WCHAR>(style));
    // The length must fit one character, and the copy below is cut at the same limit so that the
    // two agree.
    out.push_back(static_cast<WCHAR>(std::min<size_t>(faceLength, 0xFFFF)));
    out.insert(out.end(), face, face + std::min<size_t>(faceLength, 0xFFFF));
    out.insert(out.end(), os, os + osLength);
}

bool UnpackFontRecord(LPCWSTR record, int length, OrvFontInfo& out) {
    // Four characters of head are the minimum, and the stored face length must fit into what
    // follows; otherwise the copies below would read past the record.
    if (!record || length < 4 || record[3] > length - 4) return false;
    out.size = static_cast<int>(static_cast<unsigned>(record[0]) | (static_cast<unsigned>(record[1]) << 16));
    out.style = record[2];
    out.face = CString(record + 4, record[3]);
    // The OS list has no length of its own: it is whatever remains after the head and the face.
    out.os = CString(record + 4 + record[3], length - 4 - record[3]);
    return true;
}

// The attributes of one "res" element, read in one pass over its attribute list; the first of
// duplicated names counts, as a lookup by name would find it.
struct ResourceEntry {
    // The pointers lead into the document's own text, so an entry must not outlive the document.
    // Once the constructor is done none of them is null, and the parser can compare and
    // dereference them without a test.
    LPCWSTR type = nullptr, name = nullptr, style = nullptr, lang = nullptr, value = nullptr, file = nullptr,
            font = nullptr, size = nullptr, bold = nullptr, italic = nullptr, underline = nullptr, strikeout = nullptr,
            os = nullptr;

    explicit ResourceEntry(const CXmlNode& res) {
        for (CXmlAttribute a = res.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
            LPCWSTR* slot = Slot(a.GetName());
            // A null field means "not seen yet", which is how the first of two equal names wins.
            // The empty texts may therefore be filled in only after this loop.
            if (slot && !*slot) *slot = a.GetValue();
        }
        for (LPCWSTR* field :
             {&type, &name, &style, &lang, &value, &file, &font, &size, &bold, &italic, &underline, &strikeout, &os})
            if (!*field) *field = L"";
    }

private:
    // Choosing by the first letter leaves at most three comparisons per attribute; unknown names
    // give nullptr and are skipped. A new attribute needs a field, a place in the constructor's
    // list and a case here.
    LPCWSTR* Slot(LPCWSTR n) {
        switch (n[0]) {
            case L't':
                return SameText(n, L"type") ? &type : nullptr;
            case L'n':
                return SameText(n, L"name") ? &name : nullptr;
            case L'v':
                return SameText(n, L"value") ? &value : nullptr;
            case L'f':
                return SameText(n, L"file") ? &file : SameText(n, L"font") ? &font : nullptr;
            case L'l':
                return SameText(n, L"lang") ? &lang : nullptr;
            case L's':
                return SameText(n, L"style")       ? &style
                       : SameText(n, L"size")      ? &size
                       : SameText(n, L"strikeout") ? &strikeout
                                                   : nullptr;
            case L'b':
                return SameText(n, L"bold") ? &bold : nullptr;
            case L'i':
                return SameText(n, L"italic") ? &italic : nullptr;
            case L'u':
                return SameText(n, L"underline") ? &underline : nullptr;
            case L'o':
                return SameText(n, L"os") ? &os : nullptr;
            default:
                return nullptr;
        }
    }
};
}  // namespace

// Works through the entries in document order, and that order matters: an include is read at its
// place, and a default style takes effect only for what follows it. Before that, with no style
// set, an xml, img or str entry that names a style is skipped.
BOOL OrvSystem::ParseResourceDocument(CXmlDocument& doc, CString& style) {
    const CString language = GetLanguage();
    CString osName;             // asked for on the first font with an OS list
    std::vector<WCHAR> record;  // reused for every font record
    CXmlNode root = doc.GetChild(L"root");
    // Attribute texts are read in place; only what goes into a table is copied, once.
    for (CXmlNode res = root.GetChild(L"res"); res.IsValid(); res = res.GetNextNamedSibling(L"res")) {
        ResourceEntry e(res);
        // An entry without a style fits every style. The test is applied to xml, img and str
        // entries only.
        const BOOL styleFits = !*e.style || currentStyle == e.style;
        if (SameText(e.type, L"res")) {
            if (*e.lang && language != e.lang) continue;
            if (!*e.file) continue;
            const CString file(e.file);
            // With an archive open the name stays as written, because it must also serve as a name
            // inside the archive. Otherwise a relative one is placed below the executable's
            // folder.
            CString included = (zipArchive || IsAbsolutePath(file)) ? file : GetExePath() + file;
            ParseResourceXml(included, style);
        } else if (SameText(e.type, L"cfg")) {
            configTable.SetAt(e.name, e.value);
            // Applies only while no style is chosen, so a style given by the caller wins over the
            // index's default.
            if (currentStyle.IsEmpty() && SameText(e.name, L"defaultStyle")) {
                currentStyle = e.value;
                // The caller's variable is updated along with the member, because it is what gets
                // passed on to the includes that follow.
                style = e.value;
            }
        } else if (SameText(e.type, L"style")) {
            styleTable.SetAt(e.name, e.value);
        } else if (SameText(e.type, L"xml")) {
            if (styleFits) xmlFileTable.SetAt(e.name, e.file);
        } else if (SameText(e.type, L"img")) {
            if (styleFits) skinTable.SetAt(e.name, e.file);
        } else if (SameText(e.type, L"str")) {
            if ((!*e.lang || language == e.lang) && styleFits) stringTable.SetAt(e.name, e.value);
        } else if (SameText(e.type, L"font")) {
            if (*e.os) {
                if (osName.IsEmpty()) osName = GetOSName();
                if (!OsListContains(e.os, osName)) continue;
            }
            // The bits have the values of the GDI+ font styles: bold and underline together give 1
            // + 4 = 5. Only the exact text "true" counts.
            const int styleBits = (SameText(e.bold, L"true") ? 1 : 0) + (SameText(e.italic, L"true") ? 2 : 0) +
                                  (SameText(e.underline, L"true") ? 4 : 0) + (SameText(e.strikeout, L"true") ? 8 : 0);
            // The default-font rule only changes an empty face or one an old system lacks.
            const bool ruled = !*e.font || FaceNeedsDefaultRule(e.font);
            // Kept in a local variable because the next line uses a pointer into its text.
            const CString face = ruled ? GetDefaultFont(e.font) : CString();
            PackFontRecord(record, ruled ? face.GetString() : e.font, _wtoi(e.size), styleBits, e.os);
            // Both lengths are passed because a record may contain zero characters: for any size
            // below 65536 the second one is 0, and a text ending at the first zero would be cut
            // there.
            fontTable.SetAt(e.name, static_cast<int>(wcslen(e.name)), record.data(), static_cast<int>(record.size()));
        }
    }
    return TRUE;
}

// A missing name and a missing service object both give an empty text, so callers cannot tell
// these from an empty setting.
CString OrvSystem::GetConfig(CString name) {
    CString value;
    if (instance) instance->configTable.Lookup(name, value);
    return value;
}

CString OrvSystem::GetXmlFile(CString name) {
    CString value;
    if (instance) instance->xmlFileTable.Lookup(name, value);
    return value;
}

CString OrvSystem::GetSkin(CString name) {
    // The prefix is optional: "skin:IDB_ICON_INFO" and "IDB_ICON_INFO" find the same entry.
    if (StartsWith(name, L"skin:")) name = name.Mid(5);
    CString value;
    if (instance) instance->skinTable.Lookup(name, value);
    return value;
}

CString OrvSystem::GetString(CString name) {
    CString value;
    if (instance) instance->stringTable.Lookup(name, value);
    // References are expanded on the way out, in the copy only. The table keeps the raw text, so a
    // later SetString on a referenced name shows in the next call.
    ExpandString(value);
    return value;
}

void OrvSystem::SetString(CString name, CString value) {
    if (instance) instance->stringTable.SetAt(name, value);
}

// Fills out only when the font is found and its record is sound; on FALSE the caller's values are
// untouched.
BOOL OrvSystem::GetFont(CString name, OrvFontInfo& out) {
    int length = 0;
    // Without an instance the length stays 0 and the record null, which UnpackFontRecord turns
    // away.
    LPCWSTR record = instance ? instance->fontTable.PLookup(name.GetString(), name.GetLength(), &length) : nullptr;
    OrvFontInfo found;
    if (!UnpackFontRecord(record, length, found)) return FALSE;
    out.name = name;
    out.face = found.face;
    out.size = found.size;
    out.style = found.style;
    out.os = found.os;
    return TRUE;
}

// Replaces each [name] that the string table knows: with app set to "Demo", "Quit [app]?" becomes
// "Quit Demo?". Unknown names stay as they are, brackets included. The search goes on one
// character after the bracket, so references further inside an inserted text are expanded as well.
void OrvSystem::ExpandString(CString& text) {
    if (!instance) return;
    int replacements = 0;
    int p = text.Find(L'[');
    while (p >= 0) {
        int q = text.Find(L']', p + 1);
        // Passes over "[]" as well as a bracket that is never closed, where q is -1.
        if (q > p + 1) {
            const CString name = text.Mid(p + 1, q - p - 1);
            int valueLength = 0;
            LPCWSTR value = instance->stringTable.PLookup(name.GetString(), name.GetLength(), &valueLength);
            if (value) {
                // A text that refers to itself would grow without end: stop at a bound.
                const CString reference = L"[" + name + L"]";
                int count = 0;
                // Replace exchanges every occurrence at once, so all of them are counted to know
                // the final length before any memory is taken.
                for (int at = text.Find(reference); at >= 0; at = text.Find(reference, at + reference.GetLength()))
                    ++count;
                // Three times "[app]", 5 characters each, with a value of 100 characters grows the
                // text by 3 * 95 = 285. The 64-bit type keeps a large product from overflowing.
                const long long growth = static_cast<long long>(count) * (valueLength - reference.GetLength());
                // The round limit is needed beside the length limit, because a reference replaced
                // by a text of equal length could go round without growing. On stopping, the text
                // keeps what was expanded so far.
                if (++replacements > MaxExpandReplacements ||
                    (growth > 0 && text.GetLength() + growth > MaxExpandedLength)) {
                    LogMessage(LOG_ERROR, L"OrvSystem::ExpandString stopped at [%s], references nested too deep",
                               name.GetString());
                    return;
                }
                const CString replacement(value, valueLength);
                text.Replace(reference, replacement);
            }
        }
        p = text.Find(L'[', p + 1);
    }
}

// ---------------------------------------------------------------- system, language and font rules

CString OrvSystem::OSNameFor(DWORD platformId, DWORD major, DWORD minor) {
    // The names are those the index's OS lists are compared with. Versions without a name here,
    // such as 6.3 or 10.0, give an empty text, and a font entry restricted to named systems is
    // then left out.
    if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major <= 4) return L"winnt";
        if (major == 5) {
            if (minor == 0) return L"win2000";
            if (minor == 1) return L"winxp";
            if (minor == 2) return L"win2003";
            return L"";
        }
        if (major == 6) {
            if (minor == 0) return L"vista";
            if (minor == 1) return L"win7";
            if (minor == 2) return L"win8";
        }
        return L"";
    }
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0) return L"win95";
        if (minor == 10) return L"win98";
        if (minor == 90) return L"winme";
    }
    return L"";
}

namespace {
// Tries the extended structure first. A system that does not know its size refuses the call, and
// the plain structure, which begins with the same fields, is tried instead.
BOOL AskVersion(OSVERSIONINFOEXW& info) {
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Since Windows 8.1 the answer depends on the program's manifest: without an entry for the
    // newer system, 6.2 is reported.
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return TRUE;
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    BOOL ok = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#pragma GCC diagnostic pop
    return ok;
}

// The system's version stays the same for the life of the process, so it is asked once: every
// control with a font asks for the default face, which depends on it, and the question takes the
// system a look into the program's compatibility context each time.
BOOL QueryVersion(OSVERSIONINFOEXW& info) {
    struct Answer {
        OSVERSIONINFOEXW info;
        BOOL ok;
    };
    // A local static is initialized once, even with several threads arriving together. The success
    // flag is stored with it, so a failure is remembered too and not tried again.
    static const Answer answer = [] {
        Answer a;
        a.ok = AskVersion(a.info);
        return a;
    }();
    info = answer.info;
    return answer.ok;
}
}  // namespace

CString OrvSystem::GetOSName() {
    OSVERSIONINFOEXW info;
    if (!QueryVersion(info)) return L"";
    return OSNameFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

int OrvSystem::GetOSMajorVersion() {
    OSVERSIONINFOEXW info;
    // The 0 of a failed query counts as older than version 6 in GetDefaultFont, which then chooses
    // Tahoma.
    if (!QueryVersion(info)) return 0;
    return static_cast<int>(info.dwMajorVersion);
}

BOOL OrvSystem::IsOSInList(CString list) { return OsListContains(list.GetString(), GetOSName()) ? TRUE : FALSE; }

CString OrvSystem::GetLanguage() {
    // An id of 0, or no service object at all, means the system's language decides.
    LANGID id = instance ? instance->languageId : 0;
    // The system's default language changes only with a new sign-in: asked once.
    static const LANGID systemId = GetSystemDefaultLangID();
    if (id == 0) id = systemId;
    switch (id) {
        case 0x0404:
        case 0x0C04:
        case 0x1004:
            return L"zh-tw";
        case 0x0804:
            return L"zh-cn";
        default:
            // Every other language ends here. The index's lang attributes are compared with
            // exactly these three texts, so an entry with any other value is not loaded.
            return L"en-us";
    }
}

// An empty face gets the system's default; a named one is kept unless FaceNeedsDefaultRule lists
// it and the system is older than version 6. On 5.1 "Segoe UI" becomes Tahoma, on 6.1 it stays,
// and "Arial" stays on both.
CString OrvSystem::GetDefaultFont(CString face) {
    const int major = GetOSMajorVersion();
    if (face.IsEmpty()) {
        if (major < 6) return L"Tahoma";
        // Every control asks for the default face: copies of one text share its buffer.
        static const CString segoe(L"Segoe UI"), yaHei(YaHei);
        return GetLanguage() == L"zh-cn" ? yaHei : segoe;
    }
    if (FaceNeedsDefaultRule(face) && major < 6) return L"Tahoma";
    return face;
}
