// The service object's skinned message box and its notification window.
#include "core/system/OrvSystem.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"

namespace {

// Only bits 4 to 7 choose the picture; the low four bits choose the button set elsewhere. A type
// of 0x34 gives 0x30 and so the warning icon, while 0x04 gives 0 and falls to the check icon.
CString IconImageFor(UINT type) {
    switch (type & 0xF0) {
        case 0x40:
            return L"skin:IDB_ICON_INFO";
        case 0x20:
            return L"skin:IDB_ICON_QUESTION";
        case 0x30:
            return L"skin:IDB_ICON_WARN";
        case 0x10:
            return L"skin:IDB_ICON_ERROR";
        default:
            return L"skin:IDB_ICON_CHECK";
    }
}

// The format goes straight to Format, so it must hold exactly one %u: "notify.type.%u" with 3
// gives "notify.type.3".
CString Numbered(LPCWSTR format, UINT n) {
    CString s;
    s.Format(format, n);
    return s;
}

// The dialog object can exist without a window, for instance after a failed Create, so the handle
// is tested too. The static notification methods below go through here and do nothing when it
// returns nullptr.
CDlgBase* LiveNotifyWindow() {
    if (!OrvSystem::HasInstance()) return nullptr;
    CDlgBase* dlg = OrvSystem::Instance()->GetNotifyMsgBox();
    return dlg && ::IsWindow(dlg->GetSafeHwnd()) ? dlg : nullptr;
}

// Body controls (with descendants), then base controls.
CControlBase* NotifyControl(CDlgBase* dlg, const CString& name, bool bodyOnly) {
    // The body is asked first, so a body control hides a base control of the same name.
    CControlBase* control = dlg->GetControl(name);
    if (!control && !bodyOnly) control = dlg->GetBaseControl(name);
    return control;
}

// Runs for each queued task. The window must exist before the setters, which silently do nothing
// without one, and the size must be set before showing, because the position is worked out from
// it.
void ShowNotifyFromTask(COrvNotifyMsgTask& task) {
    if (!OrvSystem::HasInstance()) return;
    if (!LiveNotifyWindow()) OrvSystem::Instance()->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    OrvSystem::SetNotifyMsgBoxControlTitle(L"notify.text", task.GetText());
    // A task without a title leaves the title control as it is, including text from an earlier
    // notification.
    if (!task.GetTitle().IsEmpty()) OrvSystem::SetNotifyMsgBoxControlTitle(L"notify.title", task.GetTitle());
    // Shows one of the controls notify.type.0 to notify.type.9 and hides the rest: flags 0x41 show
    // number 1. Low bits of 10 to 15 hide all ten.
    for (UINT n = 0; n <= 9; ++n)
        OrvSystem::SetNotifyMsgBoxControlVisible(Numbered(L"notify.type.%u", n), n == (task.GetFlags() & 0x0F));
    OrvSystem::SetNotifyMsgBoxControlImage(L"notify.icon", IconImageFor(task.GetFlags()));
    // Both sizes are needed; if either is 0 the window keeps its present size.
    if (task.GetWidth() != 0 && task.GetHeight() != 0)
        OrvSystem::SetNotifyMsgBoxSize(task.GetWidth(), task.GetHeight());
    // A negative delay becomes 0 before the cast, since -1 as a UINT would be over four billion
    // milliseconds.
    OrvSystem::ShowNotifyMsgBox(static_cast<UINT>(task.GetDelay() > 0 ? task.GetDelay() : 0));
}

}  // namespace

// Call once at start-up (the constructor) so queued notification tasks reach the window.
void OrvSystem::InstallNotifyMessage() { COrvNotifyMsgTask::showNotifyMessageHook = ShowNotifyFromTask; }

// Fills the dialog's controls first and runs it last. Returns 0 if the dialog could not be made. A
// null text empties the text control, whereas a null caption leaves the skin's own title.
int OrvSystem::OrvMessageBox(COrvObject* parent, LPCTSTR text, LPCTSTR caption, UINT type, int width, int height) {
    CDlgBase* dlg = CreateOrvDialog(L"dlg_msgbox", parent, CString(), TRUE, 0, TRUE);
    if (!dlg) return 0;
    dlg->SetControlValue(L"msgbox.text", L"title", text ? text : L"");
    if (caption) dlg->SetControlValue(L"msgbox.title", L"title", caption);
    for (UINT n = 0; n <= 9; ++n)
        dlg->SetControlValue(Numbered(L"msgbox.type.%u", n), L"visible", n == (type & 0x0F) ? L"1" : L"0");
    dlg->SetControlValue(L"msgbox.icon", L"image", IconImageFor(type));
    // Each measure is applied on its own, and 0 leaves the skin's value.
    if (width != 0) dlg->SetControlValue(CString(), L"width", Numbered(L"%u", static_cast<UINT>(width)));
    if (height != 0) dlg->SetControlValue(CString(), L"height", Numbered(L"%u", static_cast<UINT>(height)));
    return RunModalAndRemove(dlg);
}

