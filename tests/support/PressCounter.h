// A handler that counts the presses (MSG_BUTTON_DOWN) the controls it is given report.
#pragma once
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"

class PressCounter : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT, CString, UINT msg, WPARAM, LPARAM) override {
        if (msg == MSG_BUTTON_DOWN) ++presses;
        return 0;
    }
    int presses = 0;
};
