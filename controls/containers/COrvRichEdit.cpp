/*
 * Hosts a windowless rich text editor inside a skinned panel: the text services do the editing,
 * layout and text drawing, and this code feeds them messages and paints the pictures around them.
 * Attributes are first only stored; once they are loaded, InitTextHost turns them into window
 * styles, creates the host and loads the file, so the text methods have nothing to act on before
 * that. Nearly every text operation becomes a rich edit message through Answer or SendTextMessage,
 * which give a neutral result while there are no services. Input comes in by two routes, raw
 * window messages and the panel's own mouse and text calls, and both end in SendTextMessage. The
 * text rectangle worked out in SetControlRect decides which pointer positions reach the text, and
 * the two state numbers pick the picture cells to draw.
 */
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/CTxtWinHost.h"
#include "core/drawing/DrawFunctions.h"
#include "core/runtime/CStartupTrace.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <imm.h>
#include <windowsx.h>
#include <algorithm>
#include <vector>

namespace {

// One block of bytes handed to the text services' reader in the pieces it asks for.
struct ByteSource {
    const BYTE* data;
    DWORD size;
    // Bytes already handed out. It never exceeds size, so the unsigned subtraction in ReadBytes
    // cannot wrap.
    DWORD offset;
};

// Works as an EDITSTREAM callback: the reader calls it repeatedly, and a call that delivers 0
// bytes ends the stream. Ten bytes asked for in pieces of four go out as 4, 4, 2 and then 0.
DWORD CALLBACK ReadBytes(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got) {
    ByteSource* source = reinterpret_cast<ByteSource*>(cookie);
    const DWORD left = source->size - source->offset;
    const DWORD n = wanted > 0 ? std::min<DWORD>(left, static_cast<DWORD>(wanted)) : 0;
    if (n) memcpy(buffer, source->data + source->offset, n);
    source->offset += n;
    *got = static_cast<LONG>(n);
    // Zero tells the reader to go on; a nonzero value would stop the stream and turn up in
    // EDITSTREAM::dwError, which StreamBytes treats as a failure.
    return 0;
}

// The size is tested first, so a file shorter than the prefix is never read past its end. The
// length is passed in because the data is raw bytes with no terminator.
bool StartsWith(const BYTE* data, DWORD size, const char* prefix, DWORD length) {
    return size >= length && memcmp(data, prefix, length) == 0;
}

// The popup the control lives in, when the chain meets one before any dialog.
CDlgPopup* PopupOf(CControlBase* control) {
    COrvObject* p = control->GetParent();
    // The step limit ends the climb even if the parent chain should loop; running out of steps
    // gives the same answer as finding no popup.
    for (int steps = 0; p && steps < 100000; ++steps) {
        // The dialog test comes first: a control whose nearest such ancestor is a dialog takes its
        // focus through that dialog, even if a popup lies further up.
        if (p->IsClass(L"dlg")) return nullptr;
        if (p->IsClass(L"popup")) return static_cast<CDlgPopup*>(p);
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return nullptr;
        p = c->GetParent();
    }
    return nullptr;
}

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

// Puts the input method's composition window where the text services have their caret.
void PlaceComposition(HWND wnd) {
    if (!wnd) return;
    // A context obtained here has to be released again, so the early return stands only where
    // there is none to release.
    HIMC imc = ::ImmGetContext(wnd);
    if (!imc) return;
    COMPOSITIONFORM form = {};
    // CFS_POINT takes client coordinates of the window, which is also what GetCaretPos returns, so
    // the point needs no conversion.
    form.dwStyle = CFS_POINT;
    ::GetCaretPos(&form.ptCurrentPos);
    ::ImmSetCompositionWindow(imc, &form);
    ::ImmReleaseContext(wnd, imc);
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

COrvRichEdit::COrvRichEdit(HWND hWnd, COrvObject* pParent) : COrvPanel(hWnd, pParent) {
    m_bTabStop = TRUE;
    // Four frames side by side in the background picture, indexed by m_nBackState: 0 idle, 1
    // pointer over, 2 focused, 3 disabled.
    SetImageCount(4);
    m_strTitle.Empty();
    // The text services scroll the text themselves; the panel's own bars never show.
    SetScrollEnable(FALSE);
}

COrvRichEdit::~COrvRichEdit() {
    // The member is cleared before the host is shut down, so a call that comes back into the
    // control meanwhile finds no host. The owner is detached before deactivation for the same
    // reason, and Release comes last because the local pointer is used until then.
    if (m_pHost) {
        CTxtWinHost* host = m_pHost;
        m_pHost = nullptr;
        host->DetachOwner();
        host->InPlaceDeactivate();
        host->Release();
    }
    delete m_pLeftImage;
    delete m_pSmallImage;
}

BOOL COrvRichEdit::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"richedit") == 0) return TRUE;
    return COrvPanel::IsClass(className);
}

// ---- attributes --------------------------------------------------------------------------------

int COrvRichEdit::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The panel gets the first chance at each attribute. A result of zero or more means it knew
    // the name; only a negative one lets the names below be tried.
    int result = COrvPanel::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    struct Flag {
        LPCTSTR name;
        BOOL COrvRichEdit::*field;
    };
    // Pointers to members let one loop serve every yes/no attribute. A new flag needs just a row
    // here and its BOOL field.
    static const Flag kFlags[] = {
        {L"password", &COrvRichEdit::m_bPassword},
        {L"multiline", &COrvRichEdit::m_bMultiLine},
        {L"wantreturn", &COrvRichEdit::m_bWantReturn},
        {L"wantctrlreturn", &COrvRichEdit::m_bWantCtrlReturn},
        {L"hscrollbar", &COrvRichEdit::m_bHScrollBar},
        {L"vscrollbar", &COrvRichEdit::m_bVScrollBar},
        {L"autohscroll", &COrvRichEdit::m_bAutoHScroll},
        {L"autovscroll", &COrvRichEdit::m_bAutoVScroll},
        {L"readonly", &COrvRichEdit::m_bReadOnly},
        {L"number", &COrvRichEdit::m_bNumber},
        {L"rich", &COrvRichEdit::m_bRich},
        {L"wordwrap", &COrvRichEdit::m_bWordWrap},
    };
    for (const Flag& f : kFlags) {
        if (name == f.name) {
            // This only stores the value; InitTextHost reads the fields later. To change a live
            // editor use SetReadOnly, SetWordWrap or SetRich, which store the field and also tell
            // the host.
            this->*f.field = ParseBool(value);
            return 1;
        }
    }
    if (name == L"file") {
        // Text references in brackets in the name are expanded, as in other texts of the skin.
        COrvObject::ExpandString(value);
        m_strFile = value;
        return 1;
    }
    if (name == L"maxchar") {
        m_nLimitText = ParseDecimal(value);
        return 1;
    }
    if (name == L"startchar") {
        m_nStartChar = ParseDecimal(value);
        return 1;
    }
    if (name == L"endchar") {
        m_nEndChar = ParseDecimal(value);
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, Gdiplus::Color::MakeARGB(255, 0, 0, 0));
        return 1;
    }
    if (name == L"left-image") return OnAttributeLeftImage(value, bLoading);
    if (name == L"small-image") return OnAttributeSmallImage(value, bLoading);
    return E_FAIL;
}

