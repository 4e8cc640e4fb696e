// Writes the tree tests' pictures, and makes the service object for the run unless another test
// environment of this program already made one (then that one is used and left alone).
#include "tests/items/TreeTestSkin.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <gtest/gtest.h>

namespace {
// Empty until SetUp runs; names are appended to it as they are, with no separator added.
CString g_folder;

class TreeSkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_folder = testfiles::TempFolder(L"orvtree");
        using namespace TreeTestSkin;
        testfiles::WriteBytes(g_folder + L"tree_check.bmp", testimages::Bmp(6 * kCheckCell, kCheckCell, [](int x, int) {
                                  return kCheckColours[x / kCheckCell];
                              }));
        testfiles::WriteBytes(
            g_folder + L"tree_toggle.bmp",
            testimages::Bmp(6 * kToggleCell, kToggleCell, [](int x, int) { return kToggleColours[x / kToggleCell]; }));
        // The integer division comes first, so a frame has one red value: x 20 to 29 gives 2 * 40
        // = 80, and the last frame 200.
        testfiles::WriteBytes(g_folder + L"tree_frames.bmp",
                              testimages::Bmp(60, 10, [](int x, int) { return RGB(x / 10 * 40, 0, 0); }));
        testfiles::WriteBytes(g_folder + L"tree_tiny.bmp",
                              testimages::Bmp(3, 1, [](int, int) { return RGB(1, 2, 3); }));
        if (!OrvSystem::HasInstance()) {
            OrvSystem::SetExePath(g_folder);
            new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
            // TearDown releases the service object only when this is set, so one made elsewhere
            // stays alive.
            m_made = true;
        }
    }
    void TearDown() override {
        for (LPCWSTR f : {L"tree_check.bmp", L"tree_toggle.bmp", L"tree_frames.bmp", L"tree_tiny.bmp"})
            DeleteFileW(g_folder + f);
        // RemoveDirectoryW takes only an empty folder, so the pictures are deleted first.
        RemoveDirectoryW(g_folder);
        if (m_made) {
            OrvSystem::Release();
            OrvSystem::SetExePath(CString());
        }
    }

private:
    bool m_made = false;
};

// Registered during static initialization; googletest owns the object and runs its SetUp before
// the first test.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TreeSkinEnvironment);
}  // namespace

namespace TreeTestSkin {
CString File(LPCWSTR name) { return g_folder + name; }
}  // namespace TreeTestSkin

TreeCanvas::TreeCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height) {
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    m_bitmap = Create32BitTopDownDib(width, height, &bits);
    m_dc.CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    m_bits = static_cast<DWORD*>(bits);
    // The DC's first bitmap is kept, because the destructor must select it back before m_bitmap
    // can be deleted.
    m_old = m_dc.SelectObject(m_bitmap);
    m_dc.FillSolidRect(0, 0, width, height, fill);
    GdiFlush();
}

TreeCanvas::~TreeCanvas() {
    if (m_old) m_dc.SelectObject(m_old);
    m_dc.DeleteDC();
    if (m_bitmap) DeleteObject(m_bitmap);
}

COLORREF TreeCanvas::Pixel(int x, int y) const {
    // GDI may batch drawing calls, so they are flushed before the bits are read directly.
    GdiFlush();
    // CLR_INVALID equals no RGB value, so a point outside the image matches no expected colour.
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    const DWORD p = m_bits[y * m_width + x];
    // The DIB holds red in the high colour byte, COLORREF in the low one: 0x00C86400 becomes
    // RGB(200, 100, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
