// The service object's dialog list, handler list, lookups and delivery to handlers.
#include "core/system/OrvSystem.h"
#include <algorithm>
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/CDoorLock.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

namespace {

// Popups and dialogs chain through their openers; a cycle must not hang a lookup.
const int kMaxOwnerSteps = 64;

template <class T>
bool Listed(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

CDlgBase* AsDialog(COrvObject* object) {
    return object && object->IsClass(L"dlg") ? static_cast<CDlgBase*>(object) : nullptr;
}

// Controls below an object (not the object itself).
CControlBase* FindBelow(COrvObject* object, const CString& name) {
    if (CDlgBase* dlg = AsDialog(object)) {
        if (CControlBase* c = dlg->GetControl(name)) return c;
        return dlg->GetBaseControl(name);
    }
    // A popup's controls and areas with their descendants (a menu's items).
    if (object->IsClass(L"popup")) return static_cast<CDlgPopup*>(object)->GetControl(name);
    if (auto* control = dynamic_cast<CControlBase*>(object)) return control->GetControl(name);
    return nullptr;
}

CControlBase* FindBelow(COrvObject* object, UINT id) {
    if (CDlgBase* dlg = AsDialog(object)) {
        if (CControlBase* c = dlg->GetControl(id)) return c;
        return dlg->GetBaseControl(id);
    }
    if (object->IsClass(L"popup")) return static_cast<CDlgPopup*>(object)->GetControl(id);
    if (auto* control = dynamic_cast<CControlBase*>(object)) return control->GetControl(id);
    return nullptr;
}

CControlBase* AsControl(COrvObject* object) {
    if (!object || object->IsClass(L"dlg") || object->IsClass(L"popup")) return nullptr;
    return dynamic_cast<CControlBase*>(object);
}

}  // namespace

// ---------------------------------------------------------------- dialogs

CDlgBase* OrvSystem::CreateOrvDialog(LPCTSTR xmlNameOrText, COrvObject* parent, CString name, BOOL modal,
                                     UINT templateId, BOOL addToList) {
    CString text = xmlNameOrText ? CString(xmlNameOrText) : CString();
    CString file, inlineXml;
    if (text.Find(L"<?xml") == 0) {
        inlineXml = text;
    } else if (text.Find(L".xml") < 0) {
        file = GetXmlFile(text);
    } else {
        file = text.Find(L':') < 0 ? CString(L"xml:") + text : text;
    }
    if (file.IsEmpty() && inlineXml.IsEmpty()) return nullptr;
    // A listed dialog belongs to the live object: code that runs inside a teardown (a handler's
    // destructor) lists it on the object made meanwhile, or makes none.
    OrvSystem* listing = nullptr;
    if (addToList) {
        listing = ListingObject();
        if (!listing) {
            LogMessage(LOG_ERROR, L"CreateOrvDialog: %s not made, the service object is being released",
                       text.Left(64).GetString());
            return nullptr;
        }
    }

    CDlgBase* parentDialog = AsDialog(parent);
    if (parentDialog && templateId == 0) templateId = parentDialog->GetTemplateId();
    if (templateId == 0 && defaultTemplateId != 0) templateId = defaultTemplateId;
    if (defaultTemplateId == 0) defaultTemplateId = templateId;

    CDlgBase* dialog = new (std::nothrow) CDlgBase(templateId, parentDialog);
    if (!dialog) return nullptr;
    dialog->SetParentObject(parent);
    dialog->SetXmlFile(file);
    if (inlineXml.IsEmpty() && text.Find(L".xml") < 0) dialog->SetXmlName(text);
    dialog->SetXmlContent(inlineXml);
    if (!name.IsEmpty()) static_cast<COrvObject*>(dialog)->SetName(name);
    if (listing) listing->AddOrvDialog(dialog);
    if (!modal && !dialog->Create(templateId, nullptr)) {
        // Removed while it was being made (its handler's OnInit): it is gone by now.
        if (!CDlgBase::IsLiveDialog(dialog) || dialog->IsDisposed()) return nullptr;
        LogMessage(LOG_ERROR, L"CreateOrvDialog: the window of %s could not be created (template %u)",
                   text.Left(64).GetString(), templateId);
    } else if (!modal && !dialog->HasLoadedXml()) {
        // Its XML did not load (the line says why): no window that shows nothing is left behind.
        if (listing)
            listing->RemoveOrvDialog(dialog);
        else
            dialog->Retire();
        return nullptr;
    }
    return dialog;
}

int OrvSystem::ShowOrvDialog(LPCTSTR xmlNameOrText, COrvObject* parent, CString name, BOOL modal) {
    CDlgBase* dialog = CreateOrvDialog(xmlNameOrText, parent, name, modal, 0, TRUE);
    if (!dialog) return 0;
    if (!modal) {
        dialog->ShowWindow(SW_SHOW);
        return 0;
    }
    return RunModalAndRemove(dialog);
}

int OrvSystem::RunModalAndRemove(CDlgBase* dialog) {
    // Held until it is removed: a removal during the loop only ends the loop, so the dialog is
    // still whole here and goes exactly once, as this returns.
    CControlHost::DispatchScope hold(*dialog);
    const int result = static_cast<int>(dialog->DoModal());
    if (instance)
        instance->RemoveOrvDialog(dialog);
    else
        dialog->Retire();
    return result;
}

OrvSystem* OrvSystem::ListingObject() {
    if (!tearingDown || instance != tearingDown) return Instance();
    return LiveHere();
}

void OrvSystem::AddOrvDialog(CDlgBase* dialog) {
    if (!dialog) return;
    if (released || this == tearingDown) {
        // Its list is gone or going: the dialog would outlive its object. The live object takes
        // it; with none it stays unlisted, the caller's.
        OrvSystem* owner = LiveHere();
        if (owner && owner != this) {
            owner->AddOrvDialog(dialog);
            return;
        }
        LogMessage(LOG_ERROR, L"AddOrvDialog: the service object is released; the dialog is not listed");
        return;
    }
    dialogs.push_back(dialog);
    if (dialogs.size() == 1) taskQueue.SetUiWindow(dialog->GetSafeHwnd());
}

void OrvSystem::RemoveOrvDialog(CDlgBase* dialog) {
    if (!CDlgBase::IsLiveDialog(dialog) || dialog->IsDisposed()) return;  // gone, or on its way out
    auto it = std::find(dialogs.begin(), dialogs.end(), dialog);
    if (it != dialogs.end()) {
        bool wasMain = it == dialogs.begin();
        dialogs.erase(it);
        if (wasMain) taskQueue.SetUiWindow(dialogs.empty() ? nullptr : dialogs.front()->GetSafeHwnd());
    }
    if (notifyMsgBox == dialog) notifyMsgBox = nullptr;
    // While the window still exists, so the tasks working for it can be told apart.
    if (HWND wnd = dialog->GetSafeHwnd()) taskQueue.CancelTasksOfOwner(wnd);
    dialog->Retire();
}

CDlgBase* OrvSystem::GetOrvDialog(int index) const {
    if (index < 0 || index >= static_cast<int>(dialogs.size())) return nullptr;
    return dialogs[index];
}

CDlgBase* OrvSystem::FindOrvDialog(CString name) {
    if (!instance) return nullptr;
    const std::vector<CDlgBase*>& list = instance->dialogs;
    for (size_t i = 0; i < list.size(); ++i) {
        if (static_cast<COrvObject*>(list[i])->GetName() == name) return list[i];
    }
    return nullptr;
}

int OrvSystem::ResetAllDialogsBackground() {
    for (size_t i = 0; i < dialogs.size(); ++i) dialogs[i]->ResetBackground();
    return static_cast<int>(dialogs.size());
}

// ---------------------------------------------------------------- handlers

BOOL OrvSystem::RegisterHandler(COrvObject* object, COrvHandler* handler, CString controlName, BOOL callInit) {
    if (!object || !handler) return FALSE;
    Instance()->AddOrvHandler(handler);
    COrvObject* target = object;
    if (!controlName.IsEmpty()) {
        target = FindObjectByName(object, controlName);
        if (!target) {
            LogMessage(LOG_ERROR, L"RegisterHandler: no control %s", controlName.GetString());
            return FALSE;
        }
    }
    target->SetHandler(handler);
    if (callInit) handler->Init();
    return TRUE;
}

void OrvSystem::AddOrvHandler(COrvHandler* handler) {
    if (!handler) return;
    if (Listed(handlers, handler)) return;
    {
        // Removed during a delivery and listed again before it ended: it stays.
        CDoorLock door;
        pendingHandlers.erase(std::remove(pendingHandlers.begin(), pendingHandlers.end(), handler),
                              pendingHandlers.end());
    }
    handlers.push_back(handler);
}

BOOL OrvSystem::RemoveOrvHandler(COrvHandler* handler) {
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it == handlers.end()) return FALSE;
    handlers.erase(it);
    // Code on the stack may still name it: held back, unusable, until the last delivery returns.
    // Deleted, it is forgotten by every object that named it, so its address is nobody's any more.
    if (deliveries > 0) {
        CDoorLock door;
        pendingHandlers.push_back(handler);
    } else {
        delete handler;
    }
    return TRUE;
}

