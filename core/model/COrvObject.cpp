// Object base: class questions, "id"/"name" attributes and loading of an element's attributes.
#include "core/model/COrvObject.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <utility>

namespace {
UINT g_objectCounter = 1000;
}

COrvObject::COrvObject() : m_uID(g_objectCounter++) {
    // Base version on purpose: no derived override runs during construction.
    COrvObject::SetRect(CRect(0, 0, 0, 0));
}

COrvObject::~COrvObject() {
    if (m_bHandlerBound) COrvHandler::ForgetObject(this);
}

BOOL COrvObject::IsClass(LPCTSTR) { return FALSE; }
LPCTSTR COrvObject::GetClassName() { return nullptr; }
LPCTSTR COrvObject::GetBaseClassName() { return nullptr; }
LRESULT COrvObject::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }
LRESULT COrvObject::OnControlUpdate(CRect, BOOL, CControlBase*) { return 0; }

int COrvObject::SetAttribute(CString name, CString value, BOOL) {
    if (name == L"id") {
        m_uID = static_cast<UINT>(ParseDecimal(value));
        return 1;
    }
    if (name == L"name") {
        m_strName = value;
        return 1;
    }
    return E_FAIL;
}

BOOL COrvObject::Load(CXmlNode node, BOOL) {
    CString pos;
    for (CXmlAttribute attr = node.GetFirstAttribute(); attr.IsValid(); attr = attr.GetNextAttribute()) {
        LPCWSTR name = attr.GetName();
        if (wcscmp(name, L"pos") == 0) {
            pos = attr.GetValue();
            continue;
        }
        SetAttribute(CString(name), CString(attr.GetValue()), TRUE);
    }
    if (!pos.IsEmpty()) SetAttribute(CString(L"pos"), std::move(pos), TRUE);
    OnAttributesLoaded();
    return TRUE;
}

BOOL COrvObject::OnAttributesLoaded() { return TRUE; }
void COrvObject::SetRect(CRect rc) { m_rc = rc; }
CRect COrvObject::GetRect() { return m_rc; }

BOOL COrvObject::SetHandler(COrvHandler* handler) {
    if (!handler) return FALSE;
    m_pHandler = handler;
    m_bHandlerBound = true;
    handler->Bind(this);
    return TRUE;
}

BOOL COrvObject::IsThisObject(UINT id, CString name) const {
    if (id == 0 || name.IsEmpty()) return FALSE;
    return (id == m_uID || name == m_strName) ? TRUE : FALSE;
}

void COrvObject::ExpandString(CString& text) { OrvSystem::ExpandString(text); }
