// CHelloHandler: the handler of Hello's dialog. A click on the dialog's button is written to the
// standard output and ends the dialog with IDOK.
#pragma once
#include "core/system/COrvHandler.h"

class CHelloHandler : public COrvHandler {
public:
    void OnInit() override;
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override;
};
