// The site's answers to its hosted object. Every interface shares one reference count; the site
// goes when the control and the object have both let go of it.
#include "activex/CActiveXCtrl.h"
#include "activex/CActiveXCommandHandler.h"
#include "activex/CActiveXEnum.h"
#include "activex/CActiveXFrameWnd.h"
#include "activex/CActiveXWnd.h"
#include "activex/COrvActiveX.h"
#include "controls/containers/COrvPanel.h"

// Stands between one hosted object and the control that shows it: the object's COM calls arrive
// here and are answered from the owner's rectangle, visibility and window. OnInPlaceActivateEx
// picks windowless or windowed mode, and that choice decides what ObjectRect and OwnerChildWnd
// give the drawing, capture and focus calls that follow. OnInPlaceDeactivateEx, or
// ReleaseObjectInterfaces when the control drops the object, takes down the child window and the
// in-place interface. The owner is a plain pointer without a reference, so calls that need it test
// it first.
CActiveXCtrl::CActiveXCtrl() = default;

// A child window that still exists is taken down through m_pOwner, so the owner must be alive, or
// cleared with SetOwner(nullptr), when the last reference goes. Each of the three interface
// pointers holds one reference, given back here.
CActiveXCtrl::~CActiveXCtrl() {
    DestroyActiveXWnd();
    if (m_pUnkSite) m_pUnkSite->Release();
    if (m_pViewObject) m_pViewObject->Release();
    if (m_pInPlaceObject) m_pInPlaceObject->Release();
}

bool CActiveXCtrl::OwnerVisible() const { return m_pOwner && m_pOwner->IsVisible(); }

// In windowed mode this is the object's own child window, in windowless mode the host window, as
// CreateActiveXWnd or OnInPlaceActivateEx stored it in the owner.
HWND CActiveXCtrl::OwnerChildWnd() const { return m_pOwner ? m_pOwner->GetControlWnd() : nullptr; }

RECT CActiveXCtrl::ObjectRect() const {
    CRect rc = m_pOwner ? m_pOwner->GetRect() : CRect();
    // An owner at 30,40,130,90 gives 0,0,100,50 for a windowed object and stays 30,40,130,90 for a
    // windowless one.
    if (!m_bWindowless) rc.OffsetRect(-rc.left, -rc.top);
    return rc;
}

// The owner's rectangle is in the content coordinates of the panels above; in the host window it
// lies where their scrolling shows it, and in the object's child window at that window's origin.
RECT CActiveXCtrl::OwnerRectIn(HWND hwnd) const {
    CRect visible;
    CRect rc = m_pOwner ? COrvPanel::MapToWindow(m_pOwner, m_pOwner->GetRect(), visible) : CRect();
    HWND host = m_pOwner ? m_pOwner->GetOwnerHWnd() : nullptr;
    // The count of two points covers both corners of the rectangle. With the child window at 30,40
    // in the host, 30,40,130,90 becomes 0,0,100,50.
    if (host && hwnd && host != hwnd) ::MapWindowPoints(host, hwnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void CActiveXCtrl::DestroyActiveXWnd() {
    if (!m_pWindow) return;
    CActiveXWnd* window = m_pWindow;
    // The member is cleared before the window is destroyed, so a call that comes back here during
    // DestroyWindow finds nothing left to do.
    m_pWindow = nullptr;
    // The owner may hold the host window by now, if the object went windowless after a child
    // window was made; only a handle to this very window is cleared.
    if (m_pOwner && m_pOwner->GetControlWnd() == window->GetSafeHwnd()) m_pOwner->SetControlWnd(nullptr);
    window->DestroyWindow();
    delete window;
}

// The site given by SetSite is not touched here; it stays until it is replaced or the destructor
// runs.
void CActiveXCtrl::ReleaseObjectInterfaces() {
    SetViewObject(nullptr);
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    m_bInPlace = false;
    DestroyActiveXWnd();
}

void CActiveXCtrl::SetViewObject(IViewObject* view) {
    // The new reference is taken before the old one is dropped: when both are the same object, the
    // other order could destroy it in between. Null just drops the old one.
    if (view) view->AddRef();
    if (m_pViewObject) m_pViewObject->Release();
    m_pViewObject = view;
}

// An existing window counts as success, so GetWindow and activation can both ask for it in either
// order. The owner learns the handle only after Init succeeded; on failure m_pWindow is null
// again, so a later call can try afresh.
HRESULT CActiveXCtrl::CreateActiveXWnd() {
    if (m_pWindow) return S_OK;
    if (!m_pOwner) return E_UNEXPECTED;
    m_pWindow = new (std::nothrow) CActiveXWnd;
    if (!m_pWindow) return E_OUTOFMEMORY;
    const CRect rc = m_pOwner->GetRect();
    HWND hwnd = m_pWindow->Init(this, m_pOwner->GetOwnerHWnd(), rc);
    if (!hwnd) {
        delete m_pWindow;
        m_pWindow = nullptr;
        return E_FAIL;
    }
    m_pOwner->SetControlWnd(hwnd);
    return S_OK;
}

// ---------------------------------------------------------------- IUnknown

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Each base carries its own IUnknown, so the identity is fixed to one of them: COM requires
    // the same pointer for every IUnknown request. IOleInPlaceSiteWindowless derives from the
    // other in-place site interfaces and IOleWindow, so one pointer serves them all.
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
        riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
        *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (riid == IID_IOleClientSite)
        *ppv = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleControlSite)
        *ppv = static_cast<IOleControlSite*>(this);
    else if (riid == IID_IOleContainer)
        *ppv = static_cast<IOleContainer*>(this);
    else if (riid == IID_IObjectWithSite)
        *ppv = static_cast<IObjectWithSite*>(this);
    else if (riid == IID_IDocHostUIHandler)
        *ppv = static_cast<IDocHostUIHandler*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return static_cast<ULONG>(++m_dwRef); }

