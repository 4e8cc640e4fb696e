// Benchmark: loads a 5,000-entry resource index through the service object (tables filled) and
// prints the time against pugixml parsing the same file with the same options: the cold first fill,
// the one a program does while its service object starts, beside the warm best of refills.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinFileHelpers.h"
#include "core/xml/CXmlDocument.h"
#include <pugixml.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int kEntries = 5000;
const int kRounds = 25;
// What the index load hands to pugixml: the framework's options, less the attribute whitespace
// conversion that CXmlDocument always leaves out (tabs and line breaks in values stay as written).
const unsigned kParseOptions = SkinFileHelpers::XmlParseOptions & ~static_cast<unsigned>(pugi::parse_wconv_attribute);

// The start-up steps around the service object's first fill of its tables.
double g_fillStarted = 0, g_fillEnded = 0;
void TimeFirstFill(LPCWSTR step) {
    if (wcscmp(step, L"resources") == 0) g_fillStarted = BenchSeconds();
    if (wcscmp(step, L"log") == 0 && g_fillEnded == 0) g_fillEnded = BenchSeconds();
}

// Every entry type; part of them restricted by language, style or system.
std::string MakeIndex() {
    static const char* const langs[] = {"", "", "", "en-us", "zh-cn"};
    static const char* const styles[] = {"", "", "", "blue", "dark"};
    static const char* const oses[] = {"", "", "win7,win8,win10", "winxp"};
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n";
    char line[512];
    for (int i = 0; i < kEntries; ++i) {
        const char* lang = langs[i % 5];
        const char* style = styles[(i / 5) % 5];
        switch (i % 7) {
            case 0:
                snprintf(line, sizeof(line), "  <res type=\"cfg\" name=\"key%d\" value=\"value number %d\"/>\r\n", i,
                         i);
                break;
            case 1:
                snprintf(line, sizeof(line), "  <res type=\"style\" name=\"style%d\" value=\"style value %d\"/>\r\n", i,
                         i);
                break;
            case 2:
                snprintf(line, sizeof(line),
                         "  <res type=\"xml\" style=\"%s\" name=\"dlg_%d\" file=\"dialogs\\dlg_%d.xml\"/>\r\n", style,
                         i, i);
                break;
            case 3:
                snprintf(line, sizeof(line),
                         "  <res type=\"img\" style=\"%s\" name=\"IDB_IMAGE_%d\" file=\"images\\image_%d.png\"/>\r\n",
                         style, i, i);
                break;
            case 4:
                snprintf(line, sizeof(line),
                         "  <res type=\"str\" lang=\"%s\" style=\"%s\" name=\"STR_%d\" value=\"Text %d with [APP_NAME] "
                         "&amp; more\"/>\r\n",
                         lang, style, i, i);
                break;
            case 5:
                snprintf(line, sizeof(line),
                         "  <res type=\"font\" name=\"font%d\" font=\"Segoe UI\" size=\"%d\" bold=\"%s\" "
                         "italic=\"false\" os=\"%s\"/>\r\n",
                         i, 9 + i % 8, (i % 2) ? "true" : "false", oses[i % 4]);
                break;
            default:
                // Includes for another language: skipped, so the one file is all that is read.
                snprintf(line, sizeof(line), "  <res type=\"res\" lang=\"zh-tw\" file=\"xml\\other_%d.xml\"/>\r\n", i);
                break;
        }
        xml += line;
    }
    xml += "</root>\r\n";
    return xml;
}

}  // namespace