// Takes ownership of the picture and frees the one before it; null just removes the picture. The
// cell size is read by SetControlRect when it places the text, so a new picture moves the text at
// the next layout.
void COrvRichEdit::TakeLeftImage(Gdiplus::Image* image) {
    delete m_pLeftImage;
    m_pLeftImage = image;
    m_sizeLeftImage = CSize(0, 0);
    m_nLeftImageCount = 0;
    if (!image) return;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    // A picture with no height has no cells: it is kept but never drawn.
    if (h <= 0 || w <= 0) return;
    // The integer ratio decides how the strip is cut. Below 3 the cells are squares: 64 x 32 gives
    // two cells of 32 x 32. From 3 on there are four equal cells: 128 x 32 gives four of 32 x 32,
    // and 96 x 32 gives four of 24 x 32.
    if (w / h < 3) {
        m_sizeLeftImage = CSize(h, h);
        // A picture narrower than it is high gives a count of 0, and DrawControl then skips it.
        m_nLeftImageCount = w / h;
    } else {
        m_sizeLeftImage = CSize(w / 4, h);
        m_nLeftImageCount = 4;
    }
}

void COrvRichEdit::TakeSmallImage(Gdiplus::Image* image) {
    delete m_pSmallImage;
    m_pSmallImage = image;
    m_sizeSmallImage = CSize(0, 0);
    m_nSmallImageCount = 0;
    // Reset along with the sizes: it is set again only for a strip of four cells, and the press
    // and release handlers treat the picture as a button only while it is set.
    m_bSmallImageFour = FALSE;
    if (!image) return;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    if (h <= 0 || w <= 0) return;
    // Cut by the same ratio rule as the left picture, except that the four-cell form also makes
    // the picture a toggle button.
    if (w / h < 3) {
        m_sizeSmallImage = CSize(h, h);
        m_nSmallImageCount = w / h;
    } else {
        m_sizeSmallImage = CSize(w / 4, h);
        m_nSmallImageCount = 4;
        m_bSmallImageFour = TRUE;
    }
}

int COrvRichEdit::OnAttributeLeftImage(CString value, BOOL bLoading) {
    Gdiplus::Image* image = nullptr;
    // A failed load returns before the current picture is touched, and the negative result tells
    // the caller that the attribute was not taken.
    if (!LoadImageValue(value, image)) return E_FAIL;
    TakeLeftImage(image);
    return bLoading;
}

int COrvRichEdit::OnAttributeSmallImage(CString value, BOOL bLoading) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageValue(value, image)) return E_FAIL;
    TakeSmallImage(image);
    return bLoading;
}

BOOL COrvRichEdit::SetLeftImage(CString file) {
    Gdiplus::Image* image = nullptr;
    // The picture in use is replaced only after a load that both succeeded and produced an image.
    // The delete covers a loader that reports failure with a pointer already set; deleting null
    // does nothing.
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image) || !image) {
        delete image;
        return FALSE;
    }
    TakeLeftImage(image);
    return TRUE;
}

BOOL COrvRichEdit::SetLeftImage(UINT resourceId, CString type) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, type, m_bImageUseECM, image) || !image) {
        delete image;
        return FALSE;
    }
    TakeLeftImage(image);
    return TRUE;
}

BOOL COrvRichEdit::SetSmallImage(CString file) {
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image) || !image) {
        delete image;
        return FALSE;
    }
    TakeSmallImage(image);
    return TRUE;
}

BOOL COrvRichEdit::SetSmallImage(UINT resourceId, CString type) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, type, m_bImageUseECM, image) || !image) {
        delete image;
        return FALSE;
    }
    TakeSmallImage(image);
    return TRUE;
}

// ---- start-up ----------------------------------------------------------------------------------

BOOL COrvRichEdit::OnAttributesLoaded() {
    COrvPanel::OnAttributesLoaded();
    // The host is created only now because its window styles are built from the attributes.
    InitTextHost();
    // InitTextHost returns at once when it has run before, so the rectangle is handed over again
    // here for that case.
    if (m_pHost) m_pHost->SetClientRect(m_rcText);
    return TRUE;
}

