// The service object: construction and release, folders, resource index, skin files, log front end,
// dialog and handler lists, tasks, tray icon, hand-over, window background, programs, plug-ins, timers.
#include "OrvSystem.h"
#include <shlwapi.h>
#include "OrvGdiplus.h"
#include <algorithm>
#include <cstdarg>
#include <new>
#include "CXmlDocument.h"
#include "CZipArchive.h"
#include "CDpiHelper.h"
#include "CLogWriter.h"
#include "DrawFunctions.h"
#include "COrvHandler.h"
#include "COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>

// Runs the process-wide service object that the rest of the program reaches through static
// functions. The constructor publishes itself in this pointer, then InitSystem starts GDI+, loads
// the resource index into the lookup tables, starts the log from the settings just read and
// launches the task thread. Lookups and skin-file loaders read those tables, trying the disk first
// and the opened archive second; archive bytes stay in a shared cache that owns them. Without an
// instance the table lookups give empty results, while folder functions still work. The destructor
// takes everything down in a fixed order, with the log and GDI+ last.
OrvSystem* OrvSystem::instance = nullptr;
// Optional observer: when set, Step passes it the name of each construction or release stage as
// that stage begins. Null means no call.
void (*OrvSystem::lifecycleHook)(LPCWSTR step) = nullptr;
// The constructor stores the first non-zero template id here and leaves an existing value alone,
// so the id outlives Release and a later construction.
UINT OrvSystem::defaultTemplateId = 0;
// When not empty, GetExePath returns this text unchanged. Callers append names directly to it, so
// the folder has to end with a backslash.
CString OrvSystem::exePathOverride;

// Windows gives every process that registers the same text the same message number, which is how a
// broadcast from another process is recognised here.
UINT WM_ORVANE_APPLICATION = RegisterWindowMessageW(L"##ORVANE_APPLICATION##");

