// What Hello's dialog does when it opens and when its button is clicked.
#include "CHelloHandler.h"
#include <cstdio>
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"

// Runs once, when the dialog's window has been made and its controls loaded from the skin.
void CHelloHandler::OnInit() {
    SetControlTitle(L"hello.text", L"Click the button below.");
    std::printf("hello: the dialog is shown\n");
    std::fflush(stdout);
}

// Every control of the dialog reports here: its id and name, what happened, and two arguments.
LRESULT CHelloHandler::OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (name == L"btn.hello" && msg == MSG_BUTTON_UP) {
        std::printf("hello: the button was clicked\n");
        std::fflush(stdout);
        // Posted: the dialog ends after this report has returned, and DoModal answers IDOK.
        if (CDlgBase* dialog = OrvSystem::GetOwnerDialog(GetAttachedObject())) dialog->PostCloseOK();
    }
    return 0;
}
