// Benchmark: reads every entry of a 2,000-entry, 20 MiB skin archive through the service object's
// entry cache and prints the time against inflating the same entries straight with zlib.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "core/system/OrvSystem.h"
#include "core/skin/CZipArchive.h"
#include "tests/core/ZipTestData.h"
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kEntries = 2000;
const size_t kTotalBytes = 20u << 20;
// Each best-of figure is the minimum over this many rounds, so one slow round does not spoil it.
const int kRounds = 9;

// Linear congruential generator with a fixed seed: each run draws the same sizes and contents, so
// runs stay comparable. The state wraps modulo 2^32, and Next drops the low 8 bits, which repeat
// with short periods in such a generator.
struct Rng {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Text-like data: words from a small vocabulary, numbers and a few random bytes.
std::string MakeData(Rng& rng, size_t size) {
    static const char* const words[] = {"button", "width", "height", "image",   "skin",
                                        "text",   "pos",   "left",   "top",     "right",
                                        "bottom", "font",  "color",  "#FF00AA", "<res type=\"img\"",
                                        "/>",     "name=", "value=", "\r\n",    "  "};
    std::string out;
    // The loop overshoots by less than one token and its space, at most 16 bytes, so the 32 spare
    // bytes prevent a reallocation.
    out.reserve(size + 32);
    while (out.size() < size) {
        uint32_t r = rng.Next();
        // The order of the tests matters for multiples of both 7 and 11: 77 becomes the number
        // "77". 22 gives four random bytes, and 23 falls through to words[23 % 20], which is
        // "image".
        if (r % 7 == 0) {
            out += std::to_string(r % 100000);
        } else if (r % 11 == 0) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>(rng.Next() & 0xFF);
        } else {
            out += words[r % (sizeof(words) / sizeof(words[0]))];
        }
        out += ' ';
    }
    // Cuts the overshoot, even in mid-word, since main compares unpacked lengths with exactly this
    // size.
    out.resize(size);
    return out;
}

CString MakeTempFolder() {
    wchar_t base[MAX_PATH] = {0};
    GetTempPathW(MAX_PATH, base);
    CString folder;
    // The process id keeps simultaneous runs apart. GetTempPathW ends its path with a backslash,
    // and this one does too, so main can append the file name directly.
    folder.Format(L"%sorv_bench_archive_%lu\\", base, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    return folder;
}

bool WriteFileBytes(const CString& path, const ZipBytes& bytes) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    // A short write counts as failure too, or a truncated archive would be measured.
    return ok && written == bytes.size();
}

}  // namespace