COrvHandler* OrvSystem::GetOrvHandler(int index) const {
    if (index < 0 || index >= static_cast<int>(handlers.size())) return nullptr;
    return handlers[index];
}

BOOL OrvSystem::IsHandlerUsable(COrvHandler* handler) {
    // One turn of the lock for both questions (IsLive takes it again, which costs nothing held).
    CDoorLock door;
    if (!COrvHandler::IsLive(handler)) return FALSE;
    for (OrvSystem* system : Systems()) {
        if (Listed(system->pendingHandlers, handler)) return FALSE;
    }
    return TRUE;
}

OrvSystem* OrvSystem::OwnerOf(COrvHandler* handler) {
    CDoorLock door;
    for (OrvSystem* system : Systems()) {
        if (Listed(system->handlers, handler) || Listed(system->pendingHandlers, handler)) return system;
    }
    return instance;
}

// Every call into a handler goes through here: the object that owns the handler is held (a release
// or a removal of the handler the call asks for waits for it), and so is the dialog the handler
// serves (a task's delivery runs outside that dialog's own dispatches).
template <class Call>
LRESULT OrvSystem::Deliver(COrvHandler* handler, Call call) {
    if (!IsHandlerUsable(handler)) return 0;
    CDlgBase* served = GetOwnerDialog(handler->GetAttachedObject());
    if (served) served->BeginDispatch();
    LRESULT result = 0;
    {
        Hold hold(OwnerOf(handler), Hold::Delivery);
        result = call(handler);
    }
    if (served) served->EndDispatch();
    return result;
}

