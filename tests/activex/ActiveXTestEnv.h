// What every ActiveX test runs against: a folder standing for the program's with the test object's
// DLL in it, the service object over it, and the object's class registered for the run in keys the
// run owns.
#pragma once
#include "platform/Afx.h"
#include "activex/COrvActiveX.h"
#include "tests/activex/object/TestActiveXObject.h"

namespace ActiveXTestEnv {
// The folder that stands for the executable's, with a trailing backslash.
CString Folder();
// Everything the log writer put down since the run began.
CString LogText();
// How many times text occurs in the log.
int LogCount(const CString& text);

// The test object's exports, from the DLL in Folder() (the one the hosts load).
void Reset(int mode);
CString Log();
int Alive();
HWND ObjectWindow();
int DrawCount();
RECT LastDraw();

// A control made by the test, given the id and the test object from its DLL, listed among the
// parent's controls and placed at rc; whether the object was made.
bool HostTestObject(COrvActiveX* control, CControlBase* parent, UINT id, const CRect& rc);
// The same with the dialog as parent.
bool HostTestObject(COrvActiveX* control, CDlgBase* dialog, UINT id, const CRect& rc);
}  // namespace ActiveXTestEnv