namespace {

// Non-zero while GDI+ is running. ExitSystem tests it, so shutdown happens only after a successful
// start and not twice.
ULONG_PTR gdiplusToken = 0;
Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no debug callback, nothing suppressed

const unsigned XmlParseOptions = 116;   // the XML library's default set, for disk and archive alike
// Counts the index documents open at the same time: 32 may be nested, and a document that would be
// the 33rd is refused.
const int MaxIncludeDepth = 32;
// Counted per ExpandString call: the 257th replacement stops the expansion.
const int MaxExpandReplacements = 256;
const int MaxExpandedLength = 0x10000;

// A folder gives FALSE, and so does a path whose attributes cannot be read.
BOOL FileExists(const CString& path) {
    if (path.IsEmpty()) return FALSE;
    DWORD attr = GetFileAttributesW(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Relative names are only ever resolved against the executable's folder, never the current one.
BOOL IsAbsolutePath(const CString& path) {
    return !path.IsEmpty() && !PathIsRelativeW(path);
}

// The comparison is case-sensitive, so "Skin:" does not match the prefix "skin:".
BOOL StartsWith(const CString& text, LPCWSTR prefix) {
    return wcsncmp(text.GetString(), prefix, wcslen(prefix)) == 0;
}

// The whole file in a new[] block followed by one zero byte; the caller frees it.
BOOL ReadWholeFile(const CString& path, BYTE*& data, DWORD& size) {
    // The outputs are cleared first, so every failure path leaves null and 0 for the caller.
    data = nullptr;
    size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER length;
    // The upper bound leaves room for the extra byte and keeps the size within an int. An empty
    // file is accepted: it yields a one-byte block and size 0.
    BOOL ok = GetFileSizeEx(file, &length) && length.QuadPart < 0x7FFFFFFF;
    BYTE* block = ok ? new (std::nothrow) BYTE[static_cast<size_t>(length.QuadPart) + 1]() : nullptr;
    DWORD total = 0;
    if (block) {
        // ReadFile may deliver less than asked, so the loop continues from total. Zero bytes mean
        // the file ended before its stated length, and the check after the loop then reports
        // failure.
        while (total < static_cast<DWORD>(length.QuadPart)) {
            DWORD got = 0;
            if (!ReadFile(file, block + total, static_cast<DWORD>(length.QuadPart) - total, &got, nullptr) || got == 0)
                break;
            total += got;
        }
        ok = total == static_cast<DWORD>(length.QuadPart);
    } else {
        ok = FALSE;
    }
    CloseHandle(file);
    if (!ok) {
        delete[] block;
        return FALSE;
    }
    data = block;
    size = total;
    return TRUE;
}

// The file read whole into a movable global block, left locked at bytes; null on any failure.
HGLOBAL ReadFileToGlobal(const CString& path, const void*& bytes, DWORD& length) {
    bytes = nullptr;
    length = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    HGLOBAL block = nullptr;
    // Unlike ReadWholeFile, an empty file is refused here: a movable block of zero bytes would
    // have no memory to lock.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF) {
        DWORD want = static_cast<DWORD>(size.QuadPart);
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, want);
        BYTE* locked = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
        DWORD total = 0;
        while (locked && total < want) {
            DWORD got = 0;
            if (!ReadFile(file, locked + total, want - total, &got, nullptr) || got == 0) break;
            total += got;
        }
        // On success the block stays locked, and its new owner must call GlobalUnlock and then
        // GlobalFree, as CloseSkinArchive does.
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

// Spellings that differ only in slashes or case share one cache entry: "Skins\A.PNG" and
// "skins/a.png" both become "skins/a.png".
CString ZipCacheKey(CString path) {
    path.Replace(L'\\', L'/');
    path.MakeLower();
    return path;
}

// Archive bytes are UTF-8 text; a leading byte-order mark is not part of the document.
pugi::xml_parse_result ParseArchiveText(CXmlDocument& doc, const BYTE* bytes, DWORD size) {
    CString text = CString::FromUtf8(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    if (text.GetLength() > 0 && text.GetAt(0) == 0xFEFF) text.Delete(0);
    return doc.LoadText(text, XmlParseOptions);
}

// Where one of the shared skin-file searches found its data.
struct SkinFileSource {
    // After a successful search either this path or bytes is set, and callers test the path first.
    // The bytes last only until the archive cache is emptied, so they must be used or copied at
    // once.
    CString diskPath;          // set when found on disk
    const BYTE* bytes = nullptr;  // set when found in the archive (cache-owned)
    DWORD size = 0;
};

// The first hit wins, in this order: executable folder, absolute path, archive entry under the
// given name, archive entry under skins. For "logo.png" the last try is "skins/logo.png". With an
// archive open, each archive miss is logged by LoadZipFile, even when the next try succeeds.
BOOL FindSkinFile(const CString& file, SkinFileSource& src) {
    if (file.IsEmpty()) return FALSE;
    CString path = OrvSystem::GetResourcePath() + file;
    if (FileExists(path)) { src.diskPath = path; return TRUE; }
    if (IsAbsolutePath(file) && FileExists(file)) { src.diskPath = file; return TRUE; }
    if (!OrvSystem::HasInstance()) return FALSE;
    DWORD size = 0;
    const BYTE* bytes = OrvSystem::LoadZipFile(file, size);
    if (!bytes) bytes = OrvSystem::LoadZipFile(L"skins\\" + file, size);
    if (!bytes) return FALSE;
    src.bytes = bytes;
    src.size = size;
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- construction and release

OrvSystem::OrvSystem(HINSTANCE instance_, LANGID language, CString resourceFile_, UINT appId_, UINT templateId,
                     CString style) {
    Step(L"fields");
    instanceHandle = instance_;
    appId = appId_;
    // Must be set before InitSystem: GetConfig, GetString, GetLanguage and LoadZipFile all go
    // through this pointer. Left null, the index could not be read from an archive and the log
    // would start with empty settings.
    instance = this;
    languageId = language;
    if (defaultTemplateId == 0 && templateId != 0) defaultTemplateId = templateId;
    notifyMsgBox = nullptr;
    // An empty style lets the index choose one through its defaultStyle entry.
    currentStyle = style;
    resourceFile = resourceFile_.IsEmpty() ? CString(L"xml\\resource.xml") : resourceFile_;
    zipArchive = nullptr;
    // A zero cbSize marks the tray icon as not set up; SetTrayTip, SetTrayIcon and RemoveTray all
    // test it.
    ZeroMemory(&trayIconData, sizeof(trayIconData));
    InstallActionRunner();
    InstallNotifyMessage();
    InitSystem();
    Step(L"com");
    // If COM is already initialised on this thread the call returns S_FALSE, which is not a
    // failure and still needs a matching CoUninitialize, so comInitialized is set in that case
    // too. The object must therefore be destroyed on the thread that built it.
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr))
        LogMessage(LOG_ERROR, L"CoInitialize failed");
    else
        comInitialized = TRUE;
    Step(L"controls");
    RegisterBuiltinControls();
}

// Shutdown order: nothing may reach a dialog or a handler once it is gone, so the task thread
// stops first, then the dialogs go (each stops its timers), then the handlers.
OrvSystem::~OrvSystem() {
    Step(L"stop tasks");
    taskQueue.Stop(INFINITE);
    taskQueue.SetUiWindow(nullptr);

    Step(L"dialogs");
    std::vector<CDlgBase*> dying;
    // The member list is emptied before the first delete, so a destructor that reaches back into
    // it finds no half-deleted entries and cannot disturb the loop.
    dying.swap(dialogs);
    notifyMsgBox = nullptr;
    for (CDlgBase* dialog : dying) delete dialog;
    // dying still holds the deleted pointers. Without this clear, the next swap would move them
    // into pendingDialogs.
    dying.clear();
    dying.swap(pendingDialogs);
    for (CDlgBase* dialog : dying) delete dialog;

    Step(L"handlers");
    std::vector<COrvHandler*> leaving;
    leaving.swap(handlers);
    for (COrvHandler* handler : leaving) delete handler;
    leaving.clear();
    leaving.swap(pendingHandlers);
    for (COrvHandler* handler : leaving) delete handler;
    retiredHandlers.clear();

    Step(L"tables");
    configTable.RemoveAll();
    styleTable.RemoveAll();
    xmlFileTable.RemoveAll();
    skinTable.RemoveAll();
    stringTable.RemoveAll();
    fontTable.RemoveAll();
    Step(L"cache");
    FreeZipFileCache();
    Step(L"archive");
    CloseSkinArchive();
    Step(L"tray");
    RemoveTray();
    Step(L"uninitialize com");
    if (comInitialized) {
        CoUninitialize();
        comInitialized = FALSE;
    }
    Step(L"factories");
    ReleaseControlFactories();
    controlFactories.clear();
    Step(L"exit");
    // Comes last because it ends the log and GDI+: the steps above may still write messages or
    // release images.
    ExitSystem();
    // Constructing another object redirects the static pointer, so it is cleared only while it
    // still names this one.
    if (instance == this) instance = nullptr;
}

void OrvSystem::Step(LPCWSTR step) {
    if (lifecycleHook) lifecycleHook(step);
}

// LoadResources has to come before StartLog and InitDpiAware, because both take their settings
// from the tables it fills.
void OrvSystem::InitSystem() {
    Step(L"gdiplus");
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    Step(L"resources");
    LoadResources();
    Step(L"log");
    StartLog();
    Step(L"dpi");
    InitDpiAware();
    Step(L"task thread");
    taskQueue.Start(THREAD_PRIORITY_NORMAL);
}

void OrvSystem::ExitSystem() {
    taskQueue.Stop(INFINITE);
    EndLog();
    if (gdiplusToken) {
        Gdiplus::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
}

void OrvSystem::InitDpiAware() {
    // A missing setting gives empty text, which _wtoi turns into 0, so the step is skipped unless
    // the value reads as 1.
    if (_wtoi(GetConfig(L"dpiAware")) != 1) return;
    CDpiHelper dpi;
}

OrvSystem* OrvSystem::Instance() {
    // The result of new is not kept because the constructor stores itself in instance. A call
    // after Release builds a fresh object with default settings; HasInstance asks without creating
    // one.
    if (!instance) new OrvSystem(nullptr, 0, CString(), 0, 0, CString());
    return instance;
}

BOOL OrvSystem::HasInstance() { return instance != nullptr; }

// The destructor resets the static pointer only at its very end, so lookups and log calls made
// during the teardown still find the object.
void OrvSystem::Release() {
    if (!instance) return;
    delete instance;
    instance = nullptr;
}

// ---------------------------------------------------------------- folders

CString OrvSystem::GetExePath() {
    if (!exePathOverride.IsEmpty()) return exePathOverride;
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return CString();
        // A truncated name returns the full buffer size, so only a smaller count is a complete
        // path. The buffer doubles from 260 to 520 and so on, and the search gives up once a
        // buffer of 0x8000 or more characters is still too short.
        if (n < buf.size()) break;
        if (buf.size() >= 0x8000) return CString();
        buf.resize(buf.size() * 2);
    }
    std::vector<wchar_t> drive(buf.size()), dir(buf.size());
    // Only drive and folder are kept, and the folder part ends with a backslash: "C:\App\a.exe"
    // splits into "C:" and "\App\", giving "C:\App\". Callers rely on that ending when they append
    // names.
    if (_wsplitpath_s(buf.data(), drive.data(), drive.size(), dir.data(), dir.size(), nullptr, 0, nullptr, 0) != 0)
        return CString();
    CString path;
    path.Format(L"%s%s", drive.data(), dir.data());
    return path;
}

void OrvSystem::SetExePath(CString folder) { exePathOverride = folder; }

CString OrvSystem::GetXmlPath() { return GetExePath() + L"xml\\"; }

CString OrvSystem::GetResourcePath() { return GetExePath(); }

// ---------------------------------------------------------------- resource index

BOOL OrvSystem::LoadResources() {
    // Everything is emptied first so that a reload leaves no entries from the former index. Texts
    // stored through SetString are lost as well, and pointers handed out earlier by LoadZipFile
    // become invalid.
    configTable.RemoveAll();
    styleTable.RemoveAll();
    xmlFileTable.RemoveAll();
    skinTable.RemoveAll();
    stringTable.RemoveAll();
    fontTable.RemoveAll();
    FreeZipFileCache();
    CString indexPath;
    OpenSkinArchive(indexPath);
    includeStack.clear();
    return ParseResourceXml(indexPath, currentStyle);
}

void OrvSystem::OpenSkinArchive(CString& indexPath) {
    const CString defaultIndex = L"xml\\resource.xml";
    // resourceFile takes one of three forms: a name containing ".ui" is an archive on disk, "res:"
    // plus a number is an archive stored as a module resource, and anything else is the path of a
    // plain index file.
    if (resourceFile.Find(L".ui") >= 0) {
        CString path = IsAbsolutePath(resourceFile) ? resourceFile : GetExePath() + resourceFile;
        if (!FileExists(path)) {
            // The member itself is changed, not just the output, so a later LoadResources also
            // goes straight to the default index.
            resourceFile = defaultIndex;
            indexPath = defaultIndex;
            return;
        }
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
            // Ownership of the locked block passes to archiveMemory, which keeps the bytes in
            // place while the archive is open. If opening fails the block is released here
            // instead.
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
    int number = _wtoi(digits);
    HMODULE module = instanceHandle ? instanceHandle : GetModuleHandleW(nullptr);
    // Numeric resource names hold 16 bits, so only 1 to 65535 can be looked up. "res:101" gives
    // 101; "res:abc" gives 0 and falls back to the default index.
    HRSRC res = (number > 0 && number <= 0xFFFF)
                    ? FindResourceW(module, MAKEINTRESOURCEW(number), L"UI") : nullptr;
    if (!res) {
        resourceFile = defaultIndex;
        indexPath = defaultIndex;
        return;
    }
    CloseSkinArchive();
    indexPath = digits;
    DWORD length = SizeofResource(module, res);
    HGLOBAL loaded = LoadResource(module, res);
    // Resource memory belongs to the module and needs no release, so archiveMemory stays null for
    // this kind of archive.
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes && length > 0) zipArchive = OpenZipArchive(bytes, length, 3);
    if (zipArchive) indexPath = defaultIndex;
}

void OrvSystem::CloseSkinArchive() {
    // The archive is closed before the memory it was opened over is freed. Both members are reset,
    // so a second call does nothing.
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

BOOL OrvSystem::ParseResourceXml(CString path, CString style) {
    currentStyle = style;
    if (static_cast<int>(includeStack.size()) >= MaxIncludeDepth) {
        LogMessage(LOG_ERROR, L"OrvSystem::ParseResourceXml %s failed, includes nested too deep", path.GetString());
        return FALSE;
    }

    CXmlDocument doc;
    CString source;  // identifies the document, to detect an include of itself
    BOOL parsed = FALSE;
    // The executable's folder is tried before its xml folder, and an absolute path after both. A
    // file found on disk takes precedence over an archive entry of the same name.
    CString diskPath;
    if (FileExists(GetExePath() + path)) diskPath = GetExePath() + path;
    else if (FileExists(GetXmlPath() + path)) diskPath = GetXmlPath() + path;
    else if (IsAbsolutePath(path) && FileExists(path)) diskPath = path;

    if (!diskPath.IsEmpty()) {
        // Full form and lower case make different spellings of one file compare equal, so
        // "xml\..\xml\A.xml" and "xml\a.xml" count as the same document. If the full path does not
        // fit, the composed path is used.
        wchar_t full[MAX_PATH * 2] = {0};
        DWORD n = GetFullPathNameW(diskPath, MAX_PATH * 2, full, nullptr);
        source = (n > 0 && n < MAX_PATH * 2) ? CString(full) : diskPath;
        source.MakeLower();
    } else if (zipArchive) {
        // The prefix keeps archive entries apart from disk files in includeStack.
        source = L"zip:" + ZipCacheKey(path);
    } else {
        return FALSE;
    }
    // The stack holds only the chain of documents now being parsed. Including one file twice side
    // by side is therefore allowed; including it from within itself is not.
    if (std::find(includeStack.begin(), includeStack.end(), source) != includeStack.end()) {
        LogMessage(LOG_ERROR, L"OrvSystem::ParseResourceXml %s failed, the index includes itself", path.GetString());
        return FALSE;
    }

    if (!diskPath.IsEmpty()) {
        parsed = doc.LoadFile(diskPath, XmlParseOptions) ? TRUE : FALSE;
    } else {
        DWORD size = 0;
        const BYTE* bytes = LoadZipFile(path, size);
        if (!bytes) return FALSE;
        parsed = ParseArchiveText(doc, bytes, size) ? TRUE : FALSE;
    }
    if (!parsed) return FALSE;

    includeStack.push_back(source);
    ParseResourceDocument(doc, style);
    includeStack.pop_back();
    return TRUE;
}

namespace {
// Text equality inline: the runtime's wcscmp is a call into the C library for every attribute.
inline bool SameText(LPCWSTR a, LPCWSTR b) {
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the end of a or at the first difference, so equal characters here mean
    // both texts ended together. For "abc" and "abcd" it compares the terminator with 'd' and
    // gives false.
    return *a == *b;
}

// Whether a comma-separated OS list names os (case ignored); an empty last name matches nothing.
bool OsListContains(LPCWSTR list, const CString& os) {
    const size_t osLength = static_cast<size_t>(os.GetLength());
    for (LPCWSTR start = list;;) {
        LPCWSTR comma = wcschr(start, L',');
        const size_t length = comma ? static_cast<size_t>(comma - start) : wcslen(start);
        // Names must match over their whole length, so "win" does not match "win7". Spaces are not
        // trimmed: in "win7, win8" the second name is " win8", which differs from "win8". An empty
        // os matches only an empty name followed by a comma.
        if (length == osLength && (length > 0 || comma) && _wcsnicmp(start, os.GetString(), length) == 0) return true;
        if (!comma) return false;
        start = comma + 1;
    }
}

const wchar_t* const YaHei = L"\u5FAE\u8F6F\u96C5\u9ED1";

// The faces the default-font rule replaces on an old system.
bool FaceNeedsDefaultRule(LPCWSTR face) { return SameText(face, YaHei) || SameText(face, L"Segoe UI"); }

// A font entry kept as one table text: size (two characters), style, face length, face, OS list.
void PackFontRecord(std::vector<WCHAR>& out, LPCWSTR face, int size, int style, LPCWSTR os) {
    const size_t faceLength = wcslen(face), osLength = wcslen(os);
    out.clear();
    // A WCHAR holds 16 bits, so the size is stored as low and high halves: -12 becomes 0xFFF4 and
    // 0xFFFF, and UnpackFontRecord joins them back to -12. A size of 12 has a zero high half, so
    // the record must always travel with its length and never be treated as zero-terminated text.
    out.push_back(static_cast<WCHAR>(static_cast<unsigned>(size) & 0xFFFF));
    out.push_back(static_cast<WCHAR>((static_cast<unsigned>(size) >> 16) & 0xFFFF));
    out.push_back(static_cast<WCHAR>(style));
    out.push_back(static_cast<WCHAR>(std::min<size_t>(faceLength, 0xFFFF)));
    out.insert(out.end(), face, face + std::min<size_t>(faceLength, 0xFFFF));
    out.insert(out.end(), os, os + osLength);
}

bool UnpackFontRecord(LPCWSTR record, int length, OrvFontInfo& out) {
    // The stored face length must fit in what follows the four header characters; otherwise the
    // copies below would read past the record. A null record from a failed lookup is refused here
    // too.
    if (!record || length < 4 || record[3] > length - 4) return false;
    out.size = static_cast<int>(static_cast<unsigned>(record[0]) | (static_cast<unsigned>(record[1]) << 16));
    out.style = record[2];
    out.face = CString(record + 4, record[3]);
    out.os = CString(record + 4 + record[3], length - 4 - record[3]);
    return true;
}

// The attributes of one "res" element, read in one pass over its attribute list; the first of
// duplicated names counts, as a lookup by name would find it.
struct ResourceEntry {
    // These point into the document's own text, so an entry must not outlive the document it was
    // read from.
    LPCWSTR type = nullptr, name = nullptr, style = nullptr, lang = nullptr, value = nullptr, file = nullptr,
            font = nullptr, size = nullptr, bold = nullptr, italic = nullptr, underline = nullptr, strikeout = nullptr,
            os = nullptr;

    explicit ResourceEntry(const CXmlNode& res) {
        for (CXmlAttribute a = res.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
            LPCWSTR* slot = Slot(a.GetName());
            if (slot && !*slot) *slot = a.GetValue();
        }
        // Missing attributes become empty text only after the loop, because a null slot is what
        // marks an attribute as not yet seen. Callers can then read the first character of any
        // field without a null test.
        for (LPCWSTR* field : {&type, &name, &style, &lang, &value, &file, &font, &size, &bold, &italic, &underline,
                               &strikeout, &os})
            if (!*field) *field = L"";
    }

private:
    LPCWSTR* Slot(LPCWSTR n) {
        // Switching on the first letter leaves at most three comparisons for an attribute. An
        // unknown name gives null and is ignored.
        switch (n[0]) {
        case L't': return SameText(n, L"type") ? &type : nullptr;
        case L'n': return SameText(n, L"name") ? &name : nullptr;
        case L'v': return SameText(n, L"value") ? &value : nullptr;
        case L'f': return SameText(n, L"file") ? &file : SameText(n, L"font") ? &font : nullptr;
        case L'l': return SameText(n, L"lang") ? &lang : nullptr;
        case L's':
            return SameText(n, L"style") ? &style : SameText(n, L"size") ? &size
                   : SameText(n, L"strikeout") ? &strikeout : nullptr;
        case L'b': return SameText(n, L"bold") ? &bold : nullptr;
        case L'i': return SameText(n, L"italic") ? &italic : nullptr;
        case L'u': return SameText(n, L"underline") ? &underline : nullptr;
        case L'o': return SameText(n, L"os") ? &os : nullptr;
        default: return nullptr;
        }
    }
};
}  // namespace

BOOL OrvSystem::ParseResourceDocument(CXmlDocument& doc, CString& style) {
    const CString language = GetLanguage();
    CString osName;            // asked for on the first font with an OS list
    std::vector<WCHAR> record;  // reused for every font record
    CXmlNode root = doc.GetChild(L"root");
    // Attribute texts are read in place; only what goes into a table is copied, once.
    for (CXmlNode res = root.GetChild(L"res"); res.IsValid(); res = res.GetNextNamedSibling(L"res")) {
        ResourceEntry e(res);
        // Tested against the style in force at this moment, so a defaultStyle entry affects only
        // the entries after it. An entry without a style always fits.
        const BOOL styleFits = !*e.style || currentStyle == e.style;
        if (SameText(e.type, L"res")) {
            if (*e.lang && language != e.lang) continue;
            if (!*e.file) continue;
            const CString file(e.file);
            // With an archive open the name stays as written, since ParseResourceXml tries the
            // disk folders itself and an entry name must not carry a folder prefix.
            CString included = (zipArchive || IsAbsolutePath(file)) ? file : GetExePath() + file;
            ParseResourceXml(included, style);
        } else if (SameText(e.type, L"cfg")) {
            configTable.SetAt(e.name, e.value);
            // The default counts only while no style is chosen. Both variables are set because
            // later includes receive style, and ParseResourceXml copies its argument over
            // currentStyle; an empty one would undo the choice.
            if (currentStyle.IsEmpty() && SameText(e.name, L"defaultStyle")) {
                currentStyle = e.value;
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
            // Each attribute adds its own bit, so bold with underline gives 1 + 4 = 5. Only the
            // lower-case text "true" switches one on.
            const int styleBits = (SameText(e.bold, L"true") ? 1 : 0) + (SameText(e.italic, L"true") ? 2 : 0) +
                                  (SameText(e.underline, L"true") ? 4 : 0) +
                                  (SameText(e.strikeout, L"true") ? 8 : 0);
            // The default-font rule only changes an empty face or one an old system lacks.
            const bool ruled = !*e.font || FaceNeedsDefaultRule(e.font);
            const CString face = ruled ? GetDefaultFont(e.font) : CString();
            PackFontRecord(record, ruled ? face.GetString() : e.font, _wtoi(e.size), styleBits, e.os);
            // Both lengths are passed explicitly because the record may contain zero characters.
            fontTable.SetAt(e.name, static_cast<int>(wcslen(e.name)), record.data(), static_cast<int>(record.size()));
        }
    }
    return TRUE;
}

// A missing name and an entry with an empty value look the same to the caller: both give empty
// text.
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
    // The "skin:" prefix is optional; Mid(5) drops exactly its five characters.
    if (StartsWith(name, L"skin:")) name = name.Mid(5);
    CString value;
    if (instance) instance->skinTable.Lookup(name, value);
    return value;
}

CString OrvSystem::GetString(CString name) {
    CString value;
    if (instance) instance->stringTable.Lookup(name, value);
    // References are expanded in the returned copy, not in the table, so a text changed through
    // SetString shows up in every string that refers to it at the next call.
    ExpandString(value);
    return value;
}

void OrvSystem::SetString(CString name, CString value) {
    if (instance) instance->stringTable.SetAt(name, value);
}

BOOL OrvSystem::GetFont(CString name, OrvFontInfo& out) {
    int length = 0;
    LPCWSTR record = instance ? instance->fontTable.PLookup(name.GetString(), name.GetLength(), &length) : nullptr;
    // The record is unpacked into a local first, so out keeps its former contents when the font is
    // missing.
    OrvFontInfo found;
    if (!UnpackFontRecord(record, length, found)) return FALSE;
    out.name = name;
    out.face = found.face;
    out.size = found.size;
    out.style = found.style;
    out.os = found.os;
    return TRUE;
}

// Replaces [name] references with entries of the string table, in place and from left to right.
// With APP set to "Orv", "About [APP]" has p = 6 and q = 10, looks up "APP" and becomes "About
// Orv". Unknown names keep their brackets.
void OrvSystem::ExpandString(CString& text) {
    if (!instance) return;
    int replacements = 0;
    int p = text.Find(L'[');
    while (p >= 0) {
        int q = text.Find(L']', p + 1);
        // Rules out both a missing closing bracket, where q is -1, and an empty pair "[]".
        if (q > p + 1) {
            const CString name = text.Mid(p + 1, q - p - 1);
            int valueLength = 0;
            LPCWSTR value = instance->stringTable.PLookup(name.GetString(), name.GetLength(), &valueLength);
            if (value) {
                // A text that refers to itself would grow without end: stop at a bound.
                const CString reference = L"[" + name + L"]";
                int count = 0;
                for (int at = text.Find(reference); at >= 0; at = text.Find(reference, at + reference.GetLength()))
                    ++count;
                // Worked out before the text is touched: three occurrences of "[A]" with a
                // ten-character value grow it by 3 * (10 - 3) = 21. The wide type keeps the
                // product from overflowing.
                const long long growth =
                    static_cast<long long>(count) * (valueLength - reference.GetLength());
                if (++replacements > MaxExpandReplacements ||
                    (growth > 0 && text.GetLength() + growth > MaxExpandedLength)) {
                    LogMessage(LOG_ERROR, L"OrvSystem::ExpandString stopped at [%s], references nested too deep",
                               name.GetString());
                    // The text keeps the replacements made so far, with the current reference
                    // still in it.
                    return;
                }
                const CString replacement(value, valueLength);
                text.Replace(reference, replacement);
            }
        }
        // The search resumes just after p, inside the inserted value, so references further into
        // that value are expanded in turn.
        p = text.Find(L'[', p + 1);
    }
}

// ---------------------------------------------------------------- system, language and font rules

CString OrvSystem::OSNameFor(DWORD platformId, DWORD major, DWORD minor) {
    // Pure mapping from version numbers: platform NT with 6.1 gives "win7". Versions outside the
    // table, such as 10.0, give empty text.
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
BOOL QueryVersion(OSVERSIONINFOEXW& info) {
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return TRUE;
    // A system that refuses the extended structure is asked again with the shorter size. The block
    // is cleared in between, so the members beyond the short form read as zero.
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    BOOL ok = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#pragma GCC diagnostic pop
    return ok;
}
}  // namespace

CString OrvSystem::GetOSName() {
    // From Windows 8.1 on, GetVersionExW reports 6.2 to a program whose manifest does not declare
    // the newer system, so "win8" can also stand for a later one.
    OSVERSIONINFOEXW info;
    if (!QueryVersion(info)) return L"";
    return OSNameFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

int OrvSystem::GetOSMajorVersion() {
    OSVERSIONINFOEXW info;
    // With version 0 GetDefaultFont follows its rule for old systems and answers Tahoma.
    if (!QueryVersion(info)) return 0;
    return static_cast<int>(info.dwMajorVersion);
}

BOOL OrvSystem::IsOSInList(CString list) { return OsListContains(list.GetString(), GetOSName()) ? TRUE : FALSE; }

CString OrvSystem::GetLanguage() {
    // An id of 0, or no service object, means the system's default language. Ids not listed below
    // become "en-us", so the result is never empty.
    LANGID id = instance ? instance->languageId : 0;
    if (id == 0) id = GetSystemDefaultLangID();
    switch (id) {
    case 0x0404:
    case 0x0C04:
    case 0x1004:
        return L"zh-tw";
    case 0x0804:
        return L"zh-cn";
    default:
        return L"en-us";
    }
}

CString OrvSystem::GetDefaultFont(CString face) {
    const int major = GetOSMajorVersion();
    // An empty face means Tahoma before version 6; from version 6 on it depends on the language. A
    // named face such as "Arial" comes back unchanged on every system.
    if (face.IsEmpty()) {
        if (major < 6) return L"Tahoma";
        return GetLanguage() == L"zh-cn" ? CString(YaHei) : CString(L"Segoe UI");
    }
    if (FaceNeedsDefaultRule(face) && major < 6) return L"Tahoma";
    return face;
}

// ---------------------------------------------------------------- archive cache

BYTE* OrvSystem::LoadZipFile(CString entryPath, DWORD& size) {
    size = 0;
    if (!instance || !instance->zipArchive) return nullptr;
    // The entry keeps its letter case for the archive search and the log; only the cache key is
    // lowered. The returned bytes belong to the cache, so callers must not free them.
    entryPath.Replace(L'\\', L'/');
    const CString key = ZipCacheKey(entryPath);
    if (const MemFileInfo* hit = instance->zipFileCache.PLookup(key)) {
        size = static_cast<DWORD>(hit->size);
        return hit->data;
    }
    int index = -1;
    ZipEntryInfo info;
    if (FindZipEntry(instance->zipArchive, entryPath, TRUE, &index, &info) != 0 || index < 0) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, not found file", entryPath.GetString());
        return nullptr;
    }
    // The declared size is checked before anything is allocated.
    const DWORD declared = info.uncompressedSize;
    // An empty entry counts as a failure, so a non-null result always comes with a size above
    // zero.
    if (declared == 0) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, file is empty", entryPath.GetString());
        return nullptr;
    }
    if (declared > MaxZipEntrySize) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, file too large", entryPath.GetString());
        return nullptr;
    }
    BYTE* block = instance->zipCachePool.Allocate(declared);
    if (!block) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, could not unzip file", entryPath.GetString());
        return nullptr;
    }
    unsigned result = UnzipEntryToBuffer(instance->zipArchive, index, block, declared, 3);
    if (result != 0 && result != 0x600) {
        // Nothing has been taken from the pool since Allocate, so this block is still the last one
        // and can be handed back.
        instance->zipCachePool.FreeLast(block);
        LogMessage(LOG_ERROR, L"Load zip file %s failed, could not unzip file", entryPath.GetString());
        return nullptr;
    }
    MemFileInfo cached;
    cached.data = block;
    cached.size = static_cast<int>(declared);
    instance->zipFileCache.SetAt(key, cached);
    size = declared;
    return block;
}

BOOL OrvSystem::GetZipFileCache(CString entryPath, MemFileInfo& out) {
    if (!instance) return FALSE;
    // Only the pointer and size are copied out; the bytes still belong to the cache. A miss does
    // not unpack the entry.
    return instance->zipFileCache.Lookup(ZipCacheKey(entryPath), out);
}

void OrvSystem::AddZipFileCache(CString entryPath, MemFileInfo info) {
    if (!instance) {
        // The cache takes ownership of the block in every case, so without a service object it is
        // freed here. The block must come from new[].
        delete[] info.data;
        return;
    }
    const CString key = ZipCacheKey(entryPath);
    if (MemFileInfo* old = instance->zipFileCache.PLookup(key)) {
        // The replaced block is freed only if it is a different one and was allocated on its own;
        // pool blocks are released together by Reset.
        if (old->data != info.data && !instance->zipCachePool.Owns(old->data)) delete[] old->data;
        *old = info;
        return;
    }
    instance->zipFileCache.SetAt(key, info);
}

void OrvSystem::ClearZipFileCache() {
    if (instance) instance->FreeZipFileCache();
}

void OrvSystem::FreeZipFileCache() {
    // The loop asks the pool which blocks it owns, so Reset must come after it. Every pointer
    // obtained from LoadZipFile is invalid from here on.
    for (auto& entry : zipFileCache)
        if (!zipCachePool.Owns(entry.second.data)) delete[] entry.second.data;
    zipFileCache.RemoveAll();
    zipCachePool.Reset();
}

// ---------------------------------------------------------------- skin files

BOOL OrvSystem::LoadXmlFile(CXmlDocument& doc, CString name) {
    if (StartsWith(name, L"xml:")) name = name.Mid(4);
    // A name without ".xml" is looked up as a key of the index; if it is not listed, the name
    // itself is tried as a file.
    if (name.Find(L".xml") < 0) {
        CString file;
        if (instance && instance->xmlFileTable.Lookup(name, file)) name = file;
    }
    CString path;
    if (FileExists(GetExePath() + name)) path = GetExePath() + name;
    else if (FileExists(GetXmlPath() + name)) path = GetXmlPath() + name;
    else if (IsAbsolutePath(name) && FileExists(name)) path = name;
    // Once a disk file is found it decides the result: if parsing fails, the archive is not tried.
    if (!path.IsEmpty()) return doc.LoadFile(path, XmlParseOptions) ? TRUE : FALSE;

    if (instance && instance->zipArchive) {
        DWORD size = 0;
        const BYTE* bytes = LoadZipFile(name, size);
        if (!bytes) bytes = LoadZipFile(L"xml\\" + name, size);
        if (!bytes) {
            LogMessage(LOG_ERROR, L"OrvSystem::LoadXmlFile %s failed, not found xml in zip file", name.GetString());
            return FALSE;
        }
        return ParseArchiveText(doc, bytes, size) ? TRUE : FALSE;
    }
    LogMessage(LOG_ERROR, L"OrvSystem::LoadXmlFile %s failed, not found xml file", name.GetString());
    return FALSE;
}

// FindSkinFile leaves diskPath empty for an archive hit, so testing it selects the loader by path
// or by bytes. The icon and bitmap functions below work the same way.
BOOL OrvSystem::LoadImageFile(CString file, BOOL useIcm, Gdiplus::Image*& image) {
    SkinFileSource src;
    if (!FindSkinFile(file, src)) return FALSE;
    if (!src.diskPath.IsEmpty()) return LoadImageFromFile(src.diskPath, useIcm, image);
    return LoadImageFromMemory(src.bytes, static_cast<int>(src.size), useIcm, image);
}

BOOL OrvSystem::LoadIconFile(CString file, HICON& icon) {
    SkinFileSource src;
    if (!FindSkinFile(file, src)) return FALSE;
    if (!src.diskPath.IsEmpty()) return LoadFileIcon(src.diskPath, icon);
    return LoadIconFromMemory(src.bytes, static_cast<int>(src.size), icon);
}

BOOL OrvSystem::LoadBitmapFile(CString file, CBitmap& bitmap, SIZE& size) {
    SkinFileSource src;
    if (!FindSkinFile(file, src)) return FALSE;
    if (!src.diskPath.IsEmpty()) return LoadBitmapFromFile(src.diskPath, bitmap, size);
    return LoadBitmapFromMemory(src.bytes, static_cast<int>(src.size), bitmap, size);
}

BOOL OrvSystem::LoadFileToBuffer(CString file, BYTE*& data, DWORD& size) {
    data = nullptr;
    size = 0;
    SkinFileSource src;
    if (!FindSkinFile(file, src)) return FALSE;
    if (!src.diskPath.IsEmpty()) return ReadWholeFile(src.diskPath, data, size);
    // The cached bytes are copied so that the caller owns the block in both cases and frees it
    // with delete[]. As in ReadWholeFile, one zero byte follows the data and is not counted in
    // size.
    BYTE* block = new (std::nothrow) BYTE[static_cast<size_t>(src.size) + 1]();
    if (!block) return FALSE;
    memcpy(block, src.bytes, src.size);
    data = block;
    size = src.size;
    return TRUE;
}

// ---------------------------------------------------------------- log front end

void OrvSystem::LogMessage(int level, LPCTSTR format, ...) {
    // The arguments are forwarded as a raw list with no type check, so they must match the format;
    // a CString is passed through GetString().
    if (!format) return;
    va_list args;
    va_start(args, format);
    CLogWriter::Write(level, format, args);
    va_end(args);
}

void OrvSystem::StartLog() {
    // A relative "logfile" goes under the executable's folder, an absolute one is used as it is;
    // missing or non-positive sizes and counts keep the writer's defaults.
    CLogWriter::Start(GetConfig(L"logfile"), GetExePath(), GetConfig(L"loglevel"), GetConfig(L"logFileSize"),
                      GetConfig(L"logFileNumber"), GetString(L"APP_NAME"), GetString(L"APP_VER"));
}

void OrvSystem::EndLog() { CLogWriter::End(); }

// Dialogs, handlers, lookups and control actions: OrvSystemDialogs.cpp and OrvSystemActions.cpp.

// ---------------------------------------------------------------- tasks

int OrvSystem::QueueNotifyMsgTask(CString text, UINT flags, CString title, int delayMs, int width, int height) {
    if (!instance) return 0;
    CTaskQueue& queue = instance->taskQueue;
    COrvNotifyMsgTask* task =
        new (std::nothrow) COrvNotifyMsgTask(TASK_TYPE_NOTIFY_MSG, text, flags, title, delayMs, width, height);
    int id = queue.AddTask(task);
    queue.Signal();
    return id;
}

LRESULT OrvSystem::RunTaskOnUiThread(Orvane::IBaseTask* task, CTaskQueue* queue) {
    return queue ? queue->HandOverToUiThread(task) : 0;
}

// ---------------------------------------------------------------- tray icon

namespace {

// Lies in the range from WM_USER (1024) up that windows use for their own messages. The shell
// sends it to the main dialog's window for events on the icon.
const UINT TrayCallbackMessage = 1028;
// Together with the window handle this number identifies the icon in later modify and delete
// calls.
const UINT TrayIconId = 1;

// A number is an icon resource of the module (copied, so every tray icon is ours to destroy);
// anything with a dot is a skin file.
HICON LoadTrayIconFrom(const CString& name) {
    HICON icon = nullptr;
    if (name.Find(L'.') < 0) {
        HICON shared = nullptr;
        if (LoadIconResource(static_cast<UINT>(_wtoi(name)), shared) && shared) icon = CopyIcon(shared);
    } else {
        OrvSystem::LoadIconFile(name, icon);
    }
    return icon;
}

void CopyTip(NOTIFYICONDATAW& data, const CString& tip) {
    // A tip that is too long is cut to fit, terminator included; without _TRUNCATE the runtime
    // would treat it as an invalid argument.
    wcsncpy_s(data.szTip, _countof(data.szTip), tip.GetString(), _TRUNCATE);
}

}  // namespace

BOOL OrvSystem::InitTray(COrvHandler* handler, CString icon, CString tip, CString menuXml) {
    CDlgBase* main = GetOrvDialog(0);
    // The icon is tied to the main dialog's window, so that dialog must exist before the tray can
    // be set up.
    if (!main) return FALSE;
    main->SetTrayHandler(handler);
    main->SetTrayMenuXml(menuXml);
    // The real size of the structure on this target, so the shell reads every member we fill.
    trayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    trayIconData.hWnd = main->GetSafeHwnd();
    trayIconData.uID = TrayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIconData.uCallbackMessage = TrayCallbackMessage;
    CString name = icon.IsEmpty() ? GetSkin(L"IDB_TRAY_ICON") : icon;
    if (name.IsEmpty()) return FALSE;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = LoadTrayIconFrom(name);
    CopyTip(trayIconData, tip.IsEmpty() ? GetString(L"APP_NAME") : tip);
    BOOL ok = FALSE;
    // Four attempts with a pause before each but the first, so the calling thread sleeps at most
    // 300 ms.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) Sleep(100);  // the shell may not be ready yet at log-on
        ok = Shell_NotifyIconW(NIM_ADD, &trayIconData);
        if (ok) break;
    }
    return ok;
}

