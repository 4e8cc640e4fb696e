// Hello: starts the framework with its skin, shows the skin's dialog "dlg_hello" modal with its
// handler, and ends with 0 when the dialog's button was clicked.
#include <cwchar>
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "CHelloHandler.h"
#include "SelfClick.h"
#include "resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int) {
    // The service object: the skin Hello.ui beside the program (without it, the loose files
    // xml\resource.xml and the rest below the program's folder), the system's language, no
    // hand-over id, IDD_ORV_DIALOG for every dialog, no style. It lives until Release.
    new OrvSystem(instance, 0, L"Hello.ui", 0, IDD_ORV_DIALOG, CString());

    // Made and listed now; its window is made by DoModal, with the template of Hello.rc.
    CDlgBase* dialog = OrvSystem::CreateOrvDialog(L"dlg_hello", nullptr, CString(), TRUE, IDD_ORV_DIALOG, TRUE);
    if (!dialog) {
        OrvSystem::Release();
        return 2;
    }
    // The service object owns the handler from here on; its OnInit runs when the window is made.
    OrvSystem::RegisterHandler(dialog, new CHelloHandler(), CString(), FALSE);

    // Test only: with /click the program clicks its own button once the dialog is shown.
    if (std::wcsstr(cmdLine, L"/click")) SelfClick::Start(L"dlg_hello", L"btn.hello");

    // IDOK from the handler; IDCANCEL from the close button or Alt+F4; -1 without the template.
    const INT_PTR result = dialog->DoModal();
    SelfClick::Stop();

    // Deletes the dialog, the handler and all else the framework holds.
    OrvSystem::Release();
    return result == IDOK ? 0 : 1;
}
