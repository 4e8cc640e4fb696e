/*
 * Runs a windowless text-services object for a rich edit control by playing the window it expects.
 * CreateTextHost builds a host, and Init fills formats, style and flags before it asks the loaded
 * library for the services, which call back through the ITextHost methods. Most setters follow one
 * path: store the value in the host, then announce the change through PropertyChange, so that the
 * services fetch it again with a TxGet call. The owning control supplies the window, the font and
 * the mapping between content and window coordinates, and it receives repaint requests and
 * notifications. The library handle and its factory function are shared by all hosts.
 */
#include "controls/containers/CTxtWinHost.h"
#include "controls/containers/COrvRichEdit.h"
#include "core/system/OrvSystem.h"
#include <imm.h>
#include <new>

// Defined here by value, so no import library has to supply them; Init asks for the first and
// QueryInterface answers to the second.
const IID kIidTextServices = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
const IID kIidTextHost = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};

namespace {

HMODULE s_richEditModule = nullptr;
// Also serves as the mark that the library is ready: it is set only together with the module
// handle.
PCreateTextServices s_createTextServices = nullptr;

// Falls back to 96 when there is no screen context or the answer is not positive, so callers can
// divide by the result.
int ScreenLogPixels(int index) {
    HDC dc = ::GetDC(nullptr);
    const int value = dc ? ::GetDeviceCaps(dc, index) : 96;
    if (dc) ::ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
}

}  // namespace

// ---- the library -------------------------------------------------------------------------------

BOOL LoadRichEditDll() {
    // Later calls stop here and take no further reference on the library, so the one FreeLibrary
    // in UnloadRichEditDll balances the load.
    if (s_createTextServices) return TRUE;
    HMODULE module = ::LoadLibraryW(L"msftedit.dll");
    // The older library is tried only if the newer one cannot be loaded; both are asked for the
    // same entry point.
    if (!module) module = ::LoadLibraryW(L"riched20.dll");
    if (!module) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit: no text-services library could be loaded");
        return FALSE;
    }
    auto create = reinterpret_cast<PCreateTextServices>(::GetProcAddress(module, "CreateTextServices"));
    if (!create) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit: the library has no CreateTextServices");
        ::FreeLibrary(module);
        return FALSE;
    }
    // Stored only once both steps have worked, so a failed attempt leaves nothing behind and can
    // be repeated.
    s_richEditModule = module;
    s_createTextServices = create;
    return TRUE;
}

HRESULT CreateTextServicesProxy(IUnknown* outer, ITextHost* host, IUnknown** out) {
    // S_FALSE passes the SUCCEEDED test, so a caller has to compare with S_OK, as Init does.
    if (!s_createTextServices) return S_FALSE;
    return s_createTextServices(outer, host, out);
}

// Every host must have released its services before this, since their code lives in the library.
// Both variables are cleared, so a later LoadRichEditDll starts afresh.
void UnloadRichEditDll() {
    if (s_richEditModule) ::FreeLibrary(s_richEditModule);
    s_richEditModule = nullptr;
    s_createTextServices = nullptr;
}

HMODULE GetRichEditModule() { return s_richEditModule; }

// ---- construction ------------------------------------------------------------------------------

CTxtWinHost::CTxtWinHost() {
    ZeroMemory(&m_cf, sizeof(m_cf));
    ZeroMemory(&m_pf, sizeof(m_pf));
}

CTxtWinHost::~CTxtWinHost() {
    if (m_pServices) {
        ITextServices* services = m_pServices;
        // Cleared first, so that a setter reached from a callback during the teardown finds no
        // services to notify.
        m_pServices = nullptr;
        // The services are deactivated while the host still exists to answer them, and only then
        // released.
        services->OnTxInPlaceDeactivate();
        services->Release();
    }
}

// The caller learns the outcome from the host pointer: it is set to null at the start and filled
// only when Init has succeeded.
HRESULT CTxtWinHost::CreateTextHost(COrvRichEdit* owner, const CREATESTRUCTW* create, CTxtWinHost** host) {
    if (!host) return S_FALSE;
    *host = nullptr;
    CTxtWinHost* made = new (std::nothrow) CTxtWinHost();
    if (!made) return S_FALSE;
    if (made->Init(owner, create)) {
        *host = made;
    } else {
        // The destructor may still talk to half-initialised services; without an owner their
        // callbacks cannot reach the control.
        made->m_pOwner = nullptr;
        delete made;
    }
    return S_FALSE;
}