BOOL OrvSystem::SetTrayTip(CString text) {
    if (trayIconData.cbSize == 0) return FALSE;
    // The flags tell the shell which members to read; the icon is left out and stays as it is.
    trayIconData.uFlags = NIF_MESSAGE | NIF_TIP;
    CString tip = GetString(L"APP_NAME");
    // The application name stays on the first line and the text goes below it.
    if (!text.IsEmpty()) tip += L"\n" + text;
    CopyTip(trayIconData, tip);
    return Shell_NotifyIconW(NIM_MODIFY, &trayIconData);
}

BOOL OrvSystem::SetTrayIcon(CString icon) {
    if (trayIconData.cbSize == 0) return FALSE;
    trayIconData.uFlags = NIF_ICON;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = LoadTrayIconFrom(icon);
    BOOL ok = FALSE;
    // Up to 11 immediate attempts, ending at the first success.
    for (int attempt = 0; attempt < 11 && !ok; ++attempt) ok = Shell_NotifyIconW(NIM_MODIFY, &trayIconData);
    return ok;
}

void OrvSystem::RemoveTray() {
    if (trayIconData.cbSize == 0) return;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = nullptr;
    Shell_NotifyIconW(NIM_DELETE, &trayIconData);
    // Cleared last, because NIM_DELETE finds the icon by the window and id stored here. The zero
    // cbSize then makes a second call return at once.
    ZeroMemory(&trayIconData, sizeof(trayIconData));
}

