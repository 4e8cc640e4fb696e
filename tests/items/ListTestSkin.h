// What the list control tests need around them: the service object (made here when no other test
// of this program made one) and the pictures they load, in a folder of their own.
#pragma once
#include "platform/Afx.h"

namespace ListTestSkin {
// "check.bmp": six cells of kCheck x kCheck pixels, one colour each.
const int kCheck = 10;
const COLORREF kCheckCells[6] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                                 RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
// "picture.bmp": kPicture x kPicture pixels of kPictureColour.
const int kPicture = 12;
const COLORREF kPictureColour = RGB(250, 120, 10);
// The dialog template of the window tests.
const UINT kTemplate = 151;

// Makes sure the service object exists and the pictures are written.
void Ensure();
// Absolute path of a picture written by Ensure.
CString Picture(LPCWSTR name);
}  // namespace ListTestSkin