void COrvRichEdit::InitTextHost() {
    // The flag is set at the very end of the method, so an attempt that failed to create the host
    // leaves it clear and a later call tries again.
    if (m_bInited) return;
    CStartupTrace::Scope trace(CStartupTrace::PHASE_TEXT);
    DWORD style = m_dwStyle;
    // ES_DISABLENOSCROLL keeps a bar in place but greyed out while there is nothing to scroll,
    // instead of hiding it.
    if (m_bVScrollBar) style |= WS_VSCROLL | ES_DISABLENOSCROLL;
    if (m_bHScrollBar) style |= WS_HSCROLL | ES_DISABLENOSCROLL;
    if (m_bAutoVScroll) style |= ES_AUTOVSCROLL;
    if (m_bAutoHScroll) style |= ES_AUTOHSCROLL;
    // The attribute can only take the multiline bit away. When it is true, the text is multiline
    // only if m_dwStyle already carried ES_MULTILINE.
    if (!m_bMultiLine) style &= ~static_cast<DWORD>(ES_MULTILINE);
    if (m_bReadOnly) style |= ES_READONLY;
    if (m_bPassword) style |= ES_PASSWORD;
    // Each case sets its own bit and clears the other, so centre and right are never both on. Left
    // alignment is the absence of both.
    switch (m_uAlignment) {
        case ALIGN_CENTER:
            style = (style | ES_CENTER) & ~static_cast<DWORD>(ES_RIGHT);
            break;
        case ALIGN_RIGHT:
            style = (style | ES_RIGHT) & ~static_cast<DWORD>(ES_CENTER);
            break;
        default:
            style &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT);
            break;
    }
    // Kept because OnControlTextInput later reads ES_MULTILINE from it to decide whether Enter
    // belongs to the text.
    m_dwStyle = style;

    CREATESTRUCTW create = {};
    create.style = static_cast<LONG>(style);
    create.x = m_rc.left;
    create.y = m_rc.top;
    create.cx = m_rc.Width();
    create.cy = m_rc.Height();
    // Text given before the host existed was stored in m_strTitle by SetText and travels to the
    // host as the window name.
    create.lpszName = m_strTitle.GetString();
    CTxtWinHost::CreateTextHost(this, &create, &m_pHost);
    if (!m_pHost) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit %s: no text services, the control shows no text",
                              m_strName.GetString());
        return;
    }
    // The text is laid out in the control's own rectangle from the first character on: the file
    // and the title below are streamed into a view of the right size.
    m_pHost->SetClientRect(m_rcText);
    m_pHost->SetTransparent(TRUE);
    // The options are read, changed and written back so that the others keep their values.
    // IMF_AUTOFONT is turned off because with it rich edit changes fonts by itself to suit the
    // characters typed.
    LRESULT options = 0;
    SendTextMessage(EM_GETLANGOPTIONS, 0, 0, &options);
    options = (options | IMF_AUTOKEYBOARD | IMF_DUALFONT) & ~static_cast<LRESULT>(IMF_AUTOFONT);
    SendTextMessage(EM_SETLANGOPTIONS, 0, options, nullptr);
    m_pHost->InPlaceActivate(nullptr);
    m_pHost->SetRichTextFlag(m_bRich);
    m_pHost->SetWordWrap(m_bWordWrap);
    m_pHost->SetColor(RGB(m_clrText.GetR(), m_clrText.GetG(), m_clrText.GetB()));
    SetLimitText(m_nLimitText);
    ApplyFont();

    if (!m_strFile.IsEmpty()) {
        // The resource folder is tried first, then the name as it was given.
        CString path = OrvSystem::GetResourcePath() + m_strFile;
        if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) path = m_strFile;
        // A file on neither path may still be in the skin archive, which the system loader reads;
        // one found nowhere is logged there and leaves the text empty, not showing the title.
        if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) path = m_strFile;
        // LoadFile overwrites m_strFile with the path it is given, so the attribute's own value is
        // saved here and put back afterwards.
        const CString name = m_strFile;
        LoadFile(path);
        m_strFile = name;
    }
    // Done after the file is loaded, because the positions refer to characters that must already
    // be there.
    SetSel(m_nStartChar, m_nEndChar);
    m_bInited = 1;
}

ITextServices* COrvRichEdit::GetTextServices() { return m_pHost ? m_pHost->GetTextServices() : nullptr; }

// ---- the text services -------------------------------------------------------------------------

HRESULT COrvRichEdit::SendTextMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    LRESULT* out = result ? result : &local;
    *out = 0;
    ITextServices* services = GetTextServices();
    if (!services) return S_FALSE;
    if (msg == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        // An unwanted Enter is swallowed and reported as S_OK without reaching the services. With
        // m_bWantReturn off every Enter stops here; with it on, Ctrl+Enter still needs
        // m_bWantCtrlReturn.
        if (!m_bWantReturn || (::GetKeyState(VK_CONTROL) < 0 && !m_bWantCtrlReturn)) return S_OK;
    }
    return services->TxSendMessage(msg, wParam, lParam, out);
}

// For messages whose result is the answer. The last argument is what the caller gets when there
// are no text services, so it should be a value the caller does not take for success.
LRESULT COrvRichEdit::Answer(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT none) {
    if (!GetTextServices()) return none;
    LRESULT result = 0;
    SendTextMessage(msg, wParam, lParam, &result);
    return result;
}

HRESULT COrvRichEdit::ScrollMessage(UINT msg, WPARAM code) { return SendTextMessage(msg, code, 0, nullptr); }
HRESULT COrvRichEdit::Simple(UINT msg) { return SendTextMessage(msg, 0, 0, nullptr); }

void COrvRichEdit::OnTextNotify(DWORD code, void* data) {
    // Only the rich edit notifications in this range are passed on, since their data starts with
    // an NMHDR that can be filled in below. A plain code such as EN_CHANGE (0x0300) lies under the
    // range and is dropped.
    if (code < EN_MSGFILTER || code > EN_DRAGDROPDONE) return;
    if (code == EN_REQUESTRESIZE || code == EN_CORRECTTEXT || code == EN_IMECHANGE || !data) return;
    // The control may have no window of its own; the notification then goes to the owner window
    // and carries that window's id.
    HWND wnd = m_hWnd ? m_hWnd : GetOwnerHWnd();
    if (!wnd) return;
    NMHDR* header = static_cast<NMHDR*>(data);
    header->hwndFrom = wnd;
    header->idFrom = static_cast<UINT_PTR>(::GetWindowLongW(wnd, GWL_ID));
    header->code = code;
    ::SendMessageW(wnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(data));
}

// TRUE means the message is used up; FALSE leaves it to the dialog or to the window's default
// handling. A disabled control, or one without text services, takes nothing.
BOOL COrvRichEdit::OnControlTextInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!GetTextServices() || m_bDisable) return FALSE;
    LRESULT local = 0;
    LRESULT* out = result ? result : &local;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            // Tab moves the dialog's focus and Escape belongs to the dialog; an Enter the control
            // does not want is the dialog's too.
            const UINT key = LOWORD(wParam);
            if (key == VK_TAB || key == VK_ESCAPE) return FALSE;
            if (key == VK_RETURN && (!m_bWantReturn || (::GetKeyState(VK_CONTROL) < 0 && !m_bWantCtrlReturn) ||
                                     !(m_dwStyle & ES_MULTILINE)))
                return FALSE;
            // The key counts as taken whatever the services answer, so the dialog does not act on
            // a key that was meant for the text.
            SendTextMessage(msg, wParam, lParam, out);
            return TRUE;
        }
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_UNICHAR: {
            // Characters typed with Alt stay with the window, whose default handling uses them for
            // menus and shortcuts.
            if (msg == WM_SYSCHAR) return FALSE;
            if (wParam == VK_TAB || wParam == VK_ESCAPE) return FALSE;
            // The same Enter rule as for the key itself has to be repeated for the character:
            // SendTextMessage filters only WM_KEYDOWN, so without this test the carriage return
            // that follows would still reach the text.
            if ((wParam == L'\r' || wParam == L'\n') &&
                (!m_bWantReturn || (::GetKeyState(VK_CONTROL) < 0 && !m_bWantCtrlReturn) ||
                 !(m_dwStyle & ES_MULTILINE)))
                return FALSE;
            SendTextMessage(msg, wParam, lParam, out);
            return TRUE;
        }
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_COMPOSITION: {
            PlaceComposition(m_hWnd ? m_hWnd : GetOwnerHWnd());
            // Not taken by the text services: the window's default makes WM_IME_CHAR of it, which
            // comes back here.
            return SendTextMessage(msg, wParam, lParam, out) == S_OK;
        }
        case WM_IME_CHAR: {
            // Text services that leave the character to the window get it as the window's default
            // would give it: one WM_CHAR.
            if (SendTextMessage(msg, wParam, lParam, out) != S_OK) SendTextMessage(WM_CHAR, wParam, lParam, out);
            return TRUE;
        }
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_NOTIFY:
        case WM_IME_SETCONTEXT:
        case WM_IME_SELECT:
        case WM_IME_REQUEST:
            // Only S_OK counts as taken. Anything else returns FALSE, so the window's default
            // input method handling still runs.
            return SendTextMessage(msg, wParam, lParam, out) == S_OK;
        default:
            return FALSE;
    }
}