// ---------------------------------------------------------------- single-instance hand-over

namespace {

// The view is committed and readable for at least size bytes from its start. A mapping made by
// another process may be smaller than ours, or only reserved.
BOOL ViewHolds(const void* view, SIZE_T size) {
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(view, &info, sizeof(info)) != sizeof(info)) return FALSE;
    if (info.State != MEM_COMMIT) return FALSE;
    if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return FALSE;
    // The region is a run of pages with the same state and protection, so only bytes up to its end
    // count. Sizes are whole pages: a mapping slightly smaller than the record still passes if its
    // last page covers the rest.
    const BYTE* end = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    return end >= static_cast<const BYTE*>(view) && static_cast<SIZE_T>(end - static_cast<const BYTE*>(view)) >= size;
}

void CopyField(WCHAR* field, size_t count, const CString& text) {
    wcsncpy_s(field, count, text.GetString(), _TRUNCATE);
}

}  // namespace

BOOL OrvSystem::SendInterprocessMessage(UINT msg, WPARAM wParam, LPARAM lParam, CString appKey, CString text) {
    // Backed by the paging file, not a disk file. If the name already exists, the existing mapping
    // is opened with its own size, which is why ViewHolds checks the view before anything is
    // written.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, INTERPROCESS_MAPPING_SIZE,
                                        INTERPROCESS_MAPPING_NAME);
    if (!mapping) return FALSE;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        return FALSE;
    }
    std::unique_ptr<InterprocessMsg> record(new (std::nothrow) InterprocessMsg());
    BOOL fits = ViewHolds(view, sizeof(InterprocessMsg));
    if (!record || !fits) {
        if (!fits) LogMessage(LOG_ERROR, L"SendInterprocessMessage: the shared mapping is too small");
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return FALSE;
    }
    CopyField(record->key, _countof(record->key), appKey);
    record->controlId = INTERPROCESS_CONTROL_ID;
    // The record has fixed 32-bit fields, so only the low half of a 64-bit value is kept. Pointers
    // cannot be passed this way.
    record->msg = static_cast<int32_t>(msg);
    record->wParam = static_cast<int32_t>(wParam);
    record->lParam = static_cast<int32_t>(lParam);
    CopyField(record->text, _countof(record->text), text);
    memcpy(view, record.get(), sizeof(InterprocessMsg));
    DWORD_PTR result = 0;
    // wParam must carry the receiver's application id, which ReceiveInterprocessMessage compares
    // first. The mapping may vanish when its last handle closes, so the receiver has to read it
    // during this call; the 200 ms limit applies to each window. The TRUE returned below means the
    // record was published, not that a program accepted it.
    SendMessageTimeoutW(HWND_BROADCAST, WM_ORVANE_APPLICATION, wParam, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return TRUE;
}