// Everything the services may ask for is set before they are created, because they can call back
// into the host from then on. On failure the caller deletes the host, and its destructor releases
// whatever was already obtained.
BOOL CTxtWinHost::Init(COrvRichEdit* owner, const CREATESTRUCTW* create) {
    m_pOwner = owner;
    // This first reference belongs to whoever receives the host.
    m_nRef = 1;
    InitCharFormat();
    InitParaFormat();
    m_dwStyle = ES_MULTILINE;
    if (owner && owner->GetRich()) m_dwFlags |= FLAG_RICHTEXT;
    // A limit below 1 stands for no usable limit and becomes 0x7FFF, that is 32767 characters;
    // SetMaxLength applies the same rule.
    if (owner) m_nMaxLength = owner->GetLimitText() < 1 ? 0x7FFF : owner->GetLimitText();
    if (create) {
        m_dwStyle = static_cast<DWORD>(create->style);
        // Text wraps unless the style asks for horizontal scrolling. Without a creation structure
        // the flag stays unset.
        if (!(m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL))) m_dwFlags |= FLAG_WORDWRAP;
    }
    // Has to follow InitParaFormat, which resets the alignment to left. Centred wins if both
    // styles are given.
    if (m_dwStyle & ES_CENTER) {
        m_pf.wAlignment = PFA_CENTER;
    } else if (m_dwStyle & ES_RIGHT) {
        m_pf.wAlignment = PFA_RIGHT;
    }
    m_dwFlags |= FLAG_INPLACEACTIVE;

    if (!LoadRichEditDll()) return FALSE;
    IUnknown* unknown = nullptr;
    // Both tests are needed: the proxy's S_FALSE is no error code, and a null pointer must not be
    // used either way.
    if (CreateTextServicesProxy(nullptr, this, &unknown) != S_OK || !unknown) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit: the text services could not be created");
        return FALSE;
    }
    ITextServices* services = nullptr;
    const HRESULT hr = unknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&services));
    // The query has added a reference of its own, so the first pointer can go whether or not the
    // query worked.
    unknown->Release();
    if (FAILED(hr) || !services) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit: the text services refused their interface");
        return FALSE;
    }
    // Handed to the member before the text is set, so the destructor releases the services if the
    // text is refused.
    m_pServices = services;
    if (create && create->lpszName && create->lpszName[0] && FAILED(m_pServices->TxSetText(create->lpszName))) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit: the initial text was refused");
        return FALSE;
    }
    return TRUE;
}

void CTxtWinHost::FillCharFormatFromFont(const LOGFONTW& lf) {
    // Converts pixels to twips, 1440 to the inch: a height of -16 at 96 dots per inch gives 240
    // twips, or 12 points. The sign is dropped, so cell heights and character heights are treated
    // alike.
    m_cf.yHeight = MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 1440, ScreenLogPixels(LOGPIXELSY));
    const DWORD effects =
        (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) | (lf.lfUnderline ? CFE_UNDERLINE : 0);
    // The font says which of the three styles it has: a style it lacks is cleared, not kept.
    m_cf.dwEffects = (m_cf.dwEffects & ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) | effects;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    // Cuts a long name to the buffer and still ends it with a null.
    lstrcpynW(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE);
}

void CTxtWinHost::InitCharFormat() {
    ZeroMemory(&m_cf, sizeof(m_cf));
    m_cf.cbSize = sizeof(CHARFORMAT2W);
    // The mask names the fields that count; a value written to the structure without its bit here
    // would be ignored.
    m_cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // The owner's settings replace those of the default interface font; an empty face name keeps
    // the default face.
    if (m_pOwner) {
        const CString face = m_pOwner->GetFontName();
        if (!face.IsEmpty()) lstrcpynW(lf.lfFaceName, face.GetString(), LF_FACESIZE);
        // A negative height asks GDI for the character height and not for the cell height.
        lf.lfHeight = -m_pOwner->GetFontSize();
        const int style = m_pOwner->GetFontStyle();
        // The style is a set of bits: 1 bold, 2 italic, 4 underline. A style of 5 therefore gives
        // bold and underlined text.
        lf.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style & 2) ? TRUE : FALSE;
        lf.lfUnderline = (style & 4) ? TRUE : FALSE;
        const Gdiplus::Color c = m_pOwner->GetTextColor();
        // A COLORREF has no alpha, so the transparency of the owner's colour is dropped.
        m_cf.crTextColor = RGB(c.GetR(), c.GetG(), c.GetB());
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    FillCharFormatFromFont(lf);
    m_cf.yOffset = 0;
}

