// What the tab control tests add to the skin of this test program: a tab button strip
// ("tab_btn"), a separator ("tab_sep") and a tab XML file that names itself ("loop.xml").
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
// Writes the pictures and the tab XML file into the skin folder (with its "xml" subfolder).
void WriteFiles(const CString& folder);
}  // namespace TabTestSkin
