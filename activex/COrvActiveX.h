// The ActiveX control ("activex"): one ActiveX object hosted in place inside the control's
// rectangle, made by CLSID, ProgID or from a DLL the skin names, windowed or windowless.
#pragma once
#include "core/model/CControlBase.h"
#include <ole2.h>
#include <ocidl.h>

class CActiveXCtrl;

// Each axis MulDiv(2540, pixels, the screen's pixels per inch).
void PixelToHiMetric(const SIZE& pixels, SIZE& himetric);

class COrvActiveX : public CControlBase {
public:
    COrvActiveX(HWND hWnd, COrvObject* pParent);
    ~COrvActiveX() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"activex"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bVisible) override;
    // The object's child window follows the control's own visibility.
    void SetVisible(BOOL bVisible) override;
    // A scrolling panel above moved its content: the object's window follows it.
    void OnViewMoved() override;
    // The host window is being destroyed and its child windows still exist: the object is closed
    // and let go now, while its own window is there, not after the windows are gone.
    void OnHostWindowDestroy() override;
    // Keys typed into the object's window go to the object first, as its accelerators.
    BOOL OnHostedWindowKey(MSG* msg, BOOL& taken) override;
    // A windowless object gets the input its rectangle receives through its windowless interface.
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // The hooks a kind fills in, in the order creation calls them.
    virtual void OnBeforeCreate() {}
    virtual void OnObjectCreated(IUnknown* object) {}
    virtual CActiveXCtrl* CreateSite();
    virtual void OnAfterCreate() {}
    // The object is being let go: a kind drops the interfaces it took from it, so none of its calls
    // reaches a closed object between the host window's end and the control's deletion.
    virtual void OnReleaseObject() {}
    virtual int Navigate(CString url) { return 1; }

    BOOL SetCLSID(const CLSID& clsid);
    BOOL SetCLSIDString(LPCTSTR text);
    void SetDelayCreate(bool delay);
    BOOL CreateControl();
    void ReleaseControl();
    HRESULT GetControl(REFIID iid, void** out);

    CLSID GetCLSID() const { return m_clsid; }
    CString GetModuleName() const { return m_strModuleName; }
    void SetModuleName(CString name) { m_strModuleName = name; }
    CString GetUrl() const { return m_strUrl; }
    bool IsDelayCreate() const { return m_bDelayCreate; }
    bool IsCreated() const { return m_bCreated; }
    bool IsShowContextMenu() const { return m_bShowContextMenu; }
    bool IsShowScroll() const { return m_bShowScroll; }
    CActiveXCtrl* GetSite() const { return m_pSite; }
    // The site sets the window the object lives in (its own child window, or the dialog's for a
    // windowless object).
    void SetControlWnd(HWND hwnd) { m_hwndControl = hwnd; }
    CString ParseFilePath(CString value);

protected:
    // Hands one window message to a windowless object; FALSE when there is none.
    BOOL ForwardWindowless(UINT msg, WPARAM wParam, LPARAM lParam);
    void ApplyObjectRect();
    // The windowed object's child window to the control's rectangle.
    void PlaceObjectWnd();
    // IOleObject::DoVerb (OLEIVERB_INPLACEACTIVATE) on the control's rectangle in its owner window,
    // then the child window placed; DoVerb's result.
    HRESULT ActivateInPlace(IOleClientSite* clientSite);
    // The object that asked for its window while the control was hidden is activated again once
    // the control is visible.
    void ActivateHiddenObject();

    CLSID m_clsid = GUID_NULL;
    CString m_strModuleName;
    CString m_strUrl;
    bool m_bCreated = false;
    bool m_bDelayCreate = false;
    bool m_bShowContextMenu = true;
    bool m_bShowScroll = true;
    IOleObject* m_pUnk = nullptr;
    IConnectionPoint* m_pCP = nullptr;
    DWORD m_dwCookie = 0;
    CActiveXCtrl* m_pSite = nullptr;
    // The object's window lies outside every view of the scrolling panels above: hidden for that.
    bool m_bOutOfSight = false;
    bool m_bCut = false;           // placed through a panel's clip at least once
    bool m_bShownInPlace = false;  // shown once placed on the clipped path
};