// The route for raw window messages. The flag handled is changed only after a message has been
// offered to the services, so each early return leaves it as the caller set it.
LRESULT COrvRichEdit::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const bool mouse = IsMouseMessage(msg);
    if (!GetResponse() && mouse) return 0;
    // A plain wheel turn is left to others, such as a scrolling panel around the control; with
    // Ctrl held the message goes on to the text services, where it zooms.
    if (msg == WM_MOUSEWHEEL && !(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)) return 0;
    // Only the composition window is moved here. The message stays unhandled so that it goes on
    // its way.
    if (msg == WM_IME_COMPOSITION) {
        PlaceComposition(m_hWnd ? m_hWnd : GetOwnerHWnd());
        return 0;
    }
    if (!m_pHost) return 0;
    BOOL report = TRUE;
    // Read before the message is sent, because a button release can make the services give up the
    // capture, and the test at the end needs the state from before.
    const bool captured = m_pHost->GetCapture() != FALSE;
    if (mouse || msg == WM_SETCURSOR) {
        // The pointer reaches the text wherever the control has the focus or not; a press first
        // gives the control the focus, so the caret and selection follow the click.
        if (!captured) {
            // While the services hold the capture the position is not tested, so a selection drag
            // may leave the text. Wheel positions arrive in screen coordinates and WM_SETCURSOR
            // carries none, so both need their own conversion first.
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (msg == WM_MOUSEWHEEL) ::ScreenToClient(m_hWnd ? m_hWnd : GetOwnerHWnd(), &pt);
            if (msg == WM_SETCURSOR) {
                ::GetCursorPos(&pt);
                ::ScreenToClient(m_hWnd ? m_hWnd : GetOwnerHWnd(), &pt);
            }
            if (!m_rcText.PtInRect(pt)) return 0;
        }
        // The services see the message, but it is reported as not handled, so the window's own
        // processing continues after it.
        if (msg == WM_SETCURSOR) report = FALSE;
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) TakeFocusFromHost();
    } else if (IsKeyMessage(msg)) {
        if (!IsFocusControl()) return 0;
    } else if (msg == WM_HELP) {
        report = FALSE;
    } else if (msg != WM_CONTEXTMENU) {
        return 0;
    }
    LRESULT result = 0;
    if (SendTextMessage(msg, wParam, lParam, &result) == S_OK) {
        handled = report;
    } else if (IsKeyMessage(msg) || msg == WM_IME_CHAR || (mouse && captured)) {
        handled = report;
    }
    return result;
}

// ---- loading and text --------------------------------------------------------------------------

void COrvRichEdit::ClearText() {
    if (!m_pHost) return;
    SetSel(0, -1);
    ReplaceSel(L"", FALSE);
}

// Streams a block into the editor in the given format. The source may live on the stack because
// EM_STREAMIN has finished calling back by the time it returns.
BOOL COrvRichEdit::StreamBytes(const BYTE* data, DWORD size, UINT format, LPCTSTR path) {
    ByteSource source = {data, size, 0};
    EDITSTREAM es = {};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = &ReadBytes;
    LRESULT read = 0;
    const HRESULT hr = SendTextMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es), &read);
    // Three signs of failure are checked: the call itself, the error left in the stream structure,
    // and a result of 0 for data that was not empty. An empty block is no failure.
    if (FAILED(hr) || es.dwError != 0 || (read == 0 && size > 0)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit %s: file %s could not be read as %s",
                              m_strName.GetString(), path, (format & SF_RTF) ? L"RTF" : L"text");
        return FALSE;
    }
    return TRUE;
}

// Tells RTF, UTF-16 and UTF-8 apart by the first bytes. The old text is cleared before anything is
// read, so after a failure the editor is empty rather than showing the previous file.
BOOL COrvRichEdit::LoadFile(LPCTSTR path) {
    m_strFile = path ? path : L"";
    if (!m_pHost) return FALSE;
    ClearText();
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!path || !OrvSystem::LoadFileToBuffer(path, data, size) || !data) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rich edit %s: file %s could not be read", m_strName.GetString(),
                              m_strFile.GetString());
        delete[] data;
        return FALSE;
    }
    BOOL ok = TRUE;
    static const char kUtf8Bom[] = "\xEF\xBB\xBF";
    // RTF is recognised by its opening bytes and not by the file name. In the UTF-16 branch below,
    // a file of 7 bytes leaves 5 after the mark, and the mask cuts these to 4, which is two code
    // units.
    if (StartsWith(data, size, "{\\rtf", 5)) {
        ok = StreamBytes(data, size, SF_RTF, path);
    } else if (StartsWith(data, size, "\xFF\xFE", 2)) {
        // UTF-16 after its byte order mark; an odd last byte is no character.
        ok = StreamBytes(data + 2, (size - 2) & ~1u, SF_TEXT | SF_UNICODE, path);
    } else {
        // UTF-8 text. The reader is given the byte order mark in every case: some text services
        // read UTF-8 only when the stream starts with it, whatever the code page asked for.
        const UINT format = SF_TEXT | SF_USECODEPAGE | (CP_UTF8 << 16);
        if (StartsWith(data, size, kUtf8Bom, 3)) {
            ok = StreamBytes(data, size, format, path);
        } else if (size > 0) {
            // The copy is three bytes longer than the file, to make room for the mark in front. An
            // empty file skips this and simply leaves the text empty.
            std::vector<BYTE> marked(size + 3);
            memcpy(marked.data(), kUtf8Bom, 3);
            memcpy(marked.data() + 3, data, size);
            ok = StreamBytes(marked.data(), size + 3, format, path);
        }
    }
    // The buffer belongs to this method once it is loaded, and it is freed here for all formats,
    // before the success test.
    delete[] data;
    // A stream that failed part way may have left some text behind, so it is cleared again.
    if (!ok) {
        ClearText();
        return FALSE;
    }
    return TRUE;
}

