// The tab control tests' pictures and tab XML file, written into the one skin folder of this
// test program (a second service object over a folder of its own would replace the first).
#include "tests/containers/TabTestSkin.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <string>

void TabTestSkin::WriteFiles(const CString& folder) {
    const int b = TabTestSkin::kButton;
    testfiles::WriteBytes(folder + L"tabbtn.bmp",
                          testimages::Bmp(4 * b, b, [&](int x, int) { return TabTestSkin::kButtonCells[x / b]; }));
    testfiles::WriteBytes(folder + L"sep.bmp",
                          testimages::Bmp(TabTestSkin::kSepWidth, 30, [](int, int) { return TabTestSkin::kSep; }));
    // A tab XML file whose only tab names the file itself.
    testfiles::WriteBytes(folder + L"xml\\loop.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<tabctrl><tab name=\"again\" tabxml=\"loop.xml\"/></tabctrl>\n");
}

CString TabTestSkin::Folder() { return ContainersTestSkin::Folder(); }