BOOL OrvSystem::ReadInterprocessMessage(InterprocessMsg& out) {
    ZeroMemory(&out, sizeof(out));
    // Only an existing mapping is read: the receiver never creates one.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    if (!mapping) return FALSE;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    BOOL ok = view && ViewHolds(view, sizeof(InterprocessMsg));
    if (ok) memcpy(&out, view, sizeof(InterprocessMsg));
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    if (!ok) {
        LogMessage(LOG_ERROR, L"ReadInterprocessMessage: the shared mapping is missing or too small");
        ZeroMemory(&out, sizeof(out));
        return FALSE;
    }
    // The writer is another process: trust no terminator.
    out.key[_countof(out.key) - 1] = 0;
    out.controlName[_countof(out.controlName) - 1] = 0;
    out.text[_countof(out.text) - 1] = 0;
    // An empty key means no message.
    if (out.key[0] == 0) return FALSE;
    return TRUE;
}

LRESULT OrvSystem::ReceiveInterprocessMessage(WPARAM appIdParam) {
    // The id is compared first, so a broadcast meant for another program costs no mapping access.
    // After that the key in the record must equal the configured appMutex.
    if (static_cast<UINT>(appIdParam) != appId) return 0;
    std::unique_ptr<InterprocessMsg> record(new (std::nothrow) InterprocessMsg());
    if (!record || !ReadInterprocessMessage(*record)) return 0;
    if (CString(record->key) != GetConfig(L"appMutex")) return 0;
    // The handler's lParam is the address of the whole record, valid only during this call, not
    // the lParam that was sent. The detour through UINT keeps a negative wParam from being
    // sign-extended in a 64-bit build: -1 arrives as 0xFFFFFFFF.
    CallOrvHandler(static_cast<UINT>(record->controlId), CString(record->controlName), static_cast<UINT>(record->msg),
                   static_cast<WPARAM>(static_cast<UINT>(record->wParam)), reinterpret_cast<LPARAM>(record.get()));
    return 1;
}