// The count starts at 1 for the control. If the object takes one and lets go twice, it runs 2, 1,
// 0 and the site stays because m_bOwnerHeld is set; ReleaseByOwner then clears the flag, the count
// drops to -1 and the site is deleted.
STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
    const int left = --m_dwRef;
    // An object that released more than it took brings the count to zero (or below) early: the
    // site stays until the control has let go as well.
    if (left <= 0) {
        if (!m_bOwnerHeld) delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

// The flag must be cleared before Release, or a count reaching zero here would leave the site
// undeleted. The site may be gone on return, so the owner calls this once and drops its pointer.
void CActiveXCtrl::ReleaseByOwner() {
    m_bOwnerHeld = false;
    Release();
}

// ---------------------------------------------------------------- IObjectWithSite

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* pUnkSite) {
    // Same order as in SetViewObject, so setting the current site again cannot destroy it.
    if (pUnkSite) pUnkSite->AddRef();
    if (m_pUnkSite) m_pUnkSite->Release();
    m_pUnkSite = pUnkSite;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** ppvSite) {
    if (!ppvSite) return E_POINTER;
    *ppvSite = nullptr;
    if (!m_pUnkSite) return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, ppvSite);
}

// ---------------------------------------------------------------- IOleClientSite

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

// The outer site from SetSite is asked first; if there is none or it refuses, this site answers as
// the container itself. The caller owns one reference on the result.
STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** ppContainer) {
    if (!ppContainer) return E_POINTER;
    *ppContainer = nullptr;
    HRESULT hr = E_NOTIMPL;
    if (m_pUnkSite) hr = m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    if (FAILED(hr) || !*ppContainer) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    return hr;
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
    if (!m_pOwner) return E_UNEXPECTED;
    HWND hwnd = OwnerChildWnd();
    HDC dc = hwnd ? ::GetDC(hwnd) : nullptr;
    if (!dc) return E_FAIL;
    // Without a view object nothing is drawn and the call still succeeds.
    if (m_pViewObject) {
        // The DC is the child window's for a windowed object, the dialog's for a windowless one.
        const RECT rc = OwnerRectIn(hwnd);
        RECTL bounds = {rc.left, rc.top, rc.right, rc.bottom};
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
    }
    ::ReleaseDC(hwnd, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---------------------------------------------------------------- IOleInPlaceSiteWindowless

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetCapture() {
    if (!m_pOwner) return E_UNEXPECTED;
    // The answer comes from the flag SetCapture last wrote, not from the system.
    return (m_bCaptured && OwnerVisible()) ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL fCapture) {
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    m_bCaptured = (fCapture == TRUE);
    if (fCapture)
        ::SetCapture(OwnerChildWnd());
    else
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
    if (!m_pOwner) return E_UNEXPECTED;
    return (m_bFocused && OwnerVisible()) ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL fFocus) {
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    m_bFocused = (fFocus == TRUE);
    // The report goes last: its handler may delete the owner and with it this site.
    if (fFocus) m_pOwner->SetControlFocus(TRUE);
    return S_OK;
}

// The rectangle asked for is ignored and the DC is that of the whole window. ReleaseDC looks the
// window up again, so the owner's handle must not change between the two calls.
STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD grfFlags, HDC* phDC) {
    if (!phDC) return E_POINTER;
    *phDC = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    HWND hwnd = OwnerChildWnd();
    if (!hwnd) return E_FAIL;
    *phDC = ::GetDC(hwnd);
    if (!*phDC) return E_FAIL;
    // FillRect takes a system colour index plus one in place of a brush, so there is no brush to
    // create or free.
    if (grfFlags & OLEDC_PAINTBKGND) {
        RECT rc = ObjectRect();
        ::FillRect(*phDC, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC hDC) {
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    ::ReleaseDC(OwnerChildWnd(), hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, BOOL) {
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    if (!OwnerChildWnd()) return E_FAIL;
    m_pOwner->UpdateControl(FALSE, FALSE);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN hRGN, BOOL fErase) {
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) return S_FALSE;
    return ::InvalidateRgn(OwnerChildWnd(), hRGN, fErase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) {
    if (!plResult) return E_POINTER;
    *plResult = 0;
    if (!m_pOwner) return E_UNEXPECTED;
    *plResult = ::DefWindowProcW(OwnerChildWnd(), msg, wParam, lParam);
    return S_OK;
}

// ---------------------------------------------------------------- IOleInPlaceSiteEx

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD dwFlags) {
    if (pfNoRedraw) *pfNoRedraw = FALSE;
    IOleObject* object = nullptr;
    if (!m_pOwner || FAILED(m_pOwner->GetControl(IID_IOleObject, reinterpret_cast<void**>(&object))) || !object)
        return E_UNEXPECTED;
    ::OleLockRunning(object, TRUE, FALSE);
    // An earlier activation may have left its interface here; the QueryInterface calls below would
    // overwrite the pointer and lose that reference.
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    HRESULT hr = E_FAIL;
    if (dwFlags & ACTIVATE_WINDOWLESS) {
        // A windowless object draws into the dialog and takes its DC: no window of its own.
        m_bWindowless = true;
        // IOleInPlaceObjectWindowless derives from IOleInPlaceObject, so its pointer fits the
        // member. The owner's window becomes the host, which is what OwnerChildWnd then returns.
        hr = object->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&m_pInPlaceObject));
        if (SUCCEEDED(hr)) m_pOwner->SetControlWnd(m_pOwner->GetOwnerHWnd());
    }
    // hr starts as E_FAIL, so this branch serves both an object that did not ask for windowless
    // activation and one that asked but lacks the interface.
    if (FAILED(hr)) {
        m_bWindowless = false;
        hr = CreateActiveXWnd();
        if (FAILED(hr)) {
            object->Release();
            return hr;
        }
        hr = object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    }
    object->Release();
    // The mode is settled by now, which ObjectRect depends on. The same rectangle serves as
    // position and clip.
    if (m_pInPlaceObject) {
        RECT rc = ObjectRect();
        m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    m_bInPlace = SUCCEEDED(hr);
    return hr;
}

// The view object is left alone, so ShowObject can still draw after deactivation if the owner has
// a window.
STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
    m_bInPlace = false;
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    DestroyActiveXWnd();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }

// ---------------------------------------------------------------- IOleInPlaceSite

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }
// The older entry point carries no flags, and zero takes the windowed path.
STDMETHODIMP CActiveXCtrl::OnInPlaceActivate() { return OnInPlaceActivateEx(nullptr, 0); }

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
    m_bUIActive = true;
    return S_OK;
}

