// Stand-in dialog: forgets removed controls and keeps the tooltip text it was given.
#include "windows/CDlgBase.h"
#include "CControlBase.h"
#include "OrvSystem.h"

CDlgBase::~CDlgBase() = default;

BOOL CDlgBase::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"dlg") == 0) return TRUE;
    return COrvObject::IsClass(className);
}

void CDlgBase::OnControlRemoved(CControlBase* subtreeRoot) {
    if (!subtreeRoot) return;
    if (m_pFocusControl && m_pFocusControl->IsInSubtree(subtreeRoot)) m_pFocusControl = nullptr;
    if (m_pControl && m_pControl->IsInSubtree(subtreeRoot)) m_pControl = nullptr;
    if (m_pCaptureControl && m_pCaptureControl->IsInSubtree(subtreeRoot)) m_pCaptureControl = nullptr;
}

void CDlgBase::SetTooltip(CControlBase*, CString tip, CRect, BOOL, int) { m_strTooltip = tip; }

void CDlgBase::ClearTooltip() { m_strTooltip.Empty(); }

void CDlgBase::TestMainThread() {
    if (GetCurrentThreadId() != m_dwThreadId) OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"TestMainThread failed");
}
