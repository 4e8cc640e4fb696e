// The grid tests' pictures, written beside the running service object's files (another test file of
// this program may have made that object over a folder of its own), and their memory surface.
#include "tests/items/GridTestSkin.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"

void GridTestSkin::Prepare() {
    if (!OrvSystem::HasInstance()) {
        const CString folder = testfiles::TempFolder(L"orvgrid");
        CreateDirectoryW(folder + L"xml", nullptr);
        testfiles::WriteBytes(folder + L"xml\\resource.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                              "  <res type=\"str\" name=\"APP_NAME\" value=\"Grid Host\"/>\n"
                              "  <res type=\"str\" name=\"GRID_TITLE\" value=\"Expanded\"/>\n</root>\n");
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        CLogWriter* log = CLogWriter::GetInstance();
        log->SetLogPath(folder + L"grid-test.log");
        log->SetLogLevel(1);
    }
    // The list and tree tests of this program make the service object over their own folders, which
    // have none of the grid's strings: put the grid's own into whichever object there is.
    OrvSystem::SetString(L"APP_NAME", L"Grid Host");
    OrvSystem::SetString(L"GRID_TITLE", L"Expanded");
    const CString folder = OrvSystem::GetExePath();
    if (GetFileAttributesW(folder + L"grid_check.bmp") != INVALID_FILE_ATTRIBUTES) return;
    const int c = kCheck;
    testfiles::WriteBytes(folder + L"grid_check.bmp",
                          testimages::Bmp(6 * c, c, [&](int x, int) { return kCheckCells[x / c]; }));
    testfiles::WriteBytes(folder + L"grid_face.bmp",
                          testimages::Bmp(kFace, kFace, [](int, int) { return kFaceColour; }));
}

GridCanvas::GridCanvas(int width, int height, COLORREF background) : m_width(width), m_height(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<DWORD*>(bits);
    m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
    m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(m_dc.GetSafeHdc(), &all, brush);
    DeleteObject(brush);
}

GridCanvas::~GridCanvas() {
    SelectObject(m_dc.GetSafeHdc(), m_old);
    m_dc.DeleteDC();
    DeleteObject(m_bitmap);
}

COLORREF GridCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_bits) return CLR_INVALID;
    GdiFlush();
    const DWORD p = m_bits[static_cast<size_t>(y) * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
