// Object base: class questions, "id"/"name" attributes and loading of an element's attributes.
#include "core/model/COrvObject.h"
#include "core/model/CAttributesReadElsewhere.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "core/runtime/CLogWriter.h"
#include "core/xml/ValueParser.h"
#include <utility>

namespace {
// Gives each object a starting id and drives the loading of an element's attributes. Load passes
// them one by one to the virtual SetAttribute, so the derived class answers first and this base
// handles what is handed down. A negative result means refused, and Load logs it unless the
// refusing code has set m_bRefusalLogged. The counter is shared by all objects: the first gets
// 1000, the next 1001, until an "id" attribute replaces the number.
UINT g_objectCounter = 1000;
}

COrvObject::COrvObject() : m_uID(g_objectCounter++) {
    // Base version on purpose: no derived override runs during construction.
    COrvObject::SetRect(CRect(0, 0, 0, 0));
}

COrvObject::~COrvObject() {
    // Tests the flag rather than m_pHandler, because ForgetHandler may have cleared the pointer
    // while other handlers still remember this object.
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
    // The end of the chain: a name nobody took becomes a refusal, which Load skips over without
    // stopping.
    return E_FAIL;
}

namespace {
// A refused attribute stays skipped; an INFO line names it with its control and place, so that a
// misspelt one can be found. The refusal may be of the value of a known name, hence the wording.
void LogRefusedAttribute(CXmlNode node, LPCWSTR name, LPCWSTR value) {
    // Attributes that other code reads from the element are refused here too, but Covers keeps
    // them from being reported as unknown.
    if (!CLogWriter::WillWrite(OrvSystem::LOG_INFO) || CAttributesReadElsewhere::Covers(node, name)) return;
    const CString place = node.DescribePlace();
    OrvSystem::LogMessage(OrvSystem::LOG_INFO, L"Skin: <%s name=\"%s\"> (%s): unknown attribute or value %s=\"%s\"",
                          node.GetName(), node.GetAttribute(L"name").GetValue(),
                          place.IsEmpty() ? L"place not known" : place.GetString(), name, value);
}
}  // namespace

BOOL COrvObject::Load(CXmlNode node, BOOL) {
    CString pos;
    m_loadingNode = node;
    for (CXmlAttribute attr = node.GetFirstAttribute(); attr.IsValid(); attr = attr.GetNextAttribute()) {
        LPCWSTR name = attr.GetName();
        // "pos" is held back and applied after the loop, so wherever it is written it finds the
        // other attributes already set.
        if (wcscmp(name, L"pos") == 0) {
            pos = attr.GetValue();
            continue;
        }
        // Cleared before each attribute, so one that logged its own refusal cannot silence the
        // next.
        m_bRefusalLogged = false;
        if (FAILED(SetAttribute(CString(name), CString(attr.GetValue()), TRUE)) && !m_bRefusalLogged)
            LogRefusedAttribute(node, name, attr.GetValue());
    }
    m_bRefusalLogged = false;
    // The move may empty pos, so the log line reads the value from the node again. An empty "pos"
    // is not applied at all.
    if (!pos.IsEmpty() && FAILED(SetAttribute(CString(L"pos"), std::move(pos), TRUE)) && !m_bRefusalLogged)
        LogRefusedAttribute(node, L"pos", node.GetAttribute(L"pos").GetValue());
    m_bRefusalLogged = false;
    // Cleared before OnAttributesLoaded, so LoadingNode is already invalid inside that override.
    m_loadingNode = CXmlNode();
    OnAttributesLoaded();
    return TRUE;
}

BOOL COrvObject::OnAttributesLoaded() { return TRUE; }
void COrvObject::SetRect(CRect rc) { m_rc = rc; }
CRect COrvObject::GetRect() { return m_rc; }

BOOL COrvObject::SetHandler(COrvHandler* handler) {
    // Null is refused, so this call cannot detach a handler. The object does not own the one it is
    // given and never deletes it.
    if (!handler) return FALSE;
    m_pHandler = handler;
    m_bHandlerBound = true;
    handler->Bind(this);
    return TRUE;
}

BOOL COrvObject::IsThisObject(UINT id, CString name) const {
    if (id == 0 || name.IsEmpty()) return FALSE;
    // With 910 and "button.ok", an object with id 910 matches whatever its name, and one named
    // "button.ok" matches whatever its id.
    return (id == m_uID || name == m_strName) ? TRUE : FALSE;
}

void COrvObject::ExpandString(CString& text) { OrvSystem::ExpandString(text); }
