// What the edit and combo box tests add to the skin of this test program: a small-picture button
// strip ("edit_btn", four cells), a row of three square cells ("edit_squares") and a frame strip
// ("edit_frame", four cells).
#pragma once
#include "platform/Afx.h"

namespace EditTestSkin {
// "editbtn.bmp": 80 x 20, four cells of 20: normal, hover, pressed, disabled.
const int kButton = 20;
const COLORREF kButtonCells[4] = {RGB(40, 40, 40), RGB(0, 160, 255), RGB(255, 128, 0), RGB(128, 128, 128)};
// "editsquares.bmp": 60 x 20.
const COLORREF kSquare = RGB(0, 128, 0);
// "editframe.bmp": 4 cells of 12 x 12 of one colour each.
const int kFrame = 12;
const COLORREF kFrameCells[4] = {RGB(100, 100, 100), RGB(0, 0, 200), RGB(0, 200, 0), RGB(200, 200, 200)};

void WriteFiles(const CString& folder);
}  // namespace EditTestSkin
