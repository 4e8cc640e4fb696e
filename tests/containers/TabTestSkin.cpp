// Writes the tab control tests' skin, builds the service object over it before the first test and
// releases it after the last.
#include "tests/containers/TabTestSkin.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include <gtest/gtest.h>
#include <string>

namespace {

CString g_folder;

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 24-bit bottom-up bitmap file; colourAt(x) gives the colour of each column.
template <class F>
std::string Bmp(int width, int height, F colourAt) {
    const int stride = (width * 3 + 3) & ~3;
    std::string s = "BM";
    for (unsigned v :
         {54u + stride * height, 0u, 54u, 40u, static_cast<unsigned>(width), static_cast<unsigned>(height)})
        Put32(s, v);
    Put16(s, 1);
    Put16(s, 24);
    for (unsigned v : {0u, static_cast<unsigned>(stride * height), 2835u, 2835u, 0u, 0u}) Put32(s, v);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colourAt(x);
            row += static_cast<char>(GetBValue(c));
            row += static_cast<char>(GetGValue(c));
            row += static_cast<char>(GetRValue(c));
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

const LPCWSTR kFiles[] = {L"tabbtn.bmp", L"sep.bmp", L"xml\\loop.xml", L"xml\\resource.xml", L"test.log"};

class TabSkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_folder = testfiles::TempFolder(L"orvtab");
        CreateDirectoryW(g_folder + L"xml", nullptr);
        const int b = TabTestSkin::kButton;
        testfiles::WriteBytes(g_folder + L"tabbtn.bmp",
                              Bmp(4 * b, b, [&](int x) { return TabTestSkin::kButtonCells[x / b]; }));
        testfiles::WriteBytes(g_folder + L"sep.bmp",
                              Bmp(TabTestSkin::kSepWidth, 30, [](int) { return TabTestSkin::kSep; }));
        // A tab XML file whose only tab names the file itself.
        testfiles::WriteBytes(g_folder + L"xml\\loop.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<tabctrl><tab name=\"again\" tabxml=\"loop.xml\"/></tabctrl>\n");
        testfiles::WriteBytes(g_folder + L"xml\\resource.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<root>\n"
                              "  <res type=\"img\" name=\"tab_btn\" file=\"tabbtn.bmp\"/>\n"
                              "  <res type=\"img\" name=\"tab_sep\" file=\"sep.bmp\"/>\n"
                              "</root>\n");
        OrvSystem::Release();
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        CLogWriter* log = CLogWriter::GetInstance();
        log->SetLogPath(g_folder + L"test.log");
        log->SetLogLevel(1);
    }

    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        CLogWriter::DestroyInstance();
        for (LPCWSTR f : kFiles) DeleteFileW(g_folder + f);
        RemoveDirectoryW(g_folder + L"xml");
        RemoveDirectoryW(g_folder);
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new TabSkinEnvironment);

}  // namespace

CString TabTestSkin::Folder() { return g_folder; }
