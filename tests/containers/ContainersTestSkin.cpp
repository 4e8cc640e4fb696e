// Writes the test skin, copies the plug-in DLLs beside it, builds the service object over it before
// the first test and releases it after the last.
#include "tests/containers/ContainersTestSkin.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "tests/containers/EditTestSkin.h"
#include "tests/containers/TabTestSkin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>

namespace {

// Empty until SetUp fills it, then fixed for the whole run. It ends in a backslash, so file names
// are appended to it directly; TearDown, Folder and LogText all rely on that value.
CString g_folder;

// Cuts the executable's path just after its last backslash, so the result keeps the separator:
// C:\t\a.exe gives C:\t\.
CString ProgramFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString path(exe);
    return path.Left(path.ReverseFind(L'\\') + 1);
}

// Google Test calls SetUp once before the first test and TearDown once after the last, so the
// tests of one run share one folder and one service object.
class ContainersSkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // GetTempPathW returns a path that already ends in a backslash. The process id keeps test
        // programs running at the same time in separate folders.
        g_folder.Format(L"%sorvdiv_%lu\\", base, GetCurrentProcessId());
        CreateDirectoryW(g_folder, nullptr);
        // CreateDirectoryW makes a single level only, so the parent has to be created first.
        CreateDirectoryW(g_folder + L"xml", nullptr);
        using namespace ContainersTestSkin;
        // The order is the order of the cells in both scroll pictures: x / sc picks the colour, so
        // columns 2 * sc to 3 * sc - 1 are kThumbHover.
        const COLORREF scroll[4] = {kTrack, kThumb, kThumbHover, kThumbPressed};
        const int sc = kScrollCell;
        testfiles::WriteBytes(g_folder + L"scroll_v.bmp",
                              testimages::Bmp(4 * sc, 3 * sc, [&](int x, int) { return scroll[x / sc]; }));
        // The horizontal bar's picture is turned: its four states run downwards, so the row picks
        // the colour.
        testfiles::WriteBytes(g_folder + L"scroll_h.bmp",
                              testimages::Bmp(3 * sc, 4 * sc, [&](int, int y) { return scroll[y / sc]; }));
        testfiles::WriteBytes(g_folder + L"split.bmp", testimages::Bmp(8, 6, [](int, int) { return kSplit; }));
        testfiles::WriteBytes(g_folder + L"thumb.bmp", testimages::Bmp(10, 10, [](int, int) { return kSplitThumb; }));
        testfiles::WriteBytes(g_folder + L"xml\\panel_content.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<div>\n"
                              "  <rect name=\"from.file\" pos=\"0,0,50,300\" color=\"00FF00\"/>\n"
                              "  <nosuchkind name=\"skipped\" pos=\"0,0,10,10\"/>\n"
                              "</div>\n");
        // Well-formed like panel_content.xml, but its root is a page instead of a div.
        testfiles::WriteBytes(g_folder + L"xml\\not_a_div.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<page><rect pos=\"0,0,5,5\"/></page>\n");
        // The names given here are the ones the tests' layouts use after "skin:", so renaming one
        // means changing those layouts too.
        testfiles::WriteBytes(g_folder + L"xml\\resource.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<root>\n"
                              "  <res type=\"img\" name=\"scroll_v\" file=\"scroll_v.bmp\"/>\n"
                              "  <res type=\"img\" name=\"scroll_h\" file=\"scroll_h.bmp\"/>\n"
                              "  <res type=\"img\" name=\"split\" file=\"split.bmp\"/>\n"
                              "  <res type=\"img\" name=\"split_thumb\" file=\"thumb.bmp\"/>\n"
                              "  <res type=\"xml\" name=\"panel_content\" file=\"panel_content.xml\"/>\n"
                              "  <res type=\"xml\" name=\"not_a_div\" file=\"not_a_div.xml\"/>\n"
                              "  <res type=\"img\" name=\"tab_btn\" file=\"tabbtn.bmp\"/>\n"
                              "  <res type=\"img\" name=\"tab_sep\" file=\"sep.bmp\"/>\n"
                              "  <res type=\"img\" name=\"edit_btn\" file=\"editbtn.bmp\"/>\n"
                              "  <res type=\"img\" name=\"edit_squares\" file=\"editsquares.bmp\"/>\n"
                              "  <res type=\"img\" name=\"edit_frame\" file=\"editframe.bmp\"/>\n"
                              "  <res type=\"str\" name=\"APP_NAME\" value=\"Panel Host\"/>\n"
                              "</root>\n");
        TabTestSkin::WriteFiles(g_folder);
        EditTestSkin::WriteFiles(g_folder);
        // The plug-ins are built beside this program; the framework loads them from the folder
        // that stands for the program's.
        const CString from = ProgramFolder();
        // FALSE lets the copy replace a file of the same name already in the folder.
        for (LPCWSTR dll : {L"test_plugin_panel.dll", L"test_plugin_null.dll", L"test_plugin_noentry.dll"})
            CopyFileW(from + dll, g_folder + dll, FALSE);

        // Any earlier instance goes first, and the path is set before construction so that it is
        // in place while the constructor runs. The new pointer is not kept; TearDown ends the
        // object through the static Release.
        OrvSystem::Release();
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        CLogWriter* log = CLogWriter::GetInstance();
        log->SetLogPath(g_folder + L"test.log");
        log->SetLogLevel(1);
    }

    void TearDown() override {
        // Release and DestroyInstance come before the folder is deleted, since Windows does not
        // delete a DLL that is still loaded.
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        CLogWriter::DestroyInstance();
        SHFILEOPSTRUCTW op = {};
        std::wstring from = g_folder.GetString();
        // pFrom is a list of names closed by an empty one, so it needs two terminators: this one
        // and the one c_str() adds.
        from += L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        // Keeps the shell from showing a prompt or progress window that could hold up an
        // unattended run.
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
};

// The initializer registers the environment before main runs. Google Test takes ownership and
// deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ContainersSkinEnvironment);

}  // namespace

namespace ContainersTestSkin {
CString Folder() { return g_folder; }
// Gives the whole log as it stands at the call, or an empty string if the file cannot be opened.
CString LogText() {
    std::string out;
    // Sharing for writing lets the open succeed while a writer still holds the log.
    HANDLE f = CreateFileW(g_folder + L"test.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return CString();
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    // Decoded only once all blocks are joined: a UTF-8 character may straddle two reads, with one
    // byte at offset 4095 and the next at 4096.
    return CString::FromUtf8(out.c_str(), static_cast<int>(out.size()));
}
}  // namespace ContainersTestSkin
