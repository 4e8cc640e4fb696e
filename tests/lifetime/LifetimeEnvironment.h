// The lifetime tests' service object and skin folder: one for the whole program, beside the
// poisoned heap, with a button picture and a message box among its files.
#pragma once
#include "platform/Afx.h"

namespace lifetime {

// The dialog template every lifetime test's windows are made from.
const UINT kTemplate = 171;
// The skin folder (the program's folder as the service object sees it), with its backslash.
const CString& Folder();

}  // namespace lifetime
