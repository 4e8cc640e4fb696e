// Registers a test environment that keeps GDI+ running for the whole test program.
#include "tests/core/GdiplusFixture.h"
#include "core/drawing/OrvGdiplus.h"
#include <gtest/gtest.h>

namespace {

ULONG_PTR g_gdiplusToken = 0;
// Set only when startup returns Ok, so a failed start is tried again by the next call and never
// shut down.
bool g_gdiplusStarted = false;

class GdiplusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureGdiplusStarted(); }
    void TearDown() override {
        if (g_gdiplusStarted) {
            Gdiplus::GdiplusShutdown(g_gdiplusToken);
            g_gdiplusStarted = false;
        }
    }
};

// Registration runs during static initialisation, before the tests start. The framework takes
// ownership of the environment, so it must not be deleted here.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

void EnsureGdiplusStarted() {
    if (g_gdiplusStarted) return;
    Gdiplus::GdiplusStartupInput input;
    g_gdiplusStarted = Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) == Gdiplus::Ok;
}
