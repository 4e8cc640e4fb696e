// CDpiHelper: run-time lookup of SetProcessDPIAware.
#include "core/system/CDpiHelper.h"

CDpiHelper::CDpiHelper() : m_dpiAware(FALSE) {
    typedef BOOL(WINAPI * SetProcessDpiAwareFn)();
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return;
    SetProcessDpiAwareFn setAware =
        reinterpret_cast<SetProcessDpiAwareFn>(::GetProcAddress(user32, "SetProcessDPIAware"));
    // Without the export m_dpiAware stays FALSE; otherwise it takes the call's own result, so a
    // refused call reads as FALSE too.
    if (setAware) m_dpiAware = setAware();
}