void OrvSystem::CreateNotifyMsgBox(LPCTSTR xml, CString name) {
    // The old dialog goes first, as its only pointer here is about to be overwritten.
    if (notifyMsgBox) RemoveNotifyMsgBox();
    // The object first and then its window, told to stay hidden: the window waits for its first
    // notification without ever being shown and hidden again on the way.
    notifyMsgBox = CreateOrvDialog(xml, nullptr, name, TRUE, 0, TRUE);
    if (!notifyMsgBox) return;
    notifyMsgBox->SetShowOnInit(FALSE);
    // On failure the object is kept without a window. LiveNotifyWindow then reports none, and the
    // next task builds a new one.
    if (!notifyMsgBox->Create(notifyMsgBox->GetTemplateId(), nullptr))
        LogMessage(LOG_ERROR, L"CreateNotifyMsgBox: the window of %s could not be created", xml ? xml : L"");
    if (notifyMsgBox->GetSafeHwnd()) notifyMsgBox->ShowWindow(SW_HIDE);
}

void OrvSystem::RemoveNotifyMsgBox() {
    CDlgBase* dlg = notifyMsgBox;
    // Cleared before the removal, so code that runs during it no longer finds the dying dialog.
    notifyMsgBox = nullptr;
    if (dlg) RemoveOrvDialog(dlg);
}

void OrvSystem::ShowNotifyMsgBox(UINT delayMs) {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg) return;
    CRect rc;
    dlg->GetWindowRect(&rc);
    // These are the primary monitor's sizes for a full-screen window's client area. With 1920 by
    // 1017 and a window of 300 by 200 the corner lands at 1620, 817, the lower right.
    int cx = ::GetSystemMetrics(SM_CXFULLSCREEN), cy = ::GetSystemMetrics(SM_CYFULLSCREEN);
    ::SetWindowPos(dlg->GetSafeHwnd(), nullptr, cx - rc.Width(), cy - rc.Height(), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    dlg->SetForegroundWindow();
    dlg->ShowWindow(SW_SHOW);
    dlg->BringWindowToTop();
    ::SetWindowPos(dlg->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    dlg->SetAutoCloseTimer(delayMs, TRUE);
}

// The window and its contents stay for the next notification. TRUE means a live window was found,
// not that it was visible.
BOOL OrvSystem::HideNotifyMsgBox() {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg) return FALSE;
    dlg->ShowWindow(SW_HIDE);
    return TRUE;
}

void OrvSystem::SetNotifyMsgBoxSize(int width, int height) {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg || width <= 0 || height <= 0) return;
    dlg->SetMinSize(width, height);
    static_cast<COrvObject*>(dlg)->SetRect(CRect(0, 0, width, height));
    ::SetWindowPos(dlg->GetSafeHwnd(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void OrvSystem::SetNotifyMsgBoxControlTitle(CString controlName, CString title) {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg) return;
    // Only controls derived from CControlBaseFont carry a title. A missing control or one of
    // another kind gives a null cast and is ignored.
    if (auto* font = dynamic_cast<CControlBaseFont*>(NotifyControl(dlg, controlName, false)))
        font->SetControlTitle(title);
}

void OrvSystem::SetNotifyMsgBoxControlVisible(CString controlName, BOOL visible) {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg) return;
    if (CControlBase* control = NotifyControl(dlg, controlName, false)) control->SetControlVisible(visible);
}

void OrvSystem::SetNotifyMsgBoxControlImage(CString controlName, CString image) {
    CDlgBase* dlg = LiveNotifyWindow();
    if (!dlg) return;
    // Searches the body only, so unlike title and visibility the image never reaches a base
    // control.
    if (CControlBase* control = NotifyControl(dlg, controlName, true)) control->SetAttribute(L"image", image, FALSE);
}
