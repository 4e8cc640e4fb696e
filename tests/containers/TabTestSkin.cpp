// The tab control tests' pictures and tab XML file, written into the one skin folder of this
// test program (a second service object over a folder of its own would replace the first).
#include "tests/containers/TabTestSkin.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/TestFiles.h"
#include <string>

namespace {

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

}  // namespace

void TabTestSkin::WriteFiles(const CString& folder) {
    const int b = TabTestSkin::kButton;
    testfiles::WriteBytes(folder + L"tabbtn.bmp",
                          Bmp(4 * b, b, [&](int x) { return TabTestSkin::kButtonCells[x / b]; }));
    testfiles::WriteBytes(folder + L"sep.bmp", Bmp(TabTestSkin::kSepWidth, 30, [](int) { return TabTestSkin::kSep; }));
    // A tab XML file whose only tab names the file itself.
    testfiles::WriteBytes(folder + L"xml\\loop.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<tabctrl><tab name=\"again\" tabxml=\"loop.xml\"/></tabctrl>\n");
}

CString TabTestSkin::Folder() { return ContainersTestSkin::Folder(); }
