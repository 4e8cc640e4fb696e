// Whether the Flash Player control is installed: the registry probe that decides if a "flash"
// element makes a control at all.
#pragma once
#include "platform/Afx.h"

class FlashAvailability {
public:
    FlashAvailability() = delete;

    // Asked afresh: the key HKEY_LOCAL_MACHINE\SOFTWARE\Macromedia\FlashPlayerActiveX exists, and
    // its "PlayerPath" value, when it has one, names a file that exists.
    static BOOL IsFlashPlayerInstalled();
    // The same answer, asked at the first call in the process and kept: a player installed or
    // removed later does not change what "flash" elements make.
    static BOOL FlashPlayerAvailable();
};
