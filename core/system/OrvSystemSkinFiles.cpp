// The service object: the archive cache and the search for skin files (XML, images, icons, data).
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
#include "core/runtime/CStartupTrace.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>
#include "core/system/SkinFileHelpers.h"

using namespace SkinFileHelpers;

namespace {

// The whole file in a new[] block followed by one zero byte; the caller frees it.
BOOL ReadWholeFile(const CString& path, BYTE*& data, DWORD& size) {
    // Both outputs are cleared before anything can fail, so a caller that gets FALSE holds a null
    // pointer and size 0.
    data = nullptr;
    size = 0;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER length;
    // Lengths from 0 to 0x7FFFFFFE pass, so the casts to DWORD lose nothing and the extra byte
    // cannot overflow the count. An empty file succeeds: it gets a one-byte block, the read loop
    // is skipped and 0 equals 0, so data is non-null with size 0.
    BOOL ok = GetFileSizeEx(file, &length) && length.QuadPart < 0x7FFFFFFF;
    // The trailing () zeroes the block, which supplies the closing zero byte without a separate
    // write.
    BYTE* block = ok ? new (std::nothrow) BYTE[static_cast<size_t>(length.QuadPart) + 1]() : nullptr;
    DWORD total = 0;
    if (block) {
        // ReadFile may deliver less than asked, so reading goes on from block + total. Zero bytes
        // before the measured length means the file ended early; total then stays short and the
        // load fails rather than returning part of a file.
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
        // The block may be null here when the size or the allocation failed; delete[] accepts
        // that.
        delete[] block;
        return FALSE;
    }
    data = block;
    size = total;
    return TRUE;
}

// One name for one skin file however its name is written (case, slashes).
CString UndecodableImageKey(CString file) {
    file.Replace(L'/', L'\\');
    file.MakeLower();
    return file;
}

// Where one of the shared skin-file searches found its data.
struct SkinFileSource {
    // After a successful search either diskPath is filled or bytes is set, not both. The loaders
    // test diskPath first and turn to bytes only when it is empty.
    CString diskPath;             // set when found on disk
    const BYTE* bytes = nullptr;  // set when found in the archive (cache-owned)
    DWORD size = 0;
};

// The disk file that stands for a skin file: beside the program first, then the name itself when
// it is absolute, then the program's "skins\" folder.
BOOL FindSkinFileOnDisk(const CString& file, CString& diskPath) {
    // An empty name would otherwise turn into the bare resource folder path in the check below.
    if (file.IsEmpty()) return FALSE;
    CString path = OrvSystem::GetResourcePath() + file;
    if (FileExists(path)) {
        diskPath = path;
        return TRUE;
    }
    if (IsAbsolutePath(file) && FileExists(file)) {
        diskPath = file;
        return TRUE;
    }
    // The loose skin finds what its archive form finds under "skins\" too, so a bare picture name
    // serves both forms alike.
    if (IsAbsolutePath(file)) return FALSE;
    // For example "logo.png", missing beside the program, is looked for as "skins\logo.png" under
    // the resource path.
    path = OrvSystem::GetResourcePath() + L"skins\\" + file;
    if (!FileExists(path)) return FALSE;
    diskPath = path;
    return TRUE;
}

// The disk is searched before the archive, so a loose file overrides the packed one of the same
// name. Bytes from the archive stay the property of the cache: callers must not free them or keep
// them past a clearing of the cache.
BOOL FindSkinFile(const CString& file, SkinFileSource& src, BOOL logMissing = TRUE) {
    if (file.IsEmpty()) return FALSE;
    if (FindSkinFileOnDisk(file, src.diskPath)) return TRUE;
    if (!OrvSystem::HasInstance()) return FALSE;
    DWORD size = 0;
    // Both calls try the plain name and then the one under "skins\". They differ only in whether a
    // miss under both names is logged; an entry that exists but is empty, too large or cannot be
    // unpacked is logged either way.
    const BYTE* bytes = logMissing ? OrvSystem::LoadZipFileUnderEither(file, L"skins\\" + file, size)
                                   : OrvSystem::FindZipFileQuietly(file, L"skins\\" + file, size);
    if (!bytes) return FALSE;
    src.bytes = bytes;
    src.size = size;
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- archive cache

BYTE* OrvSystem::LoadZipFile(CString entryPath, DWORD& size) { return LoadZipEntry(std::move(entryPath), size, TRUE); }

BYTE* OrvSystem::FindZipFileQuietly(CString first, CString second, DWORD& size) {
    BYTE* bytes = LoadZipEntry(std::move(first), size, FALSE);
    return bytes ? bytes : LoadZipEntry(std::move(second), size, FALSE);
}

BYTE* OrvSystem::LoadZipFileUnderEither(CString first, CString second, DWORD& size) {
    // The first name is passed as a copy, not moved, because the message below still needs it.
    BYTE* bytes = LoadZipEntry(first, size, FALSE);
    if (!bytes) bytes = LoadZipEntry(std::move(second), size, FALSE);
    if (!bytes && instance && instance->zipArchive)
        LogMessage(LOG_ERROR, L"Load zip file %s failed, not found file", first.GetString());
    return bytes;
}

// Returns the unpacked entry from the cache, unpacking it on first use. The block belongs to the
// cache, and later calls for the same key return the same pointer until the cache is cleared or
// the entry is replaced. The logMissing flag silences only the not-found message.
BYTE* OrvSystem::LoadZipEntry(CString entryPath, DWORD& size, BOOL logMissing) {
    size = 0;
    if (!instance || !instance->zipArchive) return nullptr;
    // The slashes are unified before the key is built, so "xml\a.xml" and "xml/a.xml" share one
    // cache entry.
    entryPath.Replace(L'\\', L'/');
    const CString key = ZipCacheKey(entryPath);
    if (const MemFileInfo* hit = instance->zipFileCache.PLookup(key)) {
        size = static_cast<DWORD>(hit->size);
        return hit->data;
    }
    int index = -1;
    ZipEntryInfo info;
    if (FindZipEntry(instance->zipArchive, entryPath, TRUE, &index, &info) != 0 || index < 0) {
        if (logMissing) LogMessage(LOG_ERROR, L"Load zip file %s failed, not found file", entryPath.GetString());
        return nullptr;
    }
    // The declared size is checked before anything is allocated.
    const DWORD declared = info.uncompressedSize;
    // Refusing empty entries here also means a non-null result always has a size above 0 when it
    // was unpacked by this method.
    if (declared == 0) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, file is empty", entryPath.GetString());
        return nullptr;
    }
    if (declared > MaxZipEntrySize) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, file too large", entryPath.GetString());
        return nullptr;
    }
    // Past the pool's bound nothing more is kept: the first entry refused is logged, the rest fail quietly.
    if (!instance->zipCachePool.HasRoomFor(declared)) {
        if (!instance->zipCacheFullLogged)
            LogMessage(LOG_ERROR, L"Load zip file %s failed, the cache of unpacked files is full (%u MB)",
                       entryPath.GetString(),
                       static_cast<unsigned>(CZipCachePool::BlockSize * CZipCachePool::MaxBlocks >> 20));
        // The flag stays set until FreeZipFileCache clears it, so the message can appear once
        // again after each clearing.
        instance->zipCacheFullLogged = true;
        return nullptr;
    }
    BYTE* block = instance->zipCachePool.Allocate(declared);
    if (!block) {
        LogMessage(LOG_ERROR, L"Load zip file %s failed, could not unzip file", entryPath.GetString());
        return nullptr;
    }
    unsigned result = UnzipEntryToBuffer(instance->zipArchive, index, block, declared, 3);
    // Results 0 and 0x600 both count as success. On any other, the block goes back to the pool;
    // nothing else was allocated since in this method, so it is still the last one, as FreeLast
    // needs.
    if (result != 0 && result != 0x600) {
        instance->zipCachePool.FreeLast(block);
        LogMessage(LOG_ERROR, L"Load zip file %s failed, could not unzip file", entryPath.GetString());
        return nullptr;
    }
    MemFileInfo cached;
    cached.data = block;
    cached.size = static_cast<int>(declared);
    // The entry is stored only after unpacking succeeded, so a failed one leaves no trace and is
    // tried afresh on the next request.
    instance->zipFileCache.SetAt(key, cached);
    size = declared;
    return block;
}

