#include "core/system/SkinNestingLimit.h"
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"

BOOL SkinNestingLimit::Admits(const CXmlNode& element) {
    if (m_nRoom < 0) m_nRoom = Depth(m_pContainer) < kMaxDepth ? 1 : 0;
    if (m_nRoom) return TRUE;
    const LPCWSTR name = element.GetName();
    // Text between elements is no control and worth no line.
    if (!m_bLogged && name && *name) {
        m_bLogged = TRUE;
        LogLeftOut(element, L"with the controls after it");
    }
    return FALSE;
}

int SkinNestingLimit::Depth(COrvObject* object) {
    int depth = 0;
    // Parents are asked, never kept: the chain is the tree as it stands now.
    for (CControlBase* c = dynamic_cast<CControlBase*>(object); c && depth <= kMaxDepth;
         c = dynamic_cast<CControlBase*>(c->GetParent()))
        ++depth;
    return depth;
}

void SkinNestingLimit::LogLeftOut(const CXmlNode& element, LPCWSTR what) {
    const LPCWSTR name = element.GetName();
    const CString place = element.DescribePlace();
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Skin: <%s> (%s) is left out %s: nested deeper than %d levels",
                          name ? name : L"", place.IsEmpty() ? L"place not known" : place.GetString(), what, kMaxDepth);
}