// On success *ppDoc stays null, which in OLE means that the document window is the frame window.
// The new frame takes its own reference on the site.
STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                            LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) {
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect) return E_POINTER;
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // The same rectangle SetObjectRects gives: a windowed object's window sits at the origin of
    // its own child window.
    RECT rc = ObjectRect();
    *lprcPosRect = rc;
    *lprcClipRect = rc;
    *ppFrame = new (std::nothrow) CActiveXFrameWnd(this);
    if (lpFrameInfo) {
        // The object owns no accelerators of ours: an empty table, nothing to leak.
        lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_pOwner->GetOwnerHWnd();
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return *ppFrame ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL) {
    m_bUIActive = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }
STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// ---------------------------------------------------------------- IOleWindow

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* phwnd) {
    if (!phwnd) return E_POINTER;
    *phwnd = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    if (!OwnerVisible()) {
        // An object activating now makes no window in a hidden control: it is activated again
        // once the control shows.
        m_bActivateWhenShown = true;
        return S_FALSE;
    }
    // The result is not checked because the handle is read again below: a failed creation leaves
    // it null and ends in E_FAIL.
    if (!OwnerChildWnd()) CreateActiveXWnd();
    *phwnd = OwnerChildWnd();
    return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }

// ---------------------------------------------------------------- IOleControlSite

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }
STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp) {
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // E_PENDING becomes E_UNEXPECTED; any other outcome is judged by the pointer alone, so a
    // failure without a pointer ends in E_NOINTERFACE.
    return m_pOwner->GetControl(IID_IDispatch, reinterpret_cast<void**>(ppDisp)) == E_PENDING
               ? E_UNEXPECTED
               : (*ppDisp ? S_OK : E_NOINTERFACE);
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }
// S_FALSE tells the object that the key was not handled here.
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL fGotFocus) {
    m_bFocused = (fGotFocus == TRUE);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// ---------------------------------------------------------------- IOleContainer

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** ppenum) {
    if (!ppenum) return E_POINTER;
    *ppenum = nullptr;
    IUnknown* object = nullptr;
    if (!m_pOwner || FAILED(m_pOwner->GetControl(IID_IUnknown, reinterpret_cast<void**>(&object))) || !object)
        return E_UNEXPECTED;
    *ppenum = new (std::nothrow) CActiveXEnum(object);
    // The enumerator took its own reference in its constructor; the one from GetControl is given
    // back even when the allocation failed.
    object->Release();
    return *ppenum ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL fLock) {
    m_bLocked = fLock != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

// ---------------------------------------------------------------- IDocHostUIHandler

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    if (!m_pOwner) return E_NOTIMPL;
    // S_FALSE lets the browser show its own menu; S_OK claims the request as handled, so none
    // appears.
    return m_pOwner->IsShowContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (!pInfo) return E_POINTER;
    if (!m_pOwner) return E_UNEXPECTED;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (!m_pOwner->IsShowScroll()) pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
}

// S_OK tells the browser that the host provides the menus and toolbars, so it adds none of its
// own.
STDMETHODIMP CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                  IOleInPlaceUIWindow*) {
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::UpdateUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR* pchKey, DWORD) {
    if (pchKey) *pchKey = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    if (ppDropTarget) *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch** ppDispatch) {
    if (!ppDispatch) return E_POINTER;
    *ppDispatch = nullptr;
    // Each request makes a new handler, so a name remembered by one is not seen through another.
    CActiveXCommandHandler* handler = new (std::nothrow) CActiveXCommandHandler;
    if (!handler) return E_OUTOFMEMORY;
    // The handler starts at no reference: the caller's is the first.
    handler->AddRef();
    *ppDispatch = handler;
    return S_OK;
}

// E_NOTIMPL leaves the URL as it was; the output is nulled so that the caller finds no stray
// pointer.
STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) {
    if (ppchURLOut) *ppchURLOut = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
    if (ppDORet) *ppDORet = nullptr;
    return E_NOTIMPL;
}
