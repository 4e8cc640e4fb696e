// Entry point of the demo: the one application object and the platform's program life.
#include "demo/CKestamoApp.h"

static CKestamoApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow) {
    return AfxWinMain(instance, previous, cmdLine, cmdShow);
}