// The text is stored even without a host, so that InitTextHost can pass it on later. With one, it
// replaces the whole content and cannot be undone.
void COrvRichEdit::SetText(LPCTSTR text) {
    m_strTitle = text ? text : L"";
    if (!m_pHost) return;
    SetSel(0, -1);
    ReplaceSel(m_strTitle.GetString(), FALSE);
}

void COrvRichEdit::SetTitle(CString title) {
    CControlBaseFont::SetTitle(title);
    SetText(title.GetString());
}

long COrvRichEdit::GetTextLength(DWORD flags) {
    // 1200 is the code page number of UTF-16, so the length is counted in the same units as the
    // WCHAR buffers that are sized from it.
    GETTEXTLENGTHEX gtl = {flags, 1200};
    return static_cast<long>(Answer(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gtl), 0));
}

CString COrvRichEdit::GetText() {
    if (!m_pHost) return CString();
    // An error comes back as a negative number; it is raised to 0 so that the buffer size stays
    // valid.
    const long length = std::max(0L, GetTextLength(GTL_DEFAULT));
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
    GETTEXTEX gt = {};
    // The size is in bytes and includes the terminator: 5 characters need 6 WCHARs, which is 12
    // bytes.
    gt.cb = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
    gt.flags = GT_DEFAULT;
    gt.codepage = 1200;
    Answer(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = 0;
    return CString(buffer.data());
}

// The selection is moved to the end and replaced there, so whatever the user had selected is no
// longer selected. The value returned is that of SetSel, not of the insertion.
LRESULT COrvRichEdit::AppendText(LPCTSTR text, BOOL canUndo) {
    const LRESULT result = SetSel(-1, -1);
    ReplaceSel(text, canUndo);
    return result;
}

LRESULT COrvRichEdit::InsertText(long position, LPCTSTR text, BOOL canUndo) {
    // Equal ends make an empty selection, so the new text goes in without replacing anything.
    const LRESULT result = SetSel(position, position);
    ReplaceSel(text, canUndo);
    return result;
}

void COrvRichEdit::SetLimitText(int limit) {
    m_nLimitText = limit;
    // A limit below 1 stands for no explicit limit and becomes 0x7FFF, or 32767 characters. The
    // field keeps the value as it was given.
    if (m_pHost) m_pHost->SetMaxLength(limit < 1 ? 0x7FFF : limit);
}

void COrvRichEdit::SetTextColor(Gdiplus::Color colour) {
    m_clrText = colour;
    if (m_pHost) m_pHost->SetColor(RGB(colour.GetR(), colour.GetG(), colour.GetB()));
}

void COrvRichEdit::SetFont(LPCTSTR face, int size, BOOL bold, BOOL underline, BOOL italic) {
    if (!m_pHost) return;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // LOGFONT holds 32 characters with the terminator, so a longer face name is cut to 31.
    if (face && face[0]) lstrcpynW(lf.lfFaceName, face, 32);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the height of the characters themselves; a positive one would
    // mean the cell including its internal leading.
    lf.lfHeight = -size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    HFONT font = ::CreateFontIndirectW(&lf);
    if (!font) return;
    // The font handle is destroyed right after this call, so nothing may go on using the handle
    // itself.
    m_pHost->SetFont(font);
    ::DeleteObject(font);
}

void COrvRichEdit::ApplyFont() {
    // The style bits are those of GDI+: 1 bold, 2 italic, 4 underline. The arguments follow
    // SetFont's order, in which underline comes before italic.
    SetFont(m_strFont.GetString(), m_nFontWidth, (m_fontStyle & 1) != 0, (m_fontStyle & 4) != 0,
            (m_fontStyle & 2) != 0);
}

void COrvRichEdit::SetWordWrap(BOOL wrap) {
    m_bWordWrap = wrap;
    if (m_pHost) m_pHost->SetWordWrap(wrap);
}

void COrvRichEdit::SetReadOnly(BOOL readOnly) {
    m_bReadOnly = readOnly;
    if (m_pHost) m_pHost->SetReadOnly(readOnly);
}

void COrvRichEdit::SetRich(BOOL rich) {
    m_bRich = rich;
    if (m_pHost) m_pHost->SetRichTextFlag(rich);
}

BOOL COrvRichEdit::SetParaFormat(PARAFORMAT2& pf) {
    if (!m_pHost) return FALSE;
    // Rich edit tells the versions of the structure apart by cbSize, so it is set here and the
    // caller need not fill it in.
    pf.cbSize = sizeof(PARAFORMAT2);
    // The host receives the format only after the services have accepted it, so it never holds one
    // that they refused.
    if (Answer(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) == 1) m_pHost->SetParaFormat(pf);
    return TRUE;
}

BOOL COrvRichEdit::SetDefaultCharFormat(CHARFORMAT2W& cf) {
    if (!m_pHost) return FALSE;
    cf.cbSize = sizeof(CHARFORMAT2W);
    if (Answer(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)) == 1) {
        // What the host keeps is read back from the services and not taken from cf, in which only
        // the fields named by its mask have to be valid.
        CHARFORMAT2W kept = {};
        kept.cbSize = sizeof(CHARFORMAT2W);
        Answer(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&kept));
        m_pHost->SetCharFormat(kept);
    }
    return TRUE;
}

// By the usual COM rule the pointer comes with a reference that the caller must release; null
// means there is no target.
IDropTarget* COrvRichEdit::GetDropTarget() {
    ITextServices* services = GetTextServices();
    IDropTarget* target = nullptr;
    if (!services || FAILED(services->TxGetDropTarget(&target))) return nullptr;
    return target;
}

// ---- message wrappers --------------------------------------------------------------------------

LRESULT COrvRichEdit::SetSel(long start, long end) {
    CHARRANGE cr = {start, end};
    return SetSel(cr);
}

LRESULT COrvRichEdit::SetSel(CHARRANGE& cr) { return Answer(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }

void COrvRichEdit::GetSel(long& start, long& end) {
    CHARRANGE cr = {0, 0};
    GetSel(cr);
    start = cr.cpMin;
    end = cr.cpMax;
}

void COrvRichEdit::GetSel(CHARRANGE& cr) { Answer(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }

HRESULT COrvRichEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    return SendTextMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : L""), nullptr);
}

