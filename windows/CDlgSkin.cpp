// CDlgSkin: panel switching and the routing of the skin choices to the owner dialog.
#include "windows/CDlgSkin.h"
#include "core/model/CControlBase.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgBase.h"

namespace {
const UINT kSkinPickFile = 1002;
const int kMarkerStep = 40;
}  // namespace

void CDlgSkin::InitUI(CRect client, CXmlNode node) {
    CDlgPopup::InitUI(client, node);
    CControlBase* image = GetControl(CString(L"skin.box.image"));
    CControlBase* colour = GetControl(CString(L"skin.box.color"));
    if (image)
        m_bImage = image->GetShow();
    else if (colour)
        m_bImage = !colour->GetShow();
}

void CDlgSkin::ShowPanel(BOOL image) {
    if (m_bImage == image) return;
    m_bImage = image;
    if (CControlBase* marker = GetControl(CString(L"skin.pic.select"))) {
        CRect rc = marker->GetRect();
        rc.OffsetRect(image ? -kMarkerStep : kMarkerStep, 0);
        SetControlRect(marker, rc);
    }
    if (CControlBase* box = GetControl(CString(L"skin.box.color"))) SetControlVisible(box, !image);
    if (CControlBase* box = GetControl(CString(L"skin.box.image"))) SetControlVisible(box, image);
}

LRESULT CDlgSkin::OnPopupMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    CControlBase* c = GetControl(id);
    if (!c) return 0;
    const CString name = c->GetName();
    if (name == L"skin.button.image") {
        if (msg == MSG_BUTTON_UP) ShowPanel(TRUE);
    } else if (name == L"skin.button.color") {
        if (msg == MSG_BUTTON_UP) ShowPanel(FALSE);
    } else if (name == L"skin.box.color" || name == L"skin.box.image") {
        // Sent, so the record is alive while the dialog reads it. The dialog's skin message is the
        // message number, whatever id the popup was opened with.
        if (msg == MSG_BUTTON_DOWN && m_hWnd) {
            if (HWND owner = ::GetParent(m_hWnd))
                CDlgBase::SendSkinChoice(owner, reinterpret_cast<const SelectBoxSelectInfo*>(lParam));
        }
    } else if (name == L"skin.button.customize") {
        // Posted: the file dialog opens after this press has been handled.
        if (msg == MSG_BUTTON_DOWN) PostParentMessage(WM_ORV_SKIN, kSkinPickFile, lParam);
    }
    return 0;
}
