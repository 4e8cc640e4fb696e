// The skin the tab control tests run against: a temporary folder with a resource index, a tab
// button strip, a separator and a tab XML file that names itself, and the service object built
// over it for the whole run.
#pragma once
#include "platform/Afx.h"

namespace TabTestSkin {
// "tabbtn.bmp": four cells of kButton x kButton pixels: normal, hover, pressed, unused.
const int kButton = 10;
const COLORREF kButtonCells[4] = {RGB(90, 90, 90), RGB(0, 160, 255), RGB(255, 128, 0), RGB(1, 1, 1)};
// "sep.bmp": kSepWidth x 30 pixels of kSep.
const int kSepWidth = 4;
const COLORREF kSep = RGB(200, 0, 200);

CString Folder();
}  // namespace TabTestSkin
