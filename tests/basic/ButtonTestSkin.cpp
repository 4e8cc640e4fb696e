// Writes the test skin, builds the service object over it before the first test and releases it
// after the last.
#include "tests/basic/ButtonTestSkin.h"
#include "tests/support/TestImageFiles.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testimages::Bmp;

// Set in SetUp and ends in a backslash, so file names are appended directly. LogText and TearDown
// build their paths from it.
CString g_folder;

// CREATE_ALWAYS empties a file of the same name first. The length comes from the string's size, so
// zero bytes inside a picture are written too.
void WriteBytes(const CString& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so the tests
// share one folder, one service object and one growing log.
class ButtonSkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // GetTempPathW already ends its path with a backslash, so the format adds none in front.
        // The process id keeps two runs at the same time apart: process 1234 gets orvbtn_1234.
        g_folder.Format(L"%sorvbtn_%lu\\", base, GetCurrentProcessId());
        CreateDirectoryW(g_folder, nullptr);
        CreateDirectoryW(g_folder + L"xml", nullptr);

        const COLORREF cells[4] = {ButtonTestSkin::kNormal, ButtonTestSkin::kHover, ButtonTestSkin::kPressed,
                                   ButtonTestSkin::kDisabled};
        const int cell = ButtonTestSkin::kCell;
        // The colour follows from integer division of the column: with 12-pixel cells x = 11 still
        // gives cell 0, x = 12 gives cell 1 and x = 47 gives cell 3.
        WriteBytes(g_folder + L"strip.bmp", Bmp(4 * cell, cell, [&](int x, int) { return cells[x / cell]; }));
        WriteBytes(g_folder + L"check.bmp",
                   Bmp(6 * cell, cell, [&](int x, int) { return ButtonTestSkin::kCheckFrames[x / cell]; }));
        // Five pixels cannot be cut into six frames.
        WriteBytes(g_folder + L"narrow.bmp", Bmp(5, 4, [](int, int) { return RGB(9, 9, 9); }));
        WriteBytes(g_folder + L"wide.bmp", Bmp(200, 4, [](int, int) { return RGB(9, 9, 9); }));
        WriteBytes(g_folder + L"icon.bmp", Bmp(ButtonTestSkin::kIconSize, ButtonTestSkin::kIconSize,
                                               [](int, int) { return ButtonTestSkin::kIcon; }));
        const COLORREF scroll[4] = {ButtonTestSkin::kTrack, ButtonTestSkin::kThumb, ButtonTestSkin::kThumbHover,
                                    ButtonTestSkin::kThumbPressed};
        const int sc = ButtonTestSkin::kScrollCell;
        // A picture of 32 x 24 pixels whose colour depends on the column alone, so all three rows
        // look the same. The horizontal strip below swaps the axes and picks by row.
        WriteBytes(g_folder + L"scroll_v.bmp", Bmp(4 * sc, 3 * sc, [&](int x, int) { return scroll[x / sc]; }));
        WriteBytes(g_folder + L"scroll_h.bmp", Bmp(3 * sc, 4 * sc, [&](int, int y) { return scroll[y / sc]; }));
        // Smaller in both directions than a single scroll cell of 8 pixels.
        WriteBytes(g_folder + L"tiny.bmp", Bmp(2, 2, [](int, int) { return RGB(1, 2, 3); }));
        // Starts like a PNG file but goes on with plain text. The explicit length of 28 is 27
        // characters plus the literal's closing zero.
        WriteBytes(g_folder + L"broken.png", std::string("\x89PNG\r\n\x1a\n this is no picture", 28));
        // The entry btn_gone names a file that is not among those written here, and APP has
        // another string's name in brackets inside its value.
        WriteBytes(g_folder + L"xml\\resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<root>\n"
                   "  <res type=\"img\" name=\"btn_strip\" file=\"strip.bmp\"/>\n"
                   "  <res type=\"img\" name=\"btn_wide\" file=\"wide.bmp\"/>\n"
                   "  <res type=\"img\" name=\"chk_strip\" file=\"check.bmp\"/>\n"
                   "  <res type=\"img\" name=\"chk_narrow\" file=\"narrow.bmp\"/>\n"
                   "  <res type=\"img\" name=\"btn_icon\" file=\"icon.bmp\"/>\n"
                   "  <res type=\"img\" name=\"btn_broken\" file=\"broken.png\"/>\n"
                   "  <res type=\"img\" name=\"btn_gone\" file=\"nowhere.png\"/>\n"
                   "  <res type=\"img\" name=\"scroll_v\" file=\"scroll_v.bmp\"/>\n"
                   "  <res type=\"img\" name=\"scroll_h\" file=\"scroll_h.bmp\"/>\n"
                   "  <res type=\"img\" name=\"scroll_tiny\" file=\"tiny.bmp\"/>\n"
                   "  <res type=\"str\" name=\"OK_TEXT\" value=\"Okay\"/>\n"
                   "  <res type=\"str\" name=\"APP\" value=\"Demo [OK_TEXT]\"/>\n"
                   "  <res type=\"font\" name=\"heading\" font=\"DejaVu Sans\" size=\"18\" bold=\"true\" "
                   "underline=\"true\"/>\n"
                   "</root>\n");

        // Release clears the way for a new service object, and the path is set before that object
        // is built. The pointer from new is not kept; TearDown ends the object through the static
        // Release.
        OrvSystem::Release();
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        CLogWriter* log = CLogWriter::GetInstance();
        // The log goes into the test folder under the name that LogText opens and TearDown
        // deletes.
        log->SetLogPath(g_folder + L"test.log");
        log->SetLogLevel(1);
    }

    // The service object and the log writer end before the files are deleted, because DeleteFileW
    // can fail on a file that is still held open.
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        CLogWriter::DestroyInstance();
        // RemoveDirectoryW takes only empty folders, so a file added in SetUp must be added to
        // this list too, and the xml folder has to go before its parent.
        for (LPCWSTR f : {L"strip.bmp", L"check.bmp", L"narrow.bmp", L"wide.bmp", L"icon.bmp", L"scroll_v.bmp",
                          L"scroll_h.bmp", L"tiny.bmp", L"broken.png", L"test.log", L"xml\\resource.xml"})
            DeleteFileW(g_folder + f);
        RemoveDirectoryW(g_folder + L"xml");
        RemoveDirectoryW(g_folder);
    }
};

// The variable exists for its initialiser, which registers the environment before main starts the
// tests. GoogleTest takes ownership and deletes the object.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ButtonSkinEnvironment);

}  // namespace

CString ButtonTestSkin::Folder() { return g_folder; }

// A log that cannot be opened gives an empty string. Sharing for writing lets the file be read
// while a writer has it open. The bytes are collected whole before the UTF-8 conversion, so a
// character split between two 4096-byte reads is not damaged.
CString ButtonTestSkin::LogText() {
    std::string out;
    HANDLE f = CreateFileW(g_folder + L"test.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return CString();
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return CString::FromUtf8(out.c_str(), static_cast<int>(out.size()));
}