int main() {
    wchar_t base[MAX_PATH] = {0};
    GetTempPathW(MAX_PATH, base);
    CString folder;
    folder.Format(L"%sorv_bench_index_%lu\\", base, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    const CString path = folder + L"index.xml";
    const std::string xml = MakeIndex();
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr) ||
        written != xml.size()) {
        printf("could not write the index\n");
        return 1;
    }
    CloseHandle(h);

    // Cold: the fill the constructor makes (its "resources" step, up to the "log" step) is the
    // process's first parse and first table fill; the first bare parse comes right after it.
    OrvSystem::SetExePath(folder);
    OrvSystem::lifecycleHook = &TimeFirstFill;
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"index.xml", 1, 0, L"blue");
    OrvSystem::lifecycleHook = nullptr;
    if (g_fillEnded <= g_fillStarted) {
        printf("the service object's start-up steps were not seen\n");
        return 1;
    }
    const double coldIndex = g_fillEnded - g_fillStarted;
    size_t nodes = 0;
    auto bareParse = [&]() -> bool {
        pugi::xml_document doc;
        if (!doc.load_file(path.GetString(), kParseOptions)) return false;
        nodes += doc.child(L"root").first_child() ? 1 : 0;
        return true;
    };
    double t0 = BenchSeconds();
    if (!bareParse()) {
        printf("pugixml could not parse the index\n");
        return 1;
    }
    const double coldPugi = BenchSeconds() - t0;

    double bestPugi = 1e9, bestIndex = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        t0 = BenchSeconds();
        if (!bareParse()) {
            printf("pugixml could not parse the index\n");
            return 1;
        }
        bestPugi = std::min(bestPugi, BenchSeconds() - t0);

        t0 = BenchSeconds();
        if (!sys->LoadResources()) {
            printf("the index did not load\n");
            return 1;
        }
        bestIndex = std::min(bestIndex, BenchSeconds() - t0);
    }
    // Where the time goes: the framework's XML layer alone, and system-version queries.
    double bestLayer = 1e9, bestVersion = 1e9, bestReparse = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = BenchSeconds();
        {
            CXmlDocument doc;
            doc.LoadFile(path, SkinFileHelpers::XmlParseOptions);
        }
        bestLayer = std::min(bestLayer, BenchSeconds() - t0);
        t0 = BenchSeconds();
        sys->ParseResourceXml(L"index.xml", L"blue");
        bestReparse = std::min(bestReparse, BenchSeconds() - t0);
        t0 = BenchSeconds();
        for (int i = 0; i < kEntries / 7; ++i) nodes += OrvSystem::GetOSMajorVersion() > 0 ? 0 : 1;
        bestVersion = std::min(bestVersion, BenchSeconds() - t0);
    }
    // The floor of any table filling here: one hash map of 5,000 (name, value) text pairs.
    std::vector<CString> keys, values;
    for (int i = 0; i < kEntries; ++i) {
        CString k, v;
        k.Format(L"IDB_IMAGE_%d", i);
        v.Format(L"images\\image_%d.png", i);
        keys.push_back(k);
        values.push_back(v);
    }
    double bestMap = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::unordered_map<CString, CString> map;
        double t0 = BenchSeconds();
        for (int i = 0; i < kEntries; ++i) map[CString(keys[i].GetString())] = CString(values[i].GetString());
        bestMap = std::min(bestMap, BenchSeconds() - t0);
        nodes += map.size() > 0 ? 0 : 1;
    }
    printf("  bare map fill, %d:   %8.3f ms\n", kEntries, bestMap * 1000);
    printf("  XML layer load alone:  %8.3f ms\n", bestLayer * 1000);
    printf("  parse over full tables:%8.3f ms\n", bestReparse * 1000);
    printf("  %d version queries:   %8.3f ms\n", kEntries / 7, bestVersion * 1000);
    const bool filled = OrvSystem::GetConfig(L"key0") == L"value number 0" &&
                        !OrvSystem::GetSkin(L"IDB_IMAGE_3").IsEmpty() &&
                        OrvSystem::GetSkin(L"IDB_IMAGE_73").IsEmpty();  // style "dark" filtered out
    OrvSystem::Release();
    DeleteFileW(path);
    RemoveDirectoryW(folder);

    printf("index: %d entries, %.1f KiB, tables filled: %s (%zu)\n", kEntries, xml.size() / 1024.0,
           filled ? "yes" : "NO", nodes);
    printf("pugixml options on both sides: 0x%x (parse_default less parse_wconv_attribute)\n", kParseOptions);
    printf("                          cold (first)   warm (best of %d)\n", kRounds);
    printf("pugixml load_file:        %8.3f ms    %8.3f ms\n", coldPugi * 1000, bestPugi * 1000);
    printf("OrvSystem::LoadResources: %8.3f ms    %8.3f ms\n", coldIndex * 1000, bestIndex * 1000);
    printf("ratio index / pugixml:    %8.3f       %8.3f    (target at most 2)\n", coldIndex / coldPugi,
           bestIndex / bestPugi);
    BenchVerdict("resource_index", "index load / pugixml load_file (warm best)", bestIndex / bestPugi, 2);
    printf(
        "cold: the index's is the constructor's own fill, the process's first parse; the bare parse comes\n"
        "after it and so finds pugixml's code warm; both find the file in the disk cache (it was just\n"
        "written). Warm: a refill also empties the tables it fills again; the bare parse frees its document.\n");
    return filled ? 0 : 1;
}
