// Finding, bringing up and reading a window's tooltip with real pointer moves.
#include "tests/support/TooltipProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include <commctrl.h>

namespace tooltipprobe {

// With a null parent FindWindowExW walks the top-level windows, and each hit is the starting point
// for the next. The owner decides the match, so another window's tooltip is passed over.
HWND Find(HWND owner) {
    for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
         tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
        if (GetWindow(tip, GW_OWNER) == owner) return tip;
    }
    return nullptr;
}

::testing::AssertionResult Shows(HWND owner, POINT client, const CString& text, DWORD timeoutMs) {
    realinput::Approach how;
    how.waitMs = 1000;
    CString seen = L"(no tooltip shown)";
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. The limit is tested between
    // rounds only, so the last wait can run past timeoutMs.
    for (int step = 0; GetTickCount() - start < timeoutMs; ++step) {
        realinput::MoveTo(owner, POINT{client.x + step % 2, client.y}, how);
        // Longer than the tooltip waits before it shows (the double-click time).
        const bool shown = testpump::PumpUntil(
            [&] {
                // Looked up again at each poll, since the tooltip may appear during the wait. A
                // text over 511 characters is cut and cannot match.
                HWND tip = Find(owner);
                if (!tip || !IsWindowVisible(tip)) return false;
                wchar_t buffer[512] = {};
                GetWindowTextW(tip, buffer, 512);
                seen = buffer;
                return seen == text;
            },
            GetDoubleClickTime() * 3);
        if (shown) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the tooltip at " << client.x << "," << client.y << " shows \""
                                         << seen.GetString() << "\", not \"" << text.GetString() << "\"";
}

}  // namespace tooltipprobe
