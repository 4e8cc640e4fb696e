// The container side of one hosted ActiveX object: client site, windowless in-place site, control
// site, object with site, container and document host in one COM object.
#pragma once
#include "platform/Afx.h"
#include <ole2.h>
#include <ocidl.h>
#include <mshtmhst.h>

class COrvActiveX;
class CActiveXWnd;

class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler {
public:
    CActiveXCtrl();
    virtual ~CActiveXCtrl();
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IObjectWithSite
    STDMETHOD(SetSite)(IUnknown* pUnkSite) override;
    STDMETHOD(GetSite)(REFIID riid, void** ppvSite) override;

    // IOleClientSite
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL fShow) override;
    STDMETHOD(RequestNewObjectLayout)() override;

    // IOleInPlaceSiteWindowless
    STDMETHOD(CanWindowlessActivate)() override;
    STDMETHOD(GetCapture)() override;
    STDMETHOD(SetCapture)(BOOL fCapture) override;
    STDMETHOD(GetFocus)() override;
    STDMETHOD(SetFocus)(BOOL fFocus) override;
    STDMETHOD(GetDC)(LPCRECT pRect, DWORD grfFlags, HDC* phDC) override;
    STDMETHOD(ReleaseDC)(HDC hDC) override;
    STDMETHOD(InvalidateRect)(LPCRECT pRect, BOOL fErase) override;
    STDMETHOD(InvalidateRgn)(HRGN hRGN, BOOL fErase) override;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) override;
    STDMETHOD(AdjustRect)(LPRECT prc) override;
    STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;

    // IOleInPlaceSiteEx
    STDMETHOD(OnInPlaceActivateEx)(BOOL* pfNoRedraw, DWORD dwFlags) override;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL fNoRedraw) override;
    STDMETHOD(RequestUIActivate)() override;

    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)
    (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect, LPRECT lprcClipRect,
     LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    STDMETHOD(Scroll)(SIZE scrollExtent) override;
    STDMETHOD(OnUIDeactivate)(BOOL fUndoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;

    // IOleWindow
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;

    // IOleControlSite
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(BOOL fLock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) override;
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg, DWORD grfModifiers) override;
    STDMETHOD(OnFocus)(BOOL fGotFocus) override;
    STDMETHOD(ShowPropertyFrame)() override;

    // IOleContainer
    STDMETHOD(EnumObjects)(DWORD grfFlags, IEnumUnknown** ppenum) override;
    STDMETHOD(LockContainer)(BOOL fLock) override;
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) override;

    // IDocHostUIHandler
    STDMETHOD(ShowContextMenu)
    (DWORD dwID, POINT* pptPosition, IUnknown* pCommandTarget, IDispatch* pDispatchObjectHit) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;
    STDMETHOD(ShowUI)
    (DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
     IOleInPlaceUIWindow* pDoc) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(BOOL fEnable) override;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD dw) override;
    STDMETHOD(GetDropTarget)(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
    STDMETHOD(GetExternal)(IDispatch** ppDispatch) override;
    STDMETHOD(TranslateUrl)(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
    STDMETHOD(FilterDataObject)(IDataObject* pDO, IDataObject** ppDORet) override;

    // The container's side.
    // The control's own reference, the last thing it does with the site.
    void ReleaseByOwner();
    void SetOwner(COrvActiveX* owner) { m_pOwner = owner; }
    COrvActiveX* GetOwner() const { return m_pOwner; }
    // Takes one reference of its own to view.
    void SetViewObject(IViewObject* view);
    IViewObject* GetViewObject() const { return m_pViewObject; }
    IOleInPlaceObject* GetInPlaceObject() const { return m_pInPlaceObject; }
    HRESULT CreateActiveXWnd();
    // The control lets go of its object: the site keeps none of the object's interfaces, so a
    // reference the object still holds on the site cannot keep the object alive.
    void ReleaseObjectInterfaces();
    CActiveXWnd* GetActiveXWnd() const { return m_pWindow; }
    // The object asked for its window while the control was hidden, and got none; cleared as it
    // is read.
    bool TakeActivateWhenShown() {
        const bool pending = m_bActivateWhenShown;
        m_bActivateWhenShown = false;
        return pending;
    }
    bool IsWindowless() const { return m_bWindowless; }
    bool IsInPlace() const { return m_bInPlace; }
    bool IsUIActive() const { return m_bUIActive; }
    bool IsFocused() const { return m_bFocused; }
    bool IsCaptured() const { return m_bCaptured; }
    bool IsLocked() const { return m_bLocked; }
    void SetFocused(bool focused) { m_bFocused = focused; }
    ULONG GetRefCount() const { return static_cast<ULONG>(m_dwRef); }

protected:
    // The owner is visible (hidden answers S_FALSE to the drawing and input calls).
    bool OwnerVisible() const;
    HWND OwnerChildWnd() const;
    // The owner's rectangle, moved to the origin for a windowed object (its window sits there).
    RECT ObjectRect() const;
    // The owner's rectangle in the client coordinates of hwnd (the host window or a child of it).
    RECT OwnerRectIn(HWND hwnd) const;
    void DestroyActiveXWnd();

    int m_dwRef = 1;
    // The control's reference is counted in m_dwRef and also kept here, apart from what the objects
    // do with the count: the system's media player lets go of the site once more than it took on
    // in-place activation, so its last Release would otherwise delete the site under the control
    // that still uses it.
    bool m_bOwnerHeld = true;
    COrvActiveX* m_pOwner = nullptr;
    CActiveXWnd* m_pWindow = nullptr;
    IUnknown* m_pUnkSite = nullptr;
    IViewObject* m_pViewObject = nullptr;
    IOleInPlaceObject* m_pInPlaceObject = nullptr;
    bool m_bLocked = false;
    bool m_bFocused = false;
    bool m_bCaptured = false;
    bool m_bUIActive = false;
    bool m_bInPlace = false;
    bool m_bWindowless = false;
    bool m_bActivateWhenShown = false;
};