void CTxtWinHost::InitParaFormat() {
    ZeroMemory(&m_pf, sizeof(m_pf));
    m_pf.cbSize = sizeof(PARAFORMAT2);
    m_pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING |
                  PFM_RTLPARA | PFM_OFFSETINDENT;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // One tab stop at 720 twips, half an inch.
    m_pf.rgxTabs[0] = 720;
}

// Prefers the control's own window and falls back to the one it is drawn in. Caret, cursor, input
// method and coordinate calls all go through here, so they agree on one window.
HWND CTxtWinHost::HostWnd() const {
    if (!m_pOwner) return nullptr;
    HWND wnd = m_pOwner->GetHWND();
    return wnd ? wnd : m_pOwner->GetOwnerHWnd();
}

// The mask says which properties changed and the bits give their new state. Before the services
// exist nothing is sent, yet the setter's stored value is there for them to read later.
void CTxtWinHost::PropertyChange(DWORD mask, DWORD bits) {
    if (m_pServices) m_pServices->OnTxPropertyBitsChange(mask, bits);
}

// ---- host operations ---------------------------------------------------------------------------

void CTxtWinHost::SetClientRect(const RECT& rc) {
    m_rcClient = rc;
    // The extent is kept in hundredths of a millimetre, 2540 to the inch: 192 pixels at 96 dots
    // per inch become 5080.
    m_sizeExtent.cx = MulDiv(rc.right - rc.left, 2540, ScreenLogPixels(LOGPIXELSX));
    m_sizeExtent.cy = MulDiv(rc.bottom - rc.top, 2540, ScreenLogPixels(LOGPIXELSY));
    PropertyChange(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
}

void CTxtWinHost::SetColor(COLORREF colour) {
    m_cf.crTextColor = colour;
    PropertyChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetFont(HFONT font) {
    if (!font) return;
    LOGFONTW lf = {};
    // A handle that is not a valid font leaves the current format as it was.
    if (!::GetObjectW(font, sizeof(lf), &lf)) return;
    FillCharFormatFromFont(lf);
    PropertyChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetDisabled(BOOL disabled) {
    m_cf.dwMask |= CFM_COLOR | CFM_DISABLED;
    m_cf.dwEffects |= CFE_AUTOCOLOR | CFE_DISABLED;
    if (!disabled) m_cf.dwEffects &= ~static_cast<DWORD>(CFE_DISABLED);
    PropertyChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetReadOnly(BOOL readOnly) {
    if (readOnly) {
        // Kept in the style and not in the flags, because TxGetPropertyBits reads this property
        // from there.
        m_dwStyle |= ES_READONLY;
    } else {
        m_dwStyle &= ~static_cast<DWORD>(ES_READONLY);
    }
    PropertyChange(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetRichTextFlag(BOOL rich) {
    if (rich) {
        m_dwFlags |= FLAG_RICHTEXT;
    } else {
        m_dwFlags &= ~static_cast<DWORD>(FLAG_RICHTEXT);
    }
    PropertyChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetTransparent(BOOL transparent) {
    if (transparent) {
        m_dwFlags |= FLAG_TRANSPARENT;
    } else {
        m_dwFlags &= ~static_cast<DWORD>(FLAG_TRANSPARENT);
    }
    // Only says that the back style is different; the services then read the new one through
    // TxGetBackStyle.
    PropertyChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetWordWrap(BOOL wrap) {
    // Only the text services are told; the property bits keep answering from the style.
    PropertyChange(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetAllowBeep(BOOL beep) {
    if (beep) {
        m_dwFlags |= FLAG_ALLOWBEEP;
    } else {
        m_dwFlags &= ~static_cast<DWORD>(FLAG_ALLOWBEEP);
    }
    PropertyChange(TXTBIT_ALLOWBEEP, beep ? TXTBIT_ALLOWBEEP : 0);
}

void CTxtWinHost::SetSaveSelection(BOOL save) {
    if (save) {
        m_dwFlags |= FLAG_SAVESELECTION;
    } else {
        m_dwFlags &= ~static_cast<DWORD>(FLAG_SAVESELECTION);
    }
    PropertyChange(TXTBIT_SAVESELECTION, save ? TXTBIT_SAVESELECTION : 0);
}

void CTxtWinHost::SetMaxLength(LONG length) {
    m_nMaxLength = length < 1 ? 0x7FFF : length;
    PropertyChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

// Answers the previous width. The style bit follows the width, so a width of 0 also switches the
// selection bar off.
LONG CTxtWinHost::SetSelBarWidth(LONG width) {
    const LONG old = m_nSelBarWidth;
    m_nSelBarWidth = width;
    if (width) {
        m_dwStyle |= ES_SELECTIONBAR;
    } else {
        m_dwStyle &= ~static_cast<DWORD>(ES_SELECTIONBAR);
    }
    PropertyChange(TXTBIT_SELBARCHANGE, TXTBIT_SELBARCHANGE);
    return old;
}

WCHAR CTxtWinHost::SetPasswordChar(WCHAR ch) {
    const WCHAR old = m_chPassword;
    m_chPassword = ch;
    PropertyChange(TXTBIT_USEPASSWORD, ch ? TXTBIT_USEPASSWORD : 0);
    return old;
}

void CTxtWinHost::SetAccelPos(LONG pos) {
    m_nAccelPos = pos;
    PropertyChange(TXTBIT_SHOWACCELERATOR, 0);
}

void CTxtWinHost::SetParaOffset(LONG offset) {
    // Paragraph changes are only announced; the services fetch the new values through
    // TxGetParaFormat.
    m_pf.dxOffset = offset;
    PropertyChange(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetParaAlignment(WORD alignment) {
    m_pf.wAlignment = alignment;
    PropertyChange(TXTBIT_PARAFORMATCHANGE, 0);
}

// Takes hundredths of a millimetre, not pixels. The next SetClientRect computes the extent anew
// and replaces this value.
void CTxtWinHost::SetExtent(SIZEL extent) {
    m_sizeExtent = extent;
    PropertyChange(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

BOOL CTxtWinHost::InPlaceActivate(const RECT* rc) {
    // Set ahead of the call, so the host already counts as active while the services activate, and
    // taken back if they refuse or do not exist.
    m_dwFlags |= FLAG_INPLACEACTIVE;
    if (m_pServices && SUCCEEDED(m_pServices->OnTxInPlaceActivate(rc))) return TRUE;
    m_dwFlags &= ~static_cast<DWORD>(FLAG_INPLACEACTIVE);
    return FALSE;
}

BOOL CTxtWinHost::InPlaceDeactivate() {
    // The flag stays set when the services refuse, so host and services keep the same view of the
    // state.
    if (!m_pServices || FAILED(m_pServices->OnTxInPlaceDeactivate())) return FALSE;
    m_dwFlags &= ~static_cast<DWORD>(FLAG_INPLACEACTIVE);
    return TRUE;
}

BOOL CTxtWinHost::SetCursorAt(const RECT* rc, POINT pt) {
    const RECT& area = rc ? *rc : m_rcClient;
    if (!::PtInRect(&area, pt) || !m_pServices) return FALSE;
    // Looked up once, so the context is released for the same window it was taken from.
    HWND wnd = HostWnd();
    HDC dc = ::GetDC(wnd);
    // An active object already knows its client area and is given null; a rectangle is passed only
    // if the caller named one or the object is inactive.
    const RECT* given = (rc || !(m_dwFlags & FLAG_INPLACEACTIVE)) ? &area : nullptr;
    m_pServices->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, dc, nullptr, given, pt.x, pt.y);
    if (dc) ::ReleaseDC(wnd, dc);
    return TRUE;
}

// ---- IUnknown ----------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
        // COM hands out interfaces with a reference already counted, which the caller must
        // release.
        AddRef();
        *out = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// A plain increment without interlocking, so references have to be taken and released on one
// thread.
ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return static_cast<ULONG>(++m_nRef); }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
    // The count is copied first, because the member no longer exists once the object has deleted
    // itself.
    const LONG left = --m_nRef;
    if (left == 0) delete this;
    return static_cast<ULONG>(left < 0 ? 0 : left);
}

// ---- ITextHost ---------------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC() { return ::GetDC(nullptr); }
// Matches TxGetDC, which takes the screen's context: both pass a null window.
INT CTxtWinHost::TxReleaseDC(HDC hdc) { return ::ReleaseDC(nullptr, hdc); }

// The control shows no native scroll bars.
WINBOOL CTxtWinHost::TxShowScrollBar(INT, WINBOOL) { return TRUE; }
WINBOOL CTxtWinHost::TxEnableScrollBar(INT, INT) { return TRUE; }
WINBOOL CTxtWinHost::TxSetScrollRange(INT, LONG, INT, WINBOOL) { return TRUE; }
WINBOOL CTxtWinHost::TxSetScrollPos(INT, INT, WINBOOL) { return TRUE; }

void CTxtWinHost::TxInvalidateRect(LPCRECT rc, WINBOOL) {
    // No rectangle means the whole client area.
    if (m_pOwner) m_pOwner->InvalidateRect(rc ? rc : &m_rcClient, TRUE);
}

void CTxtWinHost::TxViewChange(WINBOOL) {
    if (m_pOwner && m_pOwner->CanRedraw()) m_pOwner->UpdateControl(TRUE, FALSE);
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    return ::CreateCaret(HostWnd(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) { return show ? ::ShowCaret(HostWnd()) : ::HideCaret(HostWnd()); }
WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    // The services count in content coordinates, while the caret is placed in those of the window.
    const CPoint at = m_pOwner ? m_pOwner->ContentToWindow(CPoint(x, y)) : CPoint(x, y);
    return ::SetCaretPos(at.x, at.y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT, UINT) {
    m_dwFlags |= FLAG_TIMER;
    // No timer is started, and the FALSE tells the services so; the flag only records the request.
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT) { m_dwFlags &= ~static_cast<DWORD>(FLAG_TIMER); }

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

// The dialog holds the window capture while its button is down; the flag only says whether the
// text services want the pointer. Giving the capture back leaves the keyboard focus where it is.
void CTxtWinHost::TxSetCapture(WINBOOL capture) {
    if (capture) {
        m_dwFlags |= FLAG_CAPTURE;
    } else {
        m_dwFlags &= ~static_cast<DWORD>(FLAG_CAPTURE);
    }
}

void CTxtWinHost::TxSetFocus() {
    if (m_pOwner) m_pOwner->TakeFocusFromHost();
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { ::SetCursor(cursor); }
WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT pt) {
    // Two steps in fixed order: screen to window, then window to content. TxClientToScreen takes
    // the same steps backwards.
    if (!pt || !::ScreenToClient(HostWnd(), pt)) return FALSE;
    if (m_pOwner) *pt = m_pOwner->WindowToContent(*pt);
    return TRUE;
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT pt) {
    if (!pt) return FALSE;
    if (m_pOwner) *pt = m_pOwner->ContentToWindow(*pt);
    return ::ClientToScreen(HostWnd(), pt);
}
HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }
HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rc) {
    if (!rc) return E_INVALIDARG;
    *rc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rc) {
    if (!rc) return E_INVALIDARG;
    ::SetRectEmpty(rc);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** cf) {
    if (!cf) return E_INVALIDARG;
    *cf = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** pf) {
    if (!pf) return E_INVALIDARG;
    *pf = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return ::GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    if (!style) return E_INVALIDARG;
    *style = (m_dwFlags & FLAG_TRANSPARENT) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    if (!length) return E_INVALIDARG;
    *length = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
    if (!bars) return E_INVALIDARG;
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
    if (!ch) return E_INVALIDARG;
    *ch = m_chPassword;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos) {
    if (!pos) return E_INVALIDARG;
    *pos = m_nAccelPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
    if (!extent) return E_INVALIDARG;
    *extent = m_sizeExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }
HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    if (!bits) return E_INVALIDARG;
    DWORD b = 0;
    if (m_dwFlags & FLAG_RICHTEXT) b |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE) b |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY) b |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD) b |= TXTBIT_USEPASSWORD;
    // The one inverted bit: the selection is hidden without focus unless the style forbids it.
    if (!(m_dwStyle & ES_NOHIDESEL)) b |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & FLAG_AUTOWORDSEL) b |= TXTBIT_AUTOWORDSEL;
    if (m_dwFlags & FLAG_WORDWRAP) b |= TXTBIT_WORDWRAP;
    if (m_dwFlags & FLAG_ALLOWBEEP) b |= TXTBIT_ALLOWBEEP;
    if (m_dwFlags & FLAG_SAVESELECTION) b |= TXTBIT_SAVESELECTION;
    *bits = b & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    if (code == EN_REQUESTRESIZE && data) {
        const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
        RECT rc = m_rcClient;
        // The requested right and bottom are used as width and height: with the client area's left
        // at 10 and a requested right of 200, the new right is 210.
        rc.right = rc.left + request->rc.right;
        rc.bottom = rc.top + request->rc.bottom;
        SetClientRect(rc);
    }
    // Sent after the resize, so the owner finds the new client rectangle already in force when it
    // handles the request. Every other code is passed on as it came.
    if (m_pOwner) m_pOwner->OnTextNotify(code, data);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext() { return ::ImmGetContext(HostWnd()); }
// The context has to go back for the window it came from, so both calls ask HostWnd.
void CTxtWinHost::TxImmReleaseContext(HIMC himc) { ::ImmReleaseContext(HostWnd(), himc); }

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    if (!width) return E_INVALIDARG;
    *width = m_nSelBarWidth;
    return S_OK;
}