// ---------------------------------------------------------------- window background exchange

namespace {
const UINT SkinWndId = 905;
const LPCWSTR SkinWndName = L"skin.wnd";
// The code decides what the other arguments mean: the two reads pass addresses for the handler to
// fill, while BkStore passes the value itself, or the address of the file name.
enum { BkReadKind = 1, BkReadValue = 2, BkStore = 3 };
}  // namespace

LRESULT OrvSystem::SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, CString file) {
    COrvHandler* handler = GetOrvHandler(0);
    if (!handler) return 0;
    // Only the argument that matches kind is passed on. The file name goes as the address of this
    // function's own copy, so the handler must copy the text before returning. Any other kind
    // returns 1 without asking the handler.
    switch (kind) {
    case 0:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkStore, 0, static_cast<LPARAM>(pictureIndex));
    case 1:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkStore, 1, static_cast<LPARAM>(colour));
    case 2:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkStore, 2, reinterpret_cast<LPARAM>(&file));
    default:
        return 1;
    }
}

LRESULT OrvSystem::GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file) {
    COrvHandler* handler = GetOrvHandler(0);
    if (!handler) return 0;
    // First the handler reports the kind, then a second message fetches the matching value. Only
    // that output is written; the others keep what the caller put there.
    if (!handler->OnOrvMessage(SkinWndId, SkinWndName, BkReadKind, reinterpret_cast<WPARAM>(&kind), 0)) return 0;
    switch (kind) {
    case 0:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkReadValue, 0, reinterpret_cast<LPARAM>(&pictureIndex));
    case 1:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkReadValue, 1, reinterpret_cast<LPARAM>(&colour));
    case 2:
        return handler->OnOrvMessage(SkinWndId, SkinWndName, BkReadValue, 2, reinterpret_cast<LPARAM>(&file));
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- programs and paths

