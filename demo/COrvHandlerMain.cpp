// The main dialog's handler and the background store.
#include "demo/COrvHandlerMain.h"
#include "demo/DeferredStartup.h"
#include "core/model/CControlBase.h"
#include "core/system/InterprocessMsg.h"
#include "core/system/OrvSystem.h"
#include "demo/RegistryStore.h"
#include "windows/CDlgBase.h"

// Reacts to the main dialog's events and keeps its background choice in the registry. OnInit only
// queues the tray icon and the timer, which AddTrayAndTimer creates when the deferred work runs.
// Messages enter through OnOrvMessage, where the base class goes first; what it leaves is routed
// by id or name to the hand-over, background or tray method. Those return 1 for a handled message
// and 0 otherwise.
const wchar_t* const KESTAMO_CONFIG_KEY = L"Software\\Kestamo\\Orvane\\Config";

namespace {

// Codes of the "skin.wnd" exchange.
const UINT kBkReadKind = 1;
// wParam picks the kind (0 picture resource, 1 colour, 2 picture file) and lParam points to the
// variable that receives the value.
const UINT kBkReadValue = 2;
// wParam is the kind again, but lParam now carries the number itself; only kind 2 passes a
// pointer, to a CString.
const UINT kBkStore = 3;

}  // namespace

// The integer in m_pLife is never read; only its lifetime counts, because it ends with the
// handler.
COrvHandlerMain::COrvHandlerMain() : m_pDlg(nullptr), m_uTimerId(0), m_pLife(std::make_shared<int>(0)) {}

COrvHandlerMain::~COrvHandlerMain() = default;

void COrvHandlerMain::OnInit() {
    if (!OrvSystem::HasInstance()) return;
    // The tray icon and the timer wait for the main window's first paint.
    std::weak_ptr<int> life = m_pLife;
    // The queued work holds a bare this, so it must test life before touching the handler.
    // Capturing a weak_ptr matters: a shared_ptr copy would keep the integer alive and the test
    // would always pass.
    DeferredStartup::Add([this, life] {
        if (!life.expired()) AddTrayAndTimer();
    });
}

void COrvHandlerMain::AddTrayAndTimer() {
    // Checked again because this runs later than OnInit, and the framework may have been released
    // in between.
    if (!OrvSystem::HasInstance()) return;
    OrvSystem::Instance()->InitTray();
    m_uTimerId = OrvSystem::AddOrvTimer(500, CString(), TRUE);
}

LRESULT COrvHandlerMain::OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A non-zero result from the base class ends the handling here, before logging and routing.
    if (LRESULT result = COrvHandler::OnOrvMessage(id, name, msg, wParam, lParam)) return result;
    if (msg != MSG_MOUSE_MOVE) {
        OrvSystem::LogMessage(OrvSystem::LOG_DEBUG, L"%s::OnOrvMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                              L"COrvHandlerMain", static_cast<int>(id), name.GetString(), static_cast<int>(msg),
                              static_cast<int>(wParam), static_cast<int>(lParam));
    }
    // The hand-over is recognised by id alone, ahead of the name tests, so its name and msg play
    // no part in the routing.
    if (id == static_cast<UINT>(INTERPROCESS_CONTROL_ID)) return OnSecondInstanceCommand(id, name, msg, wParam, lParam);
    if (name == L"skin.wnd") return OnSkinConfigMessage(id, name, msg, wParam, lParam);
    if (name == L"tray.icon" && msg == 1) return OnTrayDoubleClick(id, name, msg, wParam, lParam);
    return 0;
}

void COrvHandlerMain::OnTimer(UINT, CString) {}

LRESULT COrvHandlerMain::OnSecondInstanceCommand(UINT, CString, UINT, WPARAM, LPARAM lParam) {
    const InterprocessMsg* record = reinterpret_cast<const InterprocessMsg*>(lParam);
    CString text;
    if (record) {
        // Read only inside the field, terminated or not.
        size_t length = 0;
        const size_t capacity = sizeof(record->text) / sizeof(record->text[0]);
        while (length < capacity && record->text[length]) ++length;
        text = CString(record->text, static_cast<int>(length));
    }
    // A missing record counts as empty text. Empty text brings the main window forward; other text
    // is only shown in a message box.
    if (text.IsEmpty()) {
        if (CDlgBase* main = OrvSystem::FindOrvDialog(L"dlg_main")) {
            // A dialog that has no window yet is passed over. SW_SHOWNORMAL also restores a
            // minimised window.
            if (HWND wnd = main->GetSafeHwnd()) {
                ::SetForegroundWindow(wnd);
                ::ShowWindow(wnd, SW_SHOWNORMAL);
                ::ShowWindow(wnd, SW_SHOW);
                ::BringWindowToTop(wnd);
            }
        }
    } else {
        CString message = CString(L"\u6267\u884C\u4E86\u547D\u4EE4\u884C\u53C2\u6570:") + text;
        OrvSystem::OrvMessageBox(nullptr, message, L"", 0x40);
    }
    return 1;
}

// The meaning of wParam and lParam depends on msg, and for reads and picture files they are
// pointers cast without a type check. The sender must therefore pass exactly the type that belongs
// to the kind.
LRESULT COrvHandlerMain::OnSkinConfigMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM lParam) {
    RegistryStore store(HKEY_CURRENT_USER);
    switch (msg) {
        case kBkReadKind: {
            int* kind = reinterpret_cast<int*>(wParam);
            if (!kind) return 0;
            *kind = static_cast<int>(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkType", 0));
            return 1;
        }
        case kBkReadValue:
            if (!lParam) return 0;
            switch (wParam) {
                case 0:
                    *reinterpret_cast<int*>(lParam) =
                        static_cast<int>(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkPicRes", 0));
                    return 1;
                case 1:
                    *reinterpret_cast<COLORREF*>(lParam) = store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkColor", 0);
                    return 1;
                case 2:
                    *reinterpret_cast<CString*>(lParam) = store.GetString(KESTAMO_CONFIG_KEY, L"BkPicFile", L"");
                    return 1;
                default:
                    return 0;
            }
        case kBkStore:
            // Only the chosen kind's value is written next; the values of the other kinds stay
            // stored.
            store.SetDWORD(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkType", static_cast<DWORD>(wParam));
            switch (wParam) {
                case 0:
                    store.SetDWORD(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkPicRes", static_cast<DWORD>(lParam));
                    break;
                case 1:
                    store.SetDWORD(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkColor", static_cast<DWORD>(lParam));
                    break;
                case 2:
                    // A null pointer leaves the stored path as it was.
                    if (const CString* file = reinterpret_cast<const CString*>(lParam))
                        store.SetString(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkPicFile", file->GetString());
                    break;
                default:
                    break;
            }
            return 1;
        default:
            return 0;
    }
}

LRESULT COrvHandlerMain::OnTrayDoubleClick(UINT, CString, UINT, WPARAM, LPARAM) {
    OrvSystem::ShowOrvDialog(L"dlg_login", nullptr, CString(), TRUE);
    return 1;
}
