// The small in-process ActiveX object the ActiveX tests and benchmark host: what it exports and
// the colours it paints.
#pragma once
#include <windows.h>

namespace TestActiveXObject {
// {6A1C3E52-8B7D-4F10-9C2E-5D4B3A291F07}
const CLSID kClsid = {0x6a1c3e52, 0x8b7d, 0x4f10, {0x9c, 0x2e, 0x5d, 0x4b, 0x3a, 0x29, 0x1f, 0x07}};
const wchar_t kClsidText[] = L"{6A1C3E52-8B7D-4F10-9C2E-5D4B3A291F07}";
const wchar_t kProgId[] = L"OrvTest.ActiveXObject";
const wchar_t kDllName[] = L"orv_test_activex.dll";

// Modes of Reset.
enum {
    MODE_WINDOWLESS = 1,          // activates windowless when the site allows it
    MODE_SETCLIENTSITEFIRST = 2,  // its misc status asks for the client site before InitNew
    MODE_QUIET = 4,               // keeps no record (benchmarks)
    MODE_NOWINDOW = 8,            // activates windowed but makes no window: its site's shows its drawing
};

// Its window's colour, the windowless drawing's, and the drawing's after a click.
const COLORREF kWindowColour = RGB(20, 160, 60);
const COLORREF kDrawColour = RGB(200, 40, 120);
const COLORREF kClickedColour = RGB(40, 40, 220);

typedef void (*ResetFn)(int mode);
typedef const wchar_t* (*LogFn)();
typedef int (*CountFn)();
typedef HWND (*WindowFn)();
typedef void (*LastDrawFn)(RECT* bounds);
}  // namespace TestActiveXObject