// Only asks the cache and never unpacks. The data pointer handed out still belongs to the cache.
BOOL OrvSystem::GetZipFileCache(CString entryPath, MemFileInfo& out) {
    if (!instance) return FALSE;
    return instance->zipFileCache.Lookup(ZipCacheKey(entryPath), out);
}

// Takes over info.data, which must come from new[] unless it is a pool block, since the cache
// later releases it with delete[]. Without an instance there is no cache to own it, so it is
// released at once.
void OrvSystem::AddZipFileCache(CString entryPath, MemFileInfo info) {
    if (!instance) {
        delete[] info.data;
        return;
    }
    const CString key = ZipCacheKey(entryPath);
    if (MemFileInfo* old = instance->zipFileCache.PLookup(key)) {
        // Adding the same pointer again only renews the record; deleting it would leave the entry
        // pointing at freed memory. Pool blocks are not freed singly, as they are parts of the
        // pool's memory.
        if (old->data != info.data && !instance->zipCachePool.Owns(old->data)) delete[] old->data;
        *old = info;
        return;
    }
    instance->zipFileCache.SetAt(key, info);
}

void OrvSystem::ClearZipFileCache() {
    if (instance) instance->FreeZipFileCache();
}

// Blocks added from outside are deleted first, while the pool can still tell which ones are its
// own; Reset comes after that. Every pointer obtained earlier from the cache is invalid
// afterwards.
void OrvSystem::FreeZipFileCache() {
    for (auto& entry : zipFileCache)
        if (!zipCachePool.Owns(entry.second.data)) delete[] entry.second.data;
    zipFileCache.RemoveAll();
    zipCachePool.Reset();
    zipCacheFullLogged = false;
}

