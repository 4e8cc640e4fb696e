// CDpiHelper: marks the process DPI-aware where the system offers SetProcessDPIAware.
#pragma once
#include "platform/Afx.h"

class CDpiHelper {
public:
    // Looks SetProcessDPIAware up in user32.dll at run time; skipped on systems without it.
    CDpiHelper();
    // TRUE when the call was made and succeeded.
    BOOL IsDpiAware() const { return m_dpiAware; }

private:
    BOOL m_dpiAware;
};