int main() {
    Rng rng;
    ZipTestData zip;
    // Added first, so it takes position 0 in the layout and skin entry i sits at i + 1. Its value
    // "1" is what the GetConfig check below looks for.
    zip.AddDeflated("xml/resource.xml", "<root><res type=\"cfg\" name=\"bench\" value=\"1\"/></root>");
    // Sizes from 512 bytes to about 20 KiB, scaled so that they add up to the total.
    std::vector<size_t> sizes(kEntries);
    double weightSum = 0;
    std::vector<double> weights(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // Weights run from 1.0 to 40.96 in steps of 0.04.
        weights[i] = 1.0 + (rng.Next() % 1000) / 25.0;
        weightSum += weights[i];
    }
    std::vector<std::string> names;
    std::vector<size_t> expected;
    size_t total = 0;
    for (int i = 0; i < kEntries; ++i) {
        // With a weight sum near 42,000, a weight of 1.0 comes to about 499 bytes and is raised to
        // 512. This floor and the truncation make the sum differ slightly from kTotalBytes, so the
        // real total is kept for the report.
        size_t size = std::max<size_t>(512, static_cast<size_t>(kTotalBytes * weights[i] / weightSum));
        char name[64];
        // The running number makes each name unique: 41 gives skins/set01/Item_0041.png.
        snprintf(name, sizeof(name), "skins/set%02d/Item_%04d.%s", i % 40, i, (i % 3) ? "png" : "xml");
        names.push_back(name);
        expected.push_back(size);
        total += size;
        zip.AddDeflated(name, MakeData(rng, size));
    }
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);

    const CString folder = MakeTempFolder();
    const CString uiPath = folder + L"bench.ui";
    if (!WriteFileBytes(uiPath, bytes)) {
        printf("could not write the archive\n");
        return 1;
    }
    // The folder is set before the object is made, because the constructor gets only the bare file
    // name. The pointer is not kept: the rest of main goes through static members, up to Release.
    OrvSystem::SetExePath(folder);
    new OrvSystem(nullptr, 0x0409, L"bench.ui", 1, 0, L"");
    if (OrvSystem::GetConfig(L"bench") != L"1") {
        printf("the archive's index was not read\n");
        return 1;
    }

    std::vector<CString> wideNames;
    // Converted ahead of time, so the timed loops do not pay for it.
    for (const std::string& n : names) wideNames.push_back(CString::FromAnsi(n.c_str(), static_cast<int>(n.size())));

    // Direct: raw inflate of each entry's data into one preallocated buffer.
    std::vector<unsigned char> buffer(*std::max_element(expected.begin(), expected.end()));
    double bestDirect = 1e9, bestCache = 1e9, coldCache = 0;
    unsigned long long checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = BenchSeconds();
        for (int i = 0; i < kEntries; ++i) {
            const size_t entry = static_cast<size_t>(i) + 1;  // after the index
            const size_t start = layout.dataOffsets[entry];
            // An entry's data ends at the latest where the next local header starts. The last one,
            // entry 2000 of 2001 headers, has no successor and is bounded by the central
            // directory.
            const size_t end =
                layout.localHeaders.size() > entry + 1 ? layout.localHeaders[entry + 1] : layout.centralDirectory;
            z_stream stream{};
            // Negative window bits select raw deflate, since ZIP entries carry no zlib header or
            // trailer.
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = bytes.data() + start;
            stream.avail_in = static_cast<uInt>(end - start);
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(expected[i]);
            int r = inflate(&stream, Z_FINISH);
            if (r != Z_STREAM_END || stream.total_out != expected[i]) {
                printf("direct inflate of %s failed\n", names[i].c_str());
                return 1;
            }
            checksum += buffer[0];
            inflateEnd(&stream);
        }
        bestDirect = std::min(bestDirect, BenchSeconds() - t0);

        // Cleared before the clock starts, so each round loads anew and the clearing is not
        // counted. Nothing clears after the last round, which leaves the cache filled for the
        // cached pass further down.
        OrvSystem::ClearZipFileCache();
        t0 = BenchSeconds();
        for (int i = 0; i < kEntries; ++i) {
            DWORD size = 0;
            BYTE* data = OrvSystem::LoadZipFile(wideNames[i], size);
            if (!data || size != expected[i]) {
                printf("cache load of %s failed\n", names[i].c_str());
                return 1;
            }
            checksum += data[0];
        }
        const double took = BenchSeconds() - t0;
        if (round == 0) coldCache = took;  // the pool's memory was never touched before
        bestCache = std::min(bestCache, took);
    }

    // Where the time goes: the reader's lookups and unpacking alone, and the CRC check.
    double bestFind = 1e9, bestUnzip = 1e9, bestCrc = 1e9;
    ZipArchiveHandle* reader = OpenZipArchive(bytes.data(), static_cast<unsigned>(bytes.size()), ZIP_SOURCE_MEMORY);
    // The lookup loop fills these and the unzip loop uses them, so the lookups must come first in
    // a round.
    std::vector<int> indexes(kEntries, -1);
    for (int round = 0; reader && round < kRounds; ++round) {
        double t = BenchSeconds();
        for (int i = 0; i < kEntries; ++i) {
            ZipEntryInfo info;
            FindZipEntry(reader, wideNames[i], TRUE, &indexes[i], &info);
        }
        bestFind = std::min(bestFind, BenchSeconds() - t);
        t = BenchSeconds();
        for (int i = 0; i < kEntries; ++i)
            UnzipEntryToBuffer(reader, indexes[i], buffer.data(), static_cast<unsigned>(expected[i]),
                               ZIP_TARGET_MEMORY);
        bestUnzip = std::min(bestUnzip, BenchSeconds() - t);
        t = BenchSeconds();
        uLong crc = 0;
        // The buffer holds leftovers of the last unpacked entries, not entry i. That is enough
        // here, as the time of a CRC depends on the length and not on the contents.
        for (int i = 0; i < kEntries; ++i) crc = crc32(crc, buffer.data(), static_cast<uInt>(expected[i]));
        checksum += crc & 1;
        bestCrc = std::min(bestCrc, BenchSeconds() - t);
    }
    if (reader) CloseZipArchive(reader);
    // The same inflate into a fresh block per entry, kept until all are done, as any cache holds
    // them: first touches of new memory are part of that figure.
    double bestFresh = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BYTE*> blocks(kEntries);
        double t = BenchSeconds();
        for (int i = 0; i < kEntries; ++i) {
            const size_t entry = static_cast<size_t>(i) + 1;
            const size_t start = layout.dataOffsets[entry];
            const size_t end =
                layout.localHeaders.size() > entry + 1 ? layout.localHeaders[entry + 1] : layout.centralDirectory;
            blocks[i] = new BYTE[expected[i]];
            z_stream stream{};
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = bytes.data() + start;
            stream.avail_in = static_cast<uInt>(end - start);
            stream.next_out = blocks[i];
            stream.avail_out = static_cast<uInt>(expected[i]);
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
        }
        // The clock is read before the blocks are freed. Holding them all until then keeps the
        // allocator from handing the same warm memory to the next entry.
        bestFresh = std::min(bestFresh, BenchSeconds() - t);
        for (BYTE* b : blocks) {
            checksum += b[0];
            delete[] b;
        }
    }

    // A second pass is served from the cache.
    double t0 = BenchSeconds();
    for (int i = 0; i < kEntries; ++i) {
        DWORD size = 0;
        // The result is indexed without a null check because each of these names already loaded in
        // the rounds above. This pass is timed once, not as a best of several.
        checksum += OrvSystem::LoadZipFile(wideNames[i], size)[0];
    }
    const double hits = BenchSeconds() - t0;

    // Released before the file is deleted, as Windows can refuse to delete a file still in use.
    // The file goes before the folder, since RemoveDirectoryW only removes an empty one.
    OrvSystem::Release();
    DeleteFileW(uiPath);
    RemoveDirectoryW(folder);

    printf("entries: %d, unpacked %.1f MiB, archive %.1f MiB (checksum %llu)\n", kEntries, total / 1048576.0,
           bytes.size() / 1048576.0, checksum);
    printf("zlib inflate direct:     %8.2f ms (best of %d)\n", bestDirect * 1000, kRounds);
    printf("zlib inflate, own blocks:%8.2f ms (best of %d)\n", bestFresh * 1000, kRounds);
    printf("archive cache, first:    %8.2f ms (best of %d loads after a cache clear)\n", bestCache * 1000, kRounds);
    printf("  first load of all:     %8.2f ms (cache memory touched for the first time)\n", coldCache * 1000);
    printf("archive cache, cached:   %8.2f ms\n", hits * 1000);
    printf("  reader lookups alone:  %8.2f ms\n", bestFind * 1000);
    printf("  reader unzips alone:   %8.2f ms\n", bestUnzip * 1000);
    printf("  zlib crc32 of the data:%8.2f ms\n", bestCrc * 1000);
    printf("ratio cache / direct:    %8.3f (target at most 1.25)\n", bestCache / bestDirect);
    // Only this ratio is judged: 25 ms against 20 ms would be exactly 1.25. The ratio to own
    // blocks is just printed.
    BenchVerdict("archive_cache", "archive cache first load / zlib inflate direct", bestCache / bestDirect, 1.25);
    printf("ratio cache / own blocks:%8.3f\n", bestCache / bestFresh);
    return 0;
}
