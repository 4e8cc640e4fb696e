// What the test plug-in DLL records of the calls it receives; the DLL exports it as
// "GetTestPluginState" so the tests can read it through the module the panel loaded.
#pragma once
#include <windows.h>

struct TestPluginState {
    LONG created;
    LONG released;
    LONG inits;
    LONG draws;
    LONG setRects;
    LONG mouseMoves;
    LONG lButtonDowns;
    LONG lButtonUps;
    POINT lastDown;
    RECT rect;
    UINT templateId;
    HWND dialogWnd;
    wchar_t panelName[64];
    wchar_t appName[64];
    wchar_t exePath[260];
};

// The colour the plug-in fills its panel with.
const COLORREF kPluginColour = RGB(20, 140, 220);
// The colour of the square it draws where it was last pressed.
const COLORREF kPluginPressColour = RGB(250, 200, 0);

typedef TestPluginState*(__cdecl* TestPluginStateProc)();
