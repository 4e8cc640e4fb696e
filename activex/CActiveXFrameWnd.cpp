// The in-place frame: answers for the owner window and keeps the active object.
#include "activex/CActiveXFrameWnd.h"
#include "activex/CActiveXCtrl.h"
#include "activex/COrvActiveX.h"

// Gives the hosted object a frame that offers the host window but no menus or toolbar space of its
// own. It reaches the owner through the site, on which it keeps a reference for its whole life.
// The active object is held as well, until another replaces it, null clears it or the frame goes.
CActiveXFrameWnd::CActiveXFrameWnd(CActiveXCtrl* site) : m_pSite(site) {
    if (m_pSite) m_pSite->AddRef();
}

CActiveXFrameWnd::~CActiveXFrameWnd() {
    if (m_pActiveObject) m_pActiveObject->Release();
    if (m_pSite) m_pSite->Release();
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceFrame ||
        riid == IID_IOleInPlaceUIWindow)
        *ppv = static_cast<IOleInPlaceFrame*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return ++m_dwRef; }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() {
    ULONG left = --m_dwRef;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* phwnd) {
    if (!phwnd) return E_POINTER;
    *phwnd = nullptr;
    // The owner is looked up on each call because the site's pointer can be changed or cleared
    // while the frame lives.
    COrvActiveX* owner = m_pSite ? m_pSite->GetOwner() : nullptr;
    if (!owner) return E_UNEXPECTED;
    *phwnd = owner->GetOwnerHWnd();
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }
// The refusal tells the object that there is no room for its toolbars in the frame.
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR) {
    // Taking the new reference first keeps the object alive when it is set a second time. Null on
    // deactivation matters: an object that holds this frame while the frame holds it would
    // otherwise keep both alive.
    if (pActiveObject) pActiveObject->AddRef();
    if (m_pActiveObject) m_pActiveObject->Release();
    m_pActiveObject = pActiveObject;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
