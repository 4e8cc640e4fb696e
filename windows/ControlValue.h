// ControlValue: one preset (control name, attribute, value) that a dialog applies once its
// controls exist; an empty control name means the dialog itself.
#pragma once
#include "platform/Afx.h"

struct ControlValue {
    CString controlName;
    CString attribute;
    CString value;
};
