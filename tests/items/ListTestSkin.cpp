// The list tests' service object and pictures. The service object is made only when no other part
// of this test program has made one, and released only by whoever made it.
#include "tests/items/ListTestSkin.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>

namespace {
CString g_folder;
bool g_madeService = false;

class ListSkinEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_madeService) {
            OrvSystem::Release();
            OrvSystem::SetExePath(CString());
            g_madeService = false;
        }
        if (g_folder.IsEmpty()) return;
        SHFILEOPSTRUCTW op = {};
        std::wstring from = g_folder.GetString();
        from.pop_back();  // no trailing backslash
        from += L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
        g_folder.Empty();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ListSkinEnvironment);
}  // namespace

void ListTestSkin::Ensure() {
    if (g_folder.IsEmpty()) {
        g_folder = testfiles::TempFolder(L"listctrl");
        const int c = kCheck;
        testfiles::WriteBytes(g_folder + L"check.bmp",
                              testimages::Bmp(6 * c, c, [&](int x, int) { return kCheckCells[x / c]; }));
        testfiles::WriteBytes(g_folder + L"picture.bmp",
                              testimages::Bmp(kPicture, kPicture, [](int, int) { return kPictureColour; }));
    }
    if (!OrvSystem::HasInstance()) {
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        g_madeService = true;
    }
}

CString ListTestSkin::Picture(LPCWSTR name) { return g_folder + name; }
