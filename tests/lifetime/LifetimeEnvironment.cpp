// The lifetime tests' environment: the skin folder is written, the service object made once.
#include "tests/lifetime/LifetimeEnvironment.h"
#include <gtest/gtest.h>
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"

namespace {

CString g_folder;

const char kIndex[] =
    "<?xml version='1.0' encoding='utf-8'?>\n<root>\n"
    "<res type='xml' name='dlg_msgbox' file='dlg_msgbox.xml'/>\n"
    "</root>\n";
// The message box: its text and an OK button that ends it.
const char kMessageBox[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<dlg name='dlg_msgbox' title='Box' width='240' height='120' crbk='FFFFFF'><body>"
    "<text name='msgbox.text' pos='10,10,-10,40' title='text'/>"
    "<button name='button.ok' pos='10,-40,90,-10' title='OK'/>"
    "</body></dlg>\n";

class LifetimeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_folder = testfiles::TempFolder(L"lifetime");
        // A picture with a dot in its name is looked up as a skin file beside the program.
        testfiles::WriteBytes(g_folder + L"btn.bmp",
                              testimages::Bmp(64, 16, [](int x, int) { return RGB(40 * (x / 16), 90, 160); }));
        ::CreateDirectoryW(g_folder + L"xml", nullptr);
        testfiles::WriteBytes(g_folder + L"xml\\resource.xml", kIndex, sizeof(kIndex) - 1);
        testfiles::WriteBytes(g_folder + L"xml\\dlg_msgbox.xml", kMessageBox, sizeof(kMessageBox) - 1);
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        testfiles::RemoveFolder(g_folder);
    }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LifetimeEnvironment);

}  // namespace

const CString& lifetime::Folder() { return g_folder; }
