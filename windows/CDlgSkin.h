// CDlgSkin: the skin chooser popup. Two buttons switch between a colour panel and a picture panel,
// the select boxes' chosen cells go to the owner dialog as its skin message, and a button asks for
// a picture file.
#pragma once
#include "windows/CDlgPopup.h"

class CDlgSkin : public CDlgPopup {
public:
    CDlgSkin() = default;

    LRESULT OnPopupMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL IsImagePanelShown() const { return m_bImage; }

protected:
    // The panel that shows first is the one the XML leaves visible.
    void InitUI(CRect client, CXmlNode node) override;
    using CDlgPopup::InitUI;

private:
    void ShowPanel(BOOL image);

    BOOL m_bImage = TRUE;
};