// ---------------------------------------------------------------- skin files

BOOL OrvSystem::LoadXmlFile(CXmlDocument& doc, CString name, CString* lookedFor) {
    CStartupTrace::Scope trace(CStartupTrace::PHASE_XML);
    if (lookedFor) lookedFor->Empty();
    if (StartsWith(name, L"xml:")) name = name.Mid(4);
    // A name without ".xml" is treated as a key, and a miss in the table leaves it unchanged. Find
    // is case-sensitive, so "MAIN.XML" goes through the table too.
    if (name.Find(L".xml") < 0) {
        CString file;
        if (instance && instance->xmlFileTable.Lookup(name, file)) name = file;
    }
    CString path;
    if (FileExists(GetExePath() + name))
        path = GetExePath() + name;
    else if (FileExists(GetXmlPath() + name))
        path = GetXmlPath() + name;
    else if (IsAbsolutePath(name) && FileExists(name))
        path = name;
    // The first disk file found decides the result: if it does not parse, the archive is not
    // tried.
    if (!path.IsEmpty()) return doc.LoadFile(path, XmlParseOptions) ? TRUE : FALSE;

    const BOOL archive = instance && instance->zipArchive;
    if (archive) {
        DWORD size = 0;
        CString entry = name;
        // Asked quietly because the name under "xml\" may still succeed. The variable entry keeps
        // the name that matched, for the "zip:" label given to the parser.
        const BYTE* bytes = LoadZipEntry(entry, size, FALSE);
        if (!bytes) {
            entry = L"xml\\" + name;
            bytes = LoadZipEntry(entry, size, FALSE);
        }
        if (bytes) return ParseArchiveText(doc, bytes, size, L"zip:" + entry) ? TRUE : FALSE;
    }
    // A caller that passes lookedFor gets the searched places as text and does its own reporting,
    // so nothing is logged here. The text stays empty when a file was found but failed to parse,
    // which tells the two failures apart.
    if (lookedFor) {
        *lookedFor = GetExePath() + name + L", " + GetXmlPath() + name;
        if (archive) *lookedFor += L", and " + name + L" and xml\\" + name + L" in the skin's archive";
        return FALSE;
    }
    if (archive)
        LogMessage(LOG_ERROR, L"OrvSystem::LoadXmlFile %s failed, not found xml in zip file", name.GetString());
    else
        LogMessage(LOG_ERROR, L"OrvSystem::LoadXmlFile %s failed, not found xml file", name.GetString());
    return FALSE;
}

