// SelfClick: test only. The program clicks a button of its own dialog with real input through the
// system's queue (SendInput), so that the test that runs it needs no one at the screen. A program
// of your own leaves this file out.
#pragma once
#include "platform/Afx.h"

namespace SelfClick {

// From now on until Stop, every 250 ms: when the listed dialog of that name is shown, its window is
// brought to the front and then the pointer is put on the middle of its control of that name and
// the left button pressed and released there. After 40 ticks it gives up and ends the dialog with
// IDCANCEL, so a click that never arrives fails the run instead of hanging it.
void Start(CString dialogName, CString controlName);
void Stop();

}  // namespace SelfClick
