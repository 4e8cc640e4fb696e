// The Flash control: the player's properties at creation, the movie at navigation.
#include "activex/COrvFlashCtrl.h"
#include "activex/DispatchCalls.h"
#include "core/system/FlashAvailability.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <cstdlib>

namespace {
// IShockwaveFlash
const IID kIidShockwaveFlash = {0xd27cdb6c, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
}  // namespace

COrvFlashCtrl::COrvFlashCtrl(HWND hWnd, COrvObject* pParent) : COrvActiveX(hWnd, pParent) {}

// The base destructor also reaches OnReleaseObject through ReleaseControl, but by then the virtual
// call resolves to the base's empty version, so the player reference is dropped here.
COrvFlashCtrl::~COrvFlashCtrl() { OnReleaseObject(); }

void COrvFlashCtrl::OnReleaseObject() {
    if (m_pFlash) m_pFlash->Release();
    m_pFlash = nullptr;
}

// Being noexcept, a null return makes the new expression skip the constructor and yield null, so
// whoever creates this control must check the pointer.
void* COrvFlashCtrl::operator new(size_t size) noexcept {
    if (!FlashAvailability::FlashPlayerAvailable()) return nullptr;
    return std::malloc(size);
}

void COrvFlashCtrl::operator delete(void* p) noexcept { std::free(p); }

BOOL COrvFlashCtrl::IsFlashPlayerInstalled() { return FlashAvailability::IsFlashPlayerInstalled(); }

BOOL COrvFlashCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"flash") == 0) return TRUE;
    return COrvActiveX::IsClass(className);
}

int COrvFlashCtrl::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = COrvActiveX::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"transparent") {
        m_bTransparent = ParseBool(value) != FALSE;
        return 1;
    }
    if (name == L"vars") {
        OrvSystem::ExpandString(value);
        m_strVars = value;
        return 1;
    }
    return E_FAIL;
}

// CreateControl calls this before it tests m_clsid for GUID_NULL, so the control needs no clsid
// attribute, and one that was given is overwritten.
void COrvFlashCtrl::OnBeforeCreate() {
    CLSID clsid = GUID_NULL;
    if (SUCCEEDED(::CLSIDFromString(L"{D27CDB6E-AE6D-11CF-96B8-444553540000}", &clsid))) m_clsid = clsid;
}

void COrvFlashCtrl::OnObjectCreated(IUnknown* object) {
    if (m_pFlash) m_pFlash->Release();
    m_pFlash = nullptr;
    if (!object || FAILED(object->QueryInterface(kIidShockwaveFlash, reinterpret_cast<void**>(&m_pFlash)))) {
        m_pFlash = nullptr;
        return;
    }
    // This runs before the site is set and the object activated, so the mode is in place when the
    // player starts up.
    if (m_bTransparent) DispatchCalls::PutString(m_pFlash, L"WMode", L"transparent");
    // The player's local-file security stays on and a movie's script reaches only its own domain:
    // a skin's movie gets no more rights than a page would.
    DispatchCalls::PutString(m_pFlash, L"AllowScriptAccess", L"sameDomain");
}

int COrvFlashCtrl::Navigate(CString url) {
    if (!m_pFlash || url.IsEmpty()) return 1;
    m_strUrl = url;
    // m_strUrl keeps the url as written and only the player gets the resolved path: "intro.swf"
    // gets the resource path in front, while a url with a colon, such as "http:", passes
    // unchanged.
    DispatchCalls::PutString(m_pFlash, L"Movie", ParseFilePath(url));
    if (!m_strVars.IsEmpty()) DispatchCalls::PutString(m_pFlash, L"FlashVars", m_strVars);
    DispatchCalls::Call(m_pFlash, L"Play");
    return 1;
}

void COrvFlashCtrl::SetFlashVars(CString vars) {
    // Without a player the vars are not kept for later, unlike the "vars" attribute, which is
    // stored and sent by the next Navigate.
    if (!m_pFlash || vars.IsEmpty()) return;
    m_strVars = vars;
    DispatchCalls::PutString(m_pFlash, L"FlashVars", vars);
}
