// The media player control ("mediaplayer"): Windows Media Player playing "url", its interface
// and its window shown and hidden with the control.
#pragma once
#include "activex/COrvActiveX.h"

class COrvMediaPlayer : public COrvActiveX {
public:
    COrvMediaPlayer(HWND hWnd, COrvObject* pParent);
    ~COrvMediaPlayer() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"mediaplayer"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void SetControlWndVisible(BOOL bVisible) override;

    void OnBeforeCreate() override;
    void OnObjectCreated(IUnknown* object) override;
    void OnReleaseObject() override;
    int Navigate(CString url) override;
    IDispatch* GetPlayer() const { return m_pPlayer; }

protected:
    IDispatch* m_pPlayer = nullptr;  // the player's IWMPPlayer4, a dual interface
};