CString COrvRichEdit::GetSelText() {
    if (!m_pHost) return CString();
    CHARRANGE cr = {0, 0};
    GetSel(cr);
    // A reversed or negative range would turn into a huge unsigned buffer size, so it yields an
    // empty string instead.
    if (cr.cpMax < cr.cpMin || cr.cpMin < 0) return CString();
    // One WCHAR for each position plus the terminator: a selection from 3 to 8 gets a buffer of 6.
    std::vector<WCHAR> buffer(static_cast<size_t>(cr.cpMax - cr.cpMin) + 1, 0);
    Answer(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = 0;
    return CString(buffer.data());
}

CString COrvRichEdit::GetTextRange(long start, long end) {
    if (!m_pHost) return CString();
    // Counted exactly and in characters, since start and end are character positions and the
    // buffer is sized from them.
    const long length = std::max(0L, GetTextLength(GTL_NUMCHARS | GTL_PRECISE));
    // A negative end means the end of the text. With 10 characters, the range 7 to -1 becomes 7 to
    // 10, giving 3 characters and a buffer of 4.
    if (end < 0 || end > length) end = length;
    if (start < 0) start = 0;
    if (start >= end) return CString();
    std::vector<WCHAR> buffer(static_cast<size_t>(end - start) + 1, 0);
    TEXTRANGEW range = {{start, end}, buffer.data()};
    const LRESULT copied = Answer(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    // The count is first raised to 0, as a negative one would become huge when made unsigned, and
    // then held below the terminator's place.
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max<LRESULT>(copied, 0)), buffer.size() - 1);
    return CString(buffer.data(), static_cast<int>(n));
}

WORD COrvRichEdit::GetSelectionType() { return static_cast<WORD>(Answer(EM_SELECTIONTYPE, 0, 0)); }
HRESULT COrvRichEdit::HideSelection(BOOL hide, BOOL permanent) {
    return SendTextMessage(EM_HIDESELECTION, hide, permanent, nullptr);
}
HRESULT COrvRichEdit::ScrollCaret() { return Simple(EM_SCROLLCARET); }
// The message takes the horizontal amount in wParam and the lines in lParam, the reverse of this
// method's parameter order.
BOOL COrvRichEdit::LineScroll(int lines, int chars) { return Answer(EM_LINESCROLL, chars, lines) == 1; }
int COrvRichEdit::GetLineCount() { return static_cast<int>(Answer(EM_GETLINECOUNT, 0, 0)); }
int COrvRichEdit::LineIndex(int line) { return static_cast<int>(Answer(EM_LINEINDEX, line, 0)); }
// The message expects a character position on the line and not a line number; for a known line,
// get the position from LineIndex first.
int COrvRichEdit::LineLength(int charIndex) { return static_cast<int>(Answer(EM_LINELENGTH, charIndex, 0)); }
int COrvRichEdit::LineFromChar(long charIndex) { return static_cast<int>(Answer(EM_EXLINEFROMCHAR, 0, charIndex)); }

CString COrvRichEdit::GetLine(int line, int maxLength) {
    if (!m_pHost || maxLength < 1) return CString();
    // The first WORD of the buffer carries its size in characters.
    maxLength = std::min(maxLength, 0xFFFF);
    std::vector<WCHAR> buffer(static_cast<size_t>(maxLength) + 1, 0);
    // Must be written after the clamp to 0xFFFF, or a larger value would lose its upper bits. The
    // text that comes back overwrites it.
    buffer[0] = static_cast<WCHAR>(maxLength);
    const LRESULT copied = Answer(EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    // EM_GETLINE adds no terminator, so the string is built from the returned count and not by
    // looking for a null.
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max<LRESULT>(copied, 0)), buffer.size() - 1);
    return CString(buffer.data(), static_cast<int>(n));
}

