// The edit tests' pictures, written into the one skin folder of this test program.
#include "tests/containers/EditTestSkin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"

void EditTestSkin::WriteFiles(const CString& folder) {
    using namespace EditTestSkin;
    testfiles::WriteBytes(folder + L"editbtn.bmp",
                          testimages::Bmp(4 * kButton, kButton, [](int x, int) { return kButtonCells[x / kButton]; }));
    testfiles::WriteBytes(folder + L"editsquares.bmp", testimages::Bmp(60, 20, [](int, int) { return kSquare; }));
    testfiles::WriteBytes(folder + L"editframe.bmp",
                          testimages::Bmp(4 * kFrame, kFrame, [](int x, int) { return kFrameCells[x / kFrame]; }));
}