namespace {

// Waits for the handle while still serving messages sent to this thread's windows, so a thread
// that sends to us (the task thread's hand-over) is not blocked behind the child.
void WaitServingSent(HANDLE handle) {
    for (;;) {
        DWORD rc = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (rc == WAIT_OBJECT_0) return;
        // With one handle in the list, this result means a sent message is waiting, not that the
        // program has ended.
        if (rc == WAIT_OBJECT_0 + 1) {
            MSG msg;
            // Peeking is enough to deliver sent messages to their windows. Posted messages and
            // input stay in the queue, so the user interface does not react to them during the
            // wait.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"ExecuteProcess: waiting for the program failed (%lu)",
                              GetLastError());
        return;
    }
}

}  // namespace

BOOL OrvSystem::ExecuteProcess(CString program, CString parameters, BOOL elevated, BOOL wait) {
    if (program.IsEmpty()) {
        LogMessage(LOG_ERROR, L"ExecuteProcess: no program given");
        return FALSE;
    }
    HANDLE process = nullptr;
    BOOL started = FALSE;
    if (elevated) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        // Without this flag the shell returns no process handle, and there would be nothing to
        // wait on.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = program.GetString();
        info.lpParameters = parameters.IsEmpty() ? nullptr : parameters.GetString();
        info.nShow = SW_SHOWNORMAL;
        started = ShellExecuteExW(&info);
        if (started) process = info.hProcess;
    } else {
        // The quotes keep a path with spaces together as the first argument, as in "C:\My
        // Apps\a.exe" followed by the parameters.
        CString commandLine = L"\"" + program + L"\"";
        if (!parameters.IsEmpty()) commandLine += L" " + parameters;
        // CreateProcessW may write into its command line, so it gets a writable copy; the + 1
        // takes the terminator along.
        std::vector<wchar_t> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        started = CreateProcessW(program, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
        if (started) {
            if (info.hThread) CloseHandle(info.hThread);
            process = info.hProcess;
        }
    }
    // Also reached when the user declines the elevation prompt.
    if (!started) {
        LogMessage(LOG_ERROR, L"ExecuteProcess %s failed, errorcode is %lu", program.GetString(), GetLastError());
        return FALSE;
    }
    // The shell may start a program without giving a handle (for example through DDE).
    if (process) {
        if (wait) WaitServingSent(process);
        // Closing the handle does not end the program. TRUE means it was started; its exit code is
        // not read.
        CloseHandle(process);
    }
    return TRUE;
}

