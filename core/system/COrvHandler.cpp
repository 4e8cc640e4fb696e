// Handler base: empty notification slots and the control helpers.
#include "core/system/COrvHandler.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/OrvSystem.h"
#include "core/system/CDoorLock.h"
#include <algorithm>
#include <type_traits>
#include <unordered_set>

namespace {

// Lookups may answer the object itself, which can be a dialog or popup: keep only controls.
CControlBase* AsControl(COrvObject* object) {
    if (!object || object->IsClass(L"dlg") || object->IsClass(L"popup")) return nullptr;
    return dynamic_cast<CControlBase*>(object);
}

// Every handler made and not yet deleted (under the doors' lock: any thread may ask whether one is).
std::unordered_set<const COrvHandler*>& LiveHandlers() {
    // Never destroyed: objects that outlive static destruction still find it.
    static auto* live = new std::unordered_set<const COrvHandler*>;
    return *live;
}

// Handlers that have been made, so that a handler's identity outlives a reuse of its address.
ULONGLONG g_lastSerial = 0;

}  // namespace

COrvHandler::COrvHandler() {
    CDoorLock door;
    LiveHandlers().insert(this);
    m_serial = ++g_lastSerial;
}

BOOL COrvHandler::IsLive(const COrvHandler* handler) {
    if (!handler) return FALSE;
    CDoorLock door;
    return LiveHandlers().count(handler) != 0;
}

BOOL COrvHandler::IsLive(const COrvHandler* handler, ULONGLONG serial) {
    if (!handler) return FALSE;
    CDoorLock door;
    return LiveHandlers().count(handler) != 0 && handler->m_serial == serial;
}

// Objects that still name this handler forget it: none is left pointing at a freed handler.
COrvHandler::~COrvHandler() {
    {
        CDoorLock door;
        LiveHandlers().erase(this);
    }
    std::vector<COrvObject*> bound;
    bound.swap(m_vecBound);
    for (COrvObject* object : bound) object->ForgetHandler(this);
}

void COrvHandler::OnInit() {}

void COrvHandler::Init() {
    if (m_bInitialised) return;
    m_bInitialised = TRUE;
    // A delivery like any report: what OnInit removes or releases waits for it to return.
    OrvSystem::DeliverInit(this);
}

void COrvHandler::Bind(COrvObject* object) {
    m_vecBound.erase(std::remove(m_vecBound.begin(), m_vecBound.end(), object), m_vecBound.end());
    m_vecBound.push_back(object);
    SetObject(object);
}

void COrvHandler::ForgetObject(COrvObject* object) {
    std::vector<COrvHandler*> handlers;
    {
        CDoorLock door;
        for (const COrvHandler* handler : LiveHandlers()) handlers.push_back(const_cast<COrvHandler*>(handler));
    }
    for (COrvHandler* handler : handlers) handler->Unbind(object);
}

void COrvHandler::Unbind(COrvObject* object) {
    m_vecBound.erase(std::remove(m_vecBound.begin(), m_vecBound.end(), object), m_vecBound.end());
    if (m_pObject == object) SetObject(m_vecBound.empty() ? nullptr : m_vecBound.back());
}

LRESULT COrvHandler::OnOrvMessage(UINT, CString, UINT, WPARAM, LPARAM) { return 0; }
void COrvHandler::OnTimer(UINT, CString) {}

// A handler lent to a menu serves the menu and still its dialog: a name is found in the object
// served now, then in the ones it served before, newest first.
template <class Key>
CControlBase* COrvHandler::FindInServed(const Key& key) {
    auto find = [&](COrvObject* object) -> CControlBase* {
        if constexpr (std::is_same<Key, CString>::value)
            return AsControl(OrvSystem::GetControlByName(object, key));
        else
            return AsControl(OrvSystem::GetControlById(object, key));
    };
    if (CControlBase* c = find(m_pObject)) return c;
    for (auto it = m_vecBound.rbegin(); it != m_vecBound.rend(); ++it) {
        if (*it == m_pObject) continue;
        if (CControlBase* c = find(*it)) return c;
    }
    return nullptr;
}

CControlBase* COrvHandler::GetControl(CString name) { return FindInServed(name); }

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

CControlBase* COrvHandler::GetControlById(UINT id) { return FindInServed(id); }

CDlgBase* COrvHandler::GetControlDialog(UINT id) {
    CControlBase* c = GetControlById(id);
    return c ? c->GetParentDialog(TRUE) : nullptr;
}
