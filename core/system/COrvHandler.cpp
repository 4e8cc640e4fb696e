// Handler base: empty notification slots and the control helpers.
#include "core/system/COrvHandler.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/OrvSystem.h"

namespace {

// Lookups may answer the object itself, which can be a dialog or popup: keep only controls.
CControlBase* AsControl(COrvObject* object) {
    if (!object || object->IsClass(L"dlg") || object->IsClass(L"popup")) return nullptr;
    return dynamic_cast<CControlBase*>(object);
}

}  // namespace

COrvHandler::~COrvHandler() = default;
void COrvHandler::OnInit() {}
LRESULT COrvHandler::OnOrvMessage(UINT, CString, UINT, WPARAM, LPARAM) { return 0; }
void COrvHandler::OnTimer(UINT, CString) {}

CControlBase* COrvHandler::GetControl(CString name) { return AsControl(OrvSystem::GetControlByName(m_pObject, name)); }

CString COrvHandler::GetControlTitle(CString name) {
    if (auto* font = dynamic_cast<CControlBaseFont*>(GetControl(name))) return font->GetTitle();
    return CString();
}

void COrvHandler::SetControlTitle(CString name, CString title) {
    if (auto* font = dynamic_cast<CControlBaseFont*>(GetControl(name))) font->SetControlTitle(title);
}

void COrvHandler::SetControlDisable(CString name, BOOL disable) {
    if (CControlBase* c = GetControl(name)) c->SetControlDisable(disable);
}

void COrvHandler::SetControlVisible(CString name, BOOL visible) {
    if (CControlBase* c = GetControl(name)) c->SetControlVisible(visible);
}

CControlBase* COrvHandler::GetControlById(UINT id) { return AsControl(OrvSystem::GetControlById(m_pObject, id)); }

CDlgBase* COrvHandler::GetControlDialog(UINT id) {
    CControlBase* c = GetControlById(id);
    return c ? c->GetParentDialog(TRUE) : nullptr;
}