LRESULT OrvSystem::DeliverToHandler(COrvHandler* handler, UINT id, CString name, UINT msg, WPARAM wParam,
                                    LPARAM lParam) {
    return Deliver(handler, [&](COrvHandler* h) { return h->OnOrvMessage(id, name, msg, wParam, lParam); });
}

void OrvSystem::DeliverInit(COrvHandler* handler) {
    Deliver(handler, [](COrvHandler* h) {
        h->OnInit();
        return LRESULT(0);
    });
}

void OrvSystem::DeliverTimer(COrvHandler* handler, UINT timerId, CString timerName) {
    Deliver(handler, [&](COrvHandler* h) {
        h->OnTimer(timerId, timerName);
        return LRESULT(0);
    });
}

LRESULT OrvSystem::CallOrvHandler(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A snapshot: a handler may add or remove handlers while it runs; removed ones are skipped.
    std::vector<COrvHandler*> snapshot = handlers;
    Hold hold(this, Hold::Delivery);
    for (COrvHandler* handler : snapshot) {
        // Released by a handler: the rest are not told.
        if (releaseAsked) break;
        if (!Listed(handlers, handler)) continue;
        DeliverToHandler(handler, id, name, msg, wParam, lParam);
    }
    return 0;
}

void OrvSystem::CallOrvHandlerTimer(UINT timerId, CString timerName) {
    std::vector<COrvHandler*> snapshot = handlers;
    Hold hold(this, Hold::Delivery);
    for (COrvHandler* handler : snapshot) {
        if (releaseAsked) break;
        if (!Listed(handlers, handler)) continue;
        DeliverTimer(handler, timerId, timerName);
    }
}

// ---------------------------------------------------------------- lookups

COrvObject* OrvSystem::FindObjectByName(COrvObject* object, CString name) {
    if (!object || name.IsEmpty()) return nullptr;
    if (object->GetName() == name) return object;
    return FindBelow(object, name);
}

CControlBase* OrvSystem::GetControlByName(COrvObject* object, CString name) {
    if (!object || name.IsEmpty()) return nullptr;
    if (CControlBase* self = AsControl(object)) {
        if (self->GetName() == name) return self;
    }
    return FindBelow(object, name);
}

CControlBase* OrvSystem::GetControlById(COrvObject* object, UINT id) {
    if (!object) return nullptr;
    if (CControlBase* self = AsControl(object)) {
        if (self->GetID() == id) return self;
    }
    if (CControlBase* found = FindBelow(object, id)) return found;
    return GetControlFromDialogs(id);
}

CControlBase* OrvSystem::GetControlFromDialogs(UINT id) {
    if (!instance) return nullptr;
    const std::vector<CDlgBase*>& list = instance->dialogs;
    for (size_t i = 0; i < list.size(); ++i) {
        if (CControlBase* c = list[i]->GetControl(id)) return c;
    }
    return nullptr;
}

CControlBase* OrvSystem::GetDialogControl(CString dialogName, CString controlName) {
    CDlgBase* dialog = FindOrvDialog(dialogName);
    if (!dialog || controlName.IsEmpty()) return nullptr;
    if (CControlBase* c = dialog->GetControl(controlName)) return c;
    return dialog->GetBaseControl(controlName);
}

CDlgBase* OrvSystem::GetOwnerDialog(COrvObject* object) {
    for (int steps = 0; object && steps < kMaxOwnerSteps; ++steps) {
        if (CDlgBase* dlg = AsDialog(object)) return dlg;
        if (object->IsClass(L"popup")) {
            object = static_cast<CDlgPopup*>(object)->GetParentObject();
            continue;
        }
        auto* control = dynamic_cast<CControlBase*>(object);
        return control ? control->GetParentDialog(TRUE) : nullptr;
    }
    return nullptr;
}