OrvSystem::ImageFileState OrvSystem::ImageFileStateOf(const CString& diskPath) {
    ImageFileState state;
    // An empty path yields the default state, which stands for a picture that is not on disk.
    if (diskPath.IsEmpty()) return state;
    state.onDisk = true;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(diskPath, GetFileExInfoStandard, &data)) {
        // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
        state.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        state.lastWrite =
            (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    }
    return state;
}

BOOL OrvSystem::LoadImageFile(CString file, BOOL useIcm, Gdiplus::Image*& image, BOOL logMissing) {
    // A picture already known to be bad fails here without another decode or message.
    if (IsUndecodableImage(file)) return FALSE;
    SkinFileSource src;
    if (!FindSkinFile(file, src, logMissing)) return FALSE;
    // Read before the decode: a file written anew during it is then tried again next time.
    const ImageFileState state = ImageFileStateOf(src.diskPath);
    const BOOL decoded = !src.diskPath.IsEmpty()
                             ? LoadImageFromFile(src.diskPath, useIcm, image)
                             : LoadImageFromMemory(src.bytes, static_cast<int>(src.size), useIcm, image);
    // Without an instance there is no list to remember failures in, so the plain result is
    // returned.
    if (!instance) return decoded;
    if (decoded) {
        // A picture that decodes after an earlier failure is taken off the list.
        if (!instance->undecodableImages.empty()) instance->undecodableImages.erase(UndecodableImageKey(file));
        return TRUE;
    }
    // Every control naming a damaged picture would decode it again and say so again.
    instance->undecodableImages[UndecodableImageKey(file)] = state;
    LogMessage(LOG_ERROR, L"image %s could not be read or decoded; it is tried again once it changes or a skin loads",
               file.GetString());
    return FALSE;
}

BOOL OrvSystem::IsUndecodableImage(CString file) {
    if (!instance || instance->undecodableImages.empty()) return FALSE;
    const auto failed = instance->undecodableImages.find(UndecodableImageKey(file));
    if (failed == instance->undecodableImages.end()) return FALSE;
    CString diskPath;
    // The result is ignored on purpose: when nothing is on disk, diskPath stays empty and gives
    // the default state. That matches a failure recorded for an archive picture, until a disk file
    // of that name appears and the picture is tried again.
    FindSkinFileOnDisk(file, diskPath);
    return ImageFileStateOf(diskPath) == failed->second ? TRUE : FALSE;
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

// The caller owns the returned block and releases it with delete[], whether it came from disk or
// from the archive.
BOOL OrvSystem::LoadFileToBuffer(CString file, BYTE*& data, DWORD& size) {
    data = nullptr;
    size = 0;
    SkinFileSource src;
    if (!FindSkinFile(file, src)) return FALSE;
    if (!src.diskPath.IsEmpty()) return ReadWholeFile(src.diskPath, data, size);
    // One zeroed byte follows the data but is not counted: 10 bytes of content take an 11-byte
    // block and report size 10.
    BYTE* block = new (std::nothrow) BYTE[static_cast<size_t>(src.size) + 1]();
    if (!block) return FALSE;
    // The bytes are copied because the cache keeps its own block and may drop it while the caller
    // still uses the data.
    memcpy(block, src.bytes, src.size);
    data = block;
    size = src.size;
    return TRUE;
}