BOOL OrvSystem::CanonicalizePath(CString& path) {
    // PathCanonicalizeW works on buffers of MAX_PATH characters, so longer input is refused. For
    // example "C:\a\..\b" becomes "C:\b"; on failure path keeps its old text.
    if (path.GetLength() >= MAX_PATH) return FALSE;
    wchar_t buffer[MAX_PATH] = {};
    if (!PathCanonicalizeW(buffer, path)) return FALSE;
    buffer[MAX_PATH - 1] = 0;
    path = buffer;
    return TRUE;
}

// ---------------------------------------------------------------- UI plug-ins

namespace {

#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
// Supplied for SDK headers that lack these names. Whether the running system accepts the flags is
// found out in LoadPluginLibrary.
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

// The address from GetProcAddress carries no type, so the plug-in's CreateObject must match this
// signature and calling convention exactly.
typedef void*(__cdecl* CreateObjectProc)(LPCWSTR interfaceName, int* result, int reserved);

CString FullPathOf(const CString& path) {
    // Asked with no buffer, the function returns the length including the terminator; the second
    // call returns it without. A second result that does not fit means the path changed in
    // between, and empty text is returned.
    DWORD need = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (need == 0) return CString();
    std::vector<wchar_t> buffer(need + 1);
    DWORD got = GetFullPathNameW(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (got == 0 || got >= buffer.size()) return CString();
    return CString(buffer.data());
}

// The plug-in's full path, which must lie inside the executable's folder.
BOOL ResolvePluginPath(const CString& file, CString& full) {
    CString folder = FullPathOf(OrvSystem::GetExePath());
    if (folder.IsEmpty()) return FALSE;
    // The closing backslash makes the comparison stop at a folder boundary: without it "C:\App"
    // would also match "C:\AppOther\x.dll".
    if (folder.Right(1) != L"\\") folder += L"\\";
    CString candidate = PathIsRelativeW(file) ? OrvSystem::GetExePath() + file : file;
    // Resolving ".." before the comparison matters: with the folder "C:\App\", the name "..\x.dll"
    // becomes "C:\x.dll" and is refused.
    full = FullPathOf(candidate);
    if (full.GetLength() <= folder.GetLength()) return FALSE;
    return _wcsnicmp(full.GetString(), folder.GetString(), folder.GetLength()) == 0;
}

// Dependencies come from the plug-in's own folder and the system folders, never the current one.
HMODULE LoadPluginLibrary(const CString& path) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Systems that export AddDllDirectory also understand the LOAD_LIBRARY_SEARCH flags.
    BOOL safeSearch = kernel && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    HMODULE module = nullptr;
    if (safeSearch) {
        module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        // Only a refusal of the flags themselves leads to the older method below. Any other error
        // is final, and its code stays in place for the caller's log line.
        if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    }
    // This flag needs an absolute path, which ResolvePluginPath supplies.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

BOOL OrvSystem::LoadPluginFile(CString file, CString interfaceName, HMODULE& module, void*& object) {
    // Both outputs stay null on every failure. On success the caller holds both, and the module
    // must stay loaded as long as the object is used, because the object's code lives in it.
    module = nullptr;
    object = nullptr;
    if (file.Find(L".dll") < 0) {
        // A name without ".dll" is a key into the same table that maps XML names to files.
        CString listed;
        if (xmlFileTable.Lookup(file, listed)) file = listed;
    }
    CString full;
    if (file.IsEmpty() || !ResolvePluginPath(file, full)) {
        LogMessage(LOG_ERROR, L"Load UI plugin %s refused, the path leaves the program folder", file.GetString());
        return FALSE;
    }
    if (FileExists(full)) {
        module = LoadPluginLibrary(full);
    } else {
        // Gives the shared failure message below a meaningful code instead of one left over from
        // an earlier call.
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    if (!module) {
        LogMessage(LOG_ERROR, L"Load UI plugin %s failed, errorcode is %lu", file.GetString(), GetLastError());
        return FALSE;
    }
    CreateObjectProc create = reinterpret_cast<CreateObjectProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "CreateObject")));
    if (!create) {
        FreeLibrary(module);
        module = nullptr;
        LogMessage(LOG_ERROR, L"Load UI plugin %s failed, not found CreateObject function", file.GetString());
        return FALSE;
    }
    LogMessage(LOG_DEBUG, L"Load UI plugin %s succ", file.GetString());
    int result = 0;
    // A null object alone decides failure; the value written to result is not examined.
    object = create(interfaceName.GetString(), &result, 0);
    if (object) {
        LogMessage(LOG_DEBUG, L"Create UI plugin %s - %s object succ", file.GetString(), interfaceName.GetString());
        return TRUE;
    }
    // No object was created, so nothing depends on the library's code and it can be unloaded.
    FreeLibrary(module);
    module = nullptr;
    LogMessage(LOG_ERROR, L"Create UI plugin %s - %s object failed", file.GetString(), interfaceName.GetString());
    return FALSE;
}

// ---------------------------------------------------------------- application timers

// The application timers run on the main dialog's timer part; its named ticks reach every
// handler on the user-interface thread, and they end with that dialog.
UINT OrvSystem::AddOrvTimer(UINT elapseMs, CString name, BOOL notifyByName) {
    // Dialog 0 is the main dialog. Without a service object or that dialog no timer is started and
    // the returned id is 0.
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    return main ? main->StartTimer(elapseMs, name, notifyByName) : 0;
}

void OrvSystem::RemoveOrvTimer(CString name) {
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    if (main) main->StopTimerByName(name);
}

int OrvSystem::RemoveOrvTimerById(UINT timerId) {
    CDlgBase* main = instance ? instance->GetOrvDialog(0) : nullptr;
    return main ? main->StopTimer(timerId) : 0;
}