int COrvRichEdit::CharFromPos(CPoint pt) {
    POINTL p = {pt.x, pt.y};
    return static_cast<int>(Answer(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
}

CPoint COrvRichEdit::PosFromChar(UINT charIndex) {
    // Rich edit returns the point through wParam and takes the position in lParam, unlike the
    // plain edit control, which packs the point into the result.
    POINTL p = {0, 0};
    Answer(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), charIndex);
    return CPoint(p.x, p.y);
}

BOOL COrvRichEdit::Undo() { return Answer(EM_UNDO, 0, 0) == 1; }
BOOL COrvRichEdit::Redo() { return Answer(EM_REDO, 0, 0) == 1; }
int COrvRichEdit::SetUndoLimit(int limit) { return static_cast<int>(Answer(EM_SETUNDOLIMIT, limit, 0)); }
HRESULT COrvRichEdit::SetModify(BOOL modified) { return SendTextMessage(EM_SETMODIFY, modified, 0, nullptr); }
BOOL COrvRichEdit::GetModify() { return Answer(EM_GETMODIFY, 0, 0) == 1; }

LRESULT COrvRichEdit::StreamIn(int format, EDITSTREAM& es) {
    return Answer(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
}

LRESULT COrvRichEdit::StreamOut(int format, EDITSTREAM& es) {
    return Answer(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
}

LRESULT COrvRichEdit::GetParaFormat(PARAFORMAT2& pf) {
    pf.cbSize = sizeof(PARAFORMAT2);
    return Answer(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

LRESULT COrvRichEdit::GetDefaultCharFormat(CHARFORMAT2W& cf) {
    cf.cbSize = sizeof(CHARFORMAT2W);
    return Answer(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

LRESULT COrvRichEdit::GetSelectionCharFormat(CHARFORMAT2W& cf) {
    cf.cbSize = sizeof(CHARFORMAT2W);
    return Answer(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

BOOL COrvRichEdit::SetSelectionCharFormat(CHARFORMAT2W& cf) {
    cf.cbSize = sizeof(CHARFORMAT2W);
    return Answer(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)) == 1;
}

BOOL COrvRichEdit::SetWordCharFormat(CHARFORMAT2W& cf) {
    cf.cbSize = sizeof(CHARFORMAT2W);
    return Answer(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf)) == 1;
}

DWORD COrvRichEdit::SetEventMask(DWORD mask) { return static_cast<DWORD>(Answer(EM_SETEVENTMASK, 0, mask)); }
DWORD COrvRichEdit::GetEventMask() { return static_cast<DWORD>(Answer(EM_GETEVENTMASK, 0, 0)); }
BOOL COrvRichEdit::SetLinkEventMask() { return Answer(EM_SETEVENTMASK, 0, ENM_LINK | ENM_DROPFILES) == 0; }
// Zero is the success answer of this message, so 1 is passed as the answer for missing text
// services; otherwise their absence would look like success.
BOOL COrvRichEdit::SetAutoURLDetect(BOOL detect) { return Answer(EM_AUTOURLDETECT, detect, 0, 1) == 0; }
BOOL COrvRichEdit::GetAutoURLDetect() { return Answer(EM_GETAUTOURLDETECT, 0, 0) == 1; }

BOOL COrvRichEdit::SetZoom(int numerator, int denominator) {
    // Both numbers must lie within 0 to 64. The zoom is their ratio, so 3 and 2 give 150 percent,
    // and 0 with 0 turns zooming off.
    if (numerator < 0 || numerator > 64 || denominator < 0 || denominator > 64) return FALSE;
    return Answer(EM_SETZOOM, numerator, denominator) == 1;
}

BOOL COrvRichEdit::SetZoomOff() { return Answer(EM_SETZOOM, 0, 0) == 1; }

BOOL COrvRichEdit::GetZoom(int& numerator, int& denominator) {
    return Answer(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator)) == 1;
}

// ---- layout and drawing ------------------------------------------------------------------------

void COrvRichEdit::SetControlRect(CRect rc) {
    // The base control's version is called directly, passing over the panel's own layout: the text
    // services do the scrolling here.
    CControlBase::SetControlRect(rc);
    // The text lies between the two pictures. For a rectangle 0, 0, 200, 30 and two pictures 16
    // wide, the text gets 22, 4, 181, 26.
    m_rcText = CRect(rc.left + m_sizeLeftImage.cx + 6, rc.top + 4, rc.right - m_sizeSmallImage.cx - 3, rc.bottom - 4);
    if (!m_pHost) return;
    RECT before = {0, 0, 0, 0};
    // The old rectangle has to be read before the new one is set, as the test below depends on it.
    m_pHost->GetControlRect(before);
    m_pHost->SetClientRect(m_rcText);
    // Text laid out while the control had no room (a page whose file loaded before the page was
    // placed) was scrolled to keep the caret in a view of no size, far past the text: the first
    // real view starts at the top instead.
    if (::IsRectEmpty(&before) && !m_rcText.IsRectEmpty()) {
        HomeUp();
        HomeLeft();
    }
}

// Two pixels from the right edge and centred in height: a 16 x 16 cell in 0, 0, 200, 30 lies at
// 182, 7, 198, 23. Without a picture the rectangle has no width, so no point is ever inside it.
CRect COrvRichEdit::GetSmallImageRect() const {
    const int left = m_rc.right - m_sizeSmallImage.cx - 2;
    const int top = m_rc.top + (m_rc.Height() - m_sizeSmallImage.cy) / 2;
    return CRect(left, top, left + m_sizeSmallImage.cx, top + m_sizeSmallImage.cy);
}

void COrvRichEdit::DrawControl(CDC& dc, CRect rcUpdate) {
    {
        // The inner block ends the Graphics object before the text services draw on the same
        // device context, since GDI+ may hold back output and state until then.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        const CSize frame = GetImageFrameSize();
        if (m_pImage && frame.cx > 0 && frame.cy > 0)
            DrawImageFrame(graphics, m_pImage, m_rc, m_nBackState * frame.cx, 0, frame.cx, frame.cy, 4);
        if (m_pLeftImage && m_nLeftImageCount > 0) {
            // The left picture follows the small picture's state. A state beyond the last cell
            // falls back to cell 0, so a two-cell picture shows its first cell when focused or
            // disabled.
            const int cell = m_nSmallState < m_nLeftImageCount ? m_nSmallState : 0;
            const int top = m_rc.top + (m_rc.Height() - m_sizeLeftImage.cy) / 2;
            graphics.DrawImage(m_pLeftImage, Gdiplus::Rect(m_rc.left + 2, top, m_sizeLeftImage.cx, m_sizeLeftImage.cy),
                               cell * m_sizeLeftImage.cx, 0, m_sizeLeftImage.cx, m_sizeLeftImage.cy,
                               Gdiplus::UnitPixel);
        }
        if (m_pSmallImage && m_nSmallImageCount > 0) {
            const int cell = m_nSmallState < m_nSmallImageCount ? m_nSmallState : 0;
            const CRect r = GetSmallImageRect();
            graphics.DrawImage(m_pSmallImage, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()),
                               cell * m_sizeSmallImage.cx, 0, m_sizeSmallImage.cx, m_sizeSmallImage.cy,
                               Gdiplus::UnitPixel);
        }
    }
    CRect update;
    ITextServices* services = GetTextServices();
    // The text is drawn only where the area to refresh overlaps the control; the pictures above
    // are drawn in any case.
    if (!services || !update.IntersectRect(rcUpdate, m_rc)) return;
    RECT client = {0, 0, 0, 0};
    m_pHost->GetControlRect(client);
    RECTL bounds = {client.left, client.top, client.right, client.bottom};
    RECT updateRect = update;
    services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.GetSafeHdc(), nullptr, &bounds, nullptr, &updateRect,
                     nullptr, 0, TXTVIEW_ACTIVE);
}

// ---- focus, state and pointer ------------------------------------------------------------------

BOOL COrvRichEdit::OnFocus(BOOL bFocus) {
    COrvPanel::OnFocus(bFocus);
    const int oldBack = m_nBackState;
    const int oldSmall = m_nSmallState;
    m_bFocus = bFocus ? 1 : 0;
    m_nBackState = m_nSmallState = bFocus ? 2 : 0;
    if (m_pHost) {
        m_pHost->InPlaceActivate(nullptr);
        SendTextMessage(bFocus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, nullptr);
    }
    const BOOL changed = oldBack != m_nBackState || oldSmall != m_nSmallState;
    // Redrawn only if a state number changed, and the same answer is returned to the caller.
    if (changed) InvalidateRect(&m_rc, TRUE);
    return changed;
}

CPoint COrvRichEdit::ContentToWindow(CPoint point) { return point + ScrollShift(); }
CPoint COrvRichEdit::WindowToContent(CPoint point) { return point - ScrollShift(); }

// The distance between where the control lies in the content and where it shows in the window. If
// its corner is at 10, 100 and the panels above are scrolled down by 30, it shows at 10, 70, so
// the shift is 0, -30.
CPoint COrvRichEdit::ScrollShift() {
    CRect visible;
    const CRect shown = COrvPanel::MapToWindow(this, m_rc, visible);
    return shown.TopLeft() - m_rc.TopLeft();
}

// Takes content coordinates, with null meaning the whole control, and maps them through the
// scrolled panels. Only the part in sight is invalidated, so a control scrolled out of view causes
// no repainting.
void COrvRichEdit::InvalidateRect(LPCRECT rect, BOOL bErase) {
    CRect visible;
    COrvPanel::MapToWindow(this, rect ? CRect(*rect) : m_rc, visible);
    if (!visible.IsRectEmpty()) COrvPanel::InvalidateRect(&visible, bErase);
}

void COrvRichEdit::TakeFocusFromHost() {
    if (m_bFocus) return;
    // In a popup the keys must reach the popup's own window: the focus stays there, not on the
    // dialog that opened it (which would also close a popup that closes when it loses activation).
    if (CDlgPopup* popup = PopupOf(this)) {
        // If the popup already names this control as its focus control, setting it again might
        // change nothing, so the control's own focus is switched on directly.
        if (popup->GetFocusControl() != this) {
            popup->SetFocusControl(this);
        } else {
            SetControlFocus(TRUE);
        }
        if (popup->GetSafeHwnd()) ::SetFocus(popup->GetSafeHwnd());
        return;
    }
    CDlgBase* dlg = GetParentDialog(FALSE);
    if (dlg && dlg->GetFocusControl() != this) {
        dlg->SetFocusControl(this);
    } else {
        SetControlFocus(TRUE);
    }
    SetWindowFocus();
}

void COrvRichEdit::SetDisable(BOOL bDisable) {
    if (m_bDisable == bDisable) return;
    m_bDisable = bDisable;
    // Disabled overrides the other states. On enabling, the state comes from the focus: 2 with it,
    // 0 without.
    m_nBackState = m_nSmallState = bDisable ? 3 : (m_bFocus ? 2 : 0);
    InvalidateRect(&m_rc, TRUE);
    if (m_pHost) m_pHost->SetDisabled(bDisable);
}

void COrvRichEdit::ForwardMouse(UINT msg, UINT nFlags, CPoint point) {
    if (!m_pHost || m_bDisable) return;
    // During a capture every position is passed on, so a drag that started in the text goes on
    // selecting outside it. Otherwise the point must be in the text rectangle.
    if (!m_pHost->GetCapture() && !m_rcText.PtInRect(point)) return;
    SendTextMessage(msg, nFlags, MAKELPARAM(point.x, point.y), nullptr);
}

// Tells whether moving to this point would change the small picture between idle and hover. State
// 2 is held by focus or by the toggle, so hovering cannot change it.
BOOL COrvRichEdit::OnCheckHoverChange(CPoint point) {
    if (m_nSmallState == 2) return FALSE;
    const BOOL overSmall = GetSmallImageRect().PtInRect(point);
    return (overSmall && m_nSmallState == 0) || (!overSmall && m_nSmallState != 0);
}

BOOL COrvRichEdit::OnControlMouseMove(UINT nFlags, CPoint point) {
    if (m_bDisable) return FALSE;
    ForwardMouse(WM_MOUSEMOVE, nFlags, point);
    const int oldBack = m_nBackState;
    const int oldSmall = m_nSmallState;
    if (m_rc.PtInRect(point)) {
        // State 2 outranks hover and is left alone. Outside the control both states drop to 0,
        // unless the small picture is held in state 2.
        if (m_nBackState != 2) m_nBackState = 1;
        if (m_nSmallState != 2) m_nSmallState = GetSmallImageRect().PtInRect(point) ? 1 : 0;
    } else if (m_nSmallState != 2) {
        m_nBackState = m_nSmallState = 0;
    }
    const BOOL changed = oldBack != m_nBackState || oldSmall != m_nSmallState;
    if (changed) UpdateControl(FALSE, FALSE);
    return changed;
}

BOOL COrvRichEdit::OnControlLButtonDown(UINT nFlags, CPoint point) {
    if (m_bDisable) return FALSE;
    const int oldBack = m_nBackState;
    const int oldSmall = m_nSmallState;
    // Which part was pressed (1 the small picture, 2 the text); the report comes last, as the
    // handler may delete the control.
    WPARAM part = 0;
    if (!m_rc.PtInRect(point)) {
        m_nBackState = m_nSmallState = 0;
    } else if (m_bSmallImageFour && GetSmallImageRect().PtInRect(point)) {
        // Each press on a four-cell picture flips the toggle. On shows state 2; off shows 1, since
        // the pointer is still over it.
        m_bSmallActive = !m_bSmallActive;
        m_nSmallState = m_bSmallActive ? 2 : 1;
        part = 1;
    } else {
        // A press in the text gives the control the focus first, so the text services place the
        // caret and start a selection as a focused editor does.
        TakeFocusFromHost();
        ForwardMouse(WM_LBUTTONDOWN, nFlags, point);
        part = 2;
    }
    const BOOL changed = oldBack != m_nBackState || oldSmall != m_nSmallState;
    if (changed) UpdateControl(FALSE, FALSE);
    // The last argument tells press from release: 1 here, 2 in OnControlLButtonUp.
    if (part) SendMessageToParent(MSG_CONTROL_BUTTON, part, 1);
    return TRUE;
}

BOOL COrvRichEdit::OnControlLButtonUp(UINT nFlags, CPoint point) {
    if (m_bDisable) return FALSE;
    // Forwarded before the position is looked at, so that the services can end a selection drag
    // released outside the control.
    ForwardMouse(WM_LBUTTONUP, nFlags, point);
    const int oldBack = m_nBackState;
    const int oldSmall = m_nSmallState;
    WPARAM part = 0;
    if (m_rc.PtInRect(point)) {
        if (m_nBackState != 2) m_nBackState = 1;
        if (m_bSmallImageFour && GetSmallImageRect().PtInRect(point)) {
            // The press already flipped the toggle; the release only shows its state again.
            m_nSmallState = m_bSmallActive ? 2 : 1;
            part = 1;
        } else {
            m_nSmallState = m_bFocus ? 2 : 0;
            part = 2;
        }
    } else if (!m_bFocus) {
        m_nBackState = m_nSmallState = 0;
    }
    const BOOL changed = oldBack != m_nBackState || oldSmall != m_nSmallState;
    if (changed) UpdateControl(FALSE, FALSE);
    // Sent after the last use of any member, because the parent may delete the control while
    // handling it; only the local result is read afterwards.
    if (part) SendMessageToParent(MSG_CONTROL_BUTTON, part, 2);
    return changed;
}

BOOL COrvRichEdit::OnControlLButtonDblClk(UINT nFlags, CPoint point) {
    if (m_bDisable || !m_rcText.PtInRect(point)) return FALSE;
    TakeFocusFromHost();
    ForwardMouse(WM_LBUTTONDBLCLK, nFlags, point);
    return TRUE;
}

BOOL COrvRichEdit::OnControlSetCursor(UINT nFlags, CPoint point) {
    // Over the text the services choose the cursor, for instance an arrow over selected text;
    // elsewhere, or when disabled, the panel decides.
    if (m_pHost && !m_bDisable && m_rcText.PtInRect(point)) return m_pHost->SetCursorAt(nullptr, point);
    return COrvPanel::OnControlSetCursor(nFlags, point);
}

// Keys reach the text services as window messages through OnControlTextInput, where the keyboard
// layout has made characters of them; what comes here is what the control left to the dialog.
BOOL COrvRichEdit::OnControlKeyDown(UINT, UINT, UINT) { return FALSE; }
