// CDlgPopup: loading, creation, painting through UpdateLayeredWindow, input routing, closing and
// the deferred self-deletion.
#include "windows/CDlgPopup.h"
#include "core/drawing/CRenderCache.h"
#include "core/drawing/DrawFunctions.h"
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "windows/CDlgBase.h"
#include "windows/CPopupRef.h"
#include <shlwapi.h>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Runs a popup whose face is drawn into a 32-bit image and handed to the system with
// UpdateLayeredWindow. Attributes, picture and controls are normally loaded first; creating the
// window then sizes it, hands its handle to the controls, starts the animation timer and asks for
// the first paint. Later changes go through RequestPaint, which folds many requests into one
// posted message, while a few input hooks repaint at once. Closing is posted too, so code inside a
// control can ask for it. Live popups are registered by serial on the user-interface thread, and
// weak references and opener checks look them up there.
const UINT kAnimationTickMs = 30;
// Opener chains are short; a longer one can only be a loop.
const int kMaxOpenerSteps = 100000;
// Posted to the popup itself: one coalesced repaint of the whole image.
const UINT WM_ORV_POPUP_PAINT = WM_USER + 7;

// Live popups by serial (user-interface thread only).
std::unordered_map<unsigned long long, CDlgPopup*>& LivePopups() {
    // A function-local static is built on first use, so a popup constructed during static start-up
    // elsewhere still finds a ready map.
    static std::unordered_map<unsigned long long, CDlgPopup*> live;
    return live;
}
// Incremented before use, so the first popup gets 1 and 0 stays free to mean "no popup" in
// CPopupRef. Numbers are not handed out again, so a stale reference cannot land on a new popup
// that happens to reuse the old address.
unsigned long long g_nextSerial = 0;

// The image a popup paints into, kept from one paint to the next of that size (of this popup or
// the next one): fresh memory is slow to touch the first time, the kept one is only cleared.
struct PaintImage {
    HBITMAP dib = nullptr;
    // Points into the memory of dib, so it is valid only as long as that bitmap exists and must
    // travel together with it.
    void* bits = nullptr;
    int width = 0;
    int height = 0;
};
// 1 << 18 is 262144 pixels, about 1 MB at four bytes each. A 600 x 400 image (240000) is kept, a
// 640 x 480 one (307200) is deleted after its paint.
const long long kMaxKeptPaintPixels = 1 << 18;

PaintImage& KeptPaintImage() {
    static PaintImage kept;
    return kept;
}

// Ownership passes to the caller, who must end with GiveBackPaintImage or DeleteObject. The kept
// image is used only on an exact match of both sizes; otherwise it stays where it is and a new one
// is made.
HBITMAP TakePaintImage(int width, int height, void** bits) {
    PaintImage& kept = KeptPaintImage();
    if (!kept.dib || kept.width != width || kept.height != height) return Create32BitTopDownDib(width, height, bits);
    HBITMAP dib = kept.dib;
    *bits = kept.bits;
    // Emptying the slot before returning means a second paint that starts while this one is
    // running gets its own image instead of sharing these pixels.
    kept = PaintImage();
    // The previous paint's pixels are still there and would show wherever the new one draws
    // nothing or blends with alpha. Four bytes per pixel: 200 x 100 clears 80000 bytes.
    std::memset(*bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    return dib;
}

// dib is selected into no DC any more.
void GiveBackPaintImage(HBITMAP dib, void* bits, int width, int height) {
    if (static_cast<long long>(width) * height > kMaxKeptPaintPixels) {
        ::DeleteObject(dib);
        return;
    }
    PaintImage& kept = KeptPaintImage();
    // The slot may hold an image of another size, or one returned by a paint that ran in between.
    // Only one is kept, so the older one has to be freed here or it would leak.
    if (kept.dib) ::DeleteObject(kept.dib);
    kept.dib = dib;
    kept.bits = bits;
    kept.width = width;
    kept.height = height;
}

}  // namespace

// ---------------------------------------------------------------- weak references

void CPopupRef::Set(CDlgPopup* popup) { m_serial = popup ? popup->GetSerial() : 0; }

// Resolves through the registry on each call rather than holding a pointer, so the result becomes
// null as soon as the popup's destructor has removed its entry. Do not store the returned pointer
// across code that may delete popups.
CDlgPopup* CPopupRef::Get() const { return m_serial ? CDlgPopup::FromSerial(m_serial) : nullptr; }

// Null has two causes: the popup object is gone, or it exists but has no window, either not yet
// created or already destroyed.
HWND CPopupRef::GetHwnd() const {
    CDlgPopup* popup = Get();
    return popup ? popup->GetSafeHwnd() : nullptr;
}

CDlgPopup* CDlgPopup::FromSerial(unsigned long long serial) {
    auto it = LivePopups().find(serial);
    return it == LivePopups().end() ? nullptr : it->second;
}

CDlgPopup* CDlgPopup::FromWindow(HWND hwnd) {
    // Popups without a window have a null m_hWnd and are registered too, so a null argument would
    // otherwise match one of them.
    if (!hwnd) return nullptr;
    for (auto& entry : LivePopups()) {
        if (entry.second->m_hWnd == hwnd) return entry.second;
    }
    return nullptr;
}

// Counts objects, not windows: a popup is included from its constructor until its destructor, even
// when it was never shown.
int CDlgPopup::GetLiveCount() { return static_cast<int>(LivePopups().size()); }

// Called when an object that may have opened popups goes away. Each popup that names it as parent
// drops the pointer, so SendMessageToParent cannot reach a dead object, and is then asked to
// close. ClosePopup only posts a message, which is why no entry leaves the map while this loop
// walks it.
void CDlgPopup::ForgetParentObject(COrvObject* gone) {
    if (!gone) return;
    for (auto& entry : LivePopups()) {
        CDlgPopup* popup = entry.second;
        if (popup->m_pParentObject != gone) continue;
        popup->m_pParentObject = nullptr;
        popup->ClosePopup();
    }
}

// ---------------------------------------------------------------- life

// A popup looks at visibility and the point alone for presses, keeps focus to the left button,
// drops a held hover control when the pointer leaves and replays hover only while it is shown.
CDlgPopup::CDlgPopup() : CControlHost(Rules{FALSE, FALSE, TRUE, TRUE}), m_serial(++g_nextSerial) {
    LivePopups()[m_serial] = this;
}

CDlgPopup::~CDlgPopup() {
    // Removed first, so weak references and searches made during the rest of the destruction no
    // longer find a half-destroyed popup.
    LivePopups().erase(m_serial);
    CDlgBase::ForgetOpener(this, m_pParentObject);
    StopAllTimers();
    SetTimerWindow(nullptr);
    DeleteAllControls();
    delete m_pImage;
    m_pImage = nullptr;
    // Popups opened with this one as their parent object would keep a dangling pointer; they are
    // detached and closed. This popup has already left the registry, so the loop does not meet it.
    ForgetParentObject(this);
}

// SendMessageToParent and WasOpenedFrom cast to CDlgPopup on the strength of this answer alone, so
// only objects that really are a CDlgPopup may answer to "popup". The comparison is
// case-sensitive.
BOOL CDlgPopup::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"popup") == 0) return TRUE;
    return COrvObject::IsClass(className);
}

// ---------------------------------------------------------------- attributes and loading

BOOL CDlgPopup::ApplyBkImageValue(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    if (value.Find(L"skin:") == 0) {
        // Mid(5) drops the "skin:" prefix, and what the skin returns is then judged like a value
        // written directly.
        value = OrvSystem::GetSkin(value.Mid(5));
        if (value.IsEmpty()) return E_FAIL;
    }
    // A dot decides between the two sources: "back.png" is loaded as a file, "120" as picture
    // resource 120. The picture is read with m_bImageUseECM as it stands now, so a later img-ecm
    // does not affect it.
    if (value.Find(L'.') < 0)
        LoadBkImageResource(static_cast<UINT>(_wtoi(value)));
    else
        LoadBkImageFile(value);
    // Both values are non-negative, which SetAttribute's callers read as "accepted". Whether the
    // picture really loaded is not reported here; only an empty value gives the negative E_FAIL.
    return bLoading ? 1 : 0;
}

int CDlgPopup::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = COrvObject::SetAttribute(name, value, bLoading);
    // The base class has the first say; a negative result means it did not take the attribute, and
    // only then are the popup's own names tried.
    if (result >= 0) return result;
    // Stores the number and reports success. Text that does not start with a number becomes 0 and
    // is accepted as well. Nothing is repainted, so a change made while the popup is shown appears
    // with the next paint.
    auto number = [&](int& field) {
        field = StrToIntW(value);
        return 0;
    };
    if (name == L"bkmode") {
        if (value == L"image")
            m_nBkMode = 0;
        else if (value == L"frame")
            m_nBkMode = 1;
        else if (value == L"mid")
            m_nBkMode = 2;
        else
            return E_FAIL;
        return 0;
    }
    if (name == L"bkimg") return ApplyBkImageValue(value, bLoading);
    if (name == L"bkalpha") return number(m_bBackAlpha);
    if (name == L"translucent") return number(m_nBackTranslucent);
    if (name == L"width") return number(m_nWidth);
    if (name == L"height") return number(m_nHeight);
    if (name == L"framesize") return number(m_nFrameSize);
    if (name == L"width-lt") return number(m_nWLT);
    if (name == L"height-lt") return number(m_nHLT);
    if (name == L"width-rb") return number(m_nWRB);
    if (name == L"height-rb") return number(m_nHRB);
    if (name == L"img-ecm") return number(m_bImageUseECM);
    if (name == L"autoclose") return number(m_bAutoClose);
    if (name == L"topmost") return number(m_bTopMost);
    return E_FAIL;
}

// The result is TRUE on each path, so it does not tell whether anything was loaded; a failure
// shows in the log. m_strXmlFile is set only once the document has been read, whereas LoadXmlText
// stores its text before parsing it.
BOOL CDlgPopup::LoadXmlFile(CString xml) {
    CXmlDocument doc;
    if (!OrvSystem::LoadXmlFile(doc, xml)) {
        const CString failure = doc.DescribeFailure();
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Popup: \"%s\" did not load%s%s", xml.GetString(),
                              failure.IsEmpty() ? L"" : L": ", failure.GetString());
        return TRUE;
    }
    m_strXmlFile = xml;
    CXmlNode root = doc.GetChild(L"popup");
    if (root.IsValid()) Load(root, TRUE);
    return TRUE;
}

BOOL CDlgPopup::LoadXmlText(CString text) {
    m_strXmlContent = text;
    CXmlDocument doc;
    if (!doc.LoadText(text.GetString(), pugi::parse_default, L"the popup's XML text")) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Popup: its XML text does not parse: %s",
                              doc.DescribeFailure().GetString());
        return TRUE;
    }
    CXmlNode root = doc.GetChild(L"popup");
    if (root.IsValid()) Load(root, TRUE);
    return TRUE;
}

BOOL CDlgPopup::Load(CXmlNode node, BOOL createControls) {
    // Must come before the rectangles below, which are built from m_nWidth and m_nHeight as they
    // stand after the base class has loaded the node.
    if (!COrvObject::Load(node, TRUE)) return FALSE;
    if (!createControls) return TRUE;
    SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    InitUI(CRect(0, 0, m_nWidth, m_nHeight), node);
    // Called after InitUI, so the handler can already find the controls made from the node.
    if (COrvHandler* handler = GetHandler()) handler->Init();
    return TRUE;
}

// m_hWnd is still null when the XML is loaded before the window is created; OnCreate hands the
// real handle to the controls later through InitUI(CRect).
CControlBase* CDlgPopup::CreateControl(LPCTSTR elementName) {
    return OrvSystem::CreateControlByName(elementName, m_hWnd, this);
}

void CDlgPopup::InitUI(CRect, CXmlNode node) {
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        // Nodes without a name, such as text, and elements the popup handles itself do not become
        // controls.
        if (!child.GetName() || !*child.GetName() || IsOwnElement(child.GetName())) continue;
        CControlBase* control = CreateControl(child.GetName());
        if (!control) {
            OrvSystem::LogUnknownElement(child);
            continue;
        }
        // A control joins a list only after it has loaded; one that refuses is still owned here
        // and is deleted at once. The list decides the painting order: everything in m_vecArea is
        // drawn beneath everything in m_vecControl.
        if (control->Load(child, TRUE)) {
            if (control->IsClass(L"area"))
                m_vecArea.push_back(control);
            else
                m_vecControl.push_back(control);
        } else {
            delete control;
        }
    }
    m_bInit = TRUE;
}

void CDlgPopup::InitUI(CRect) {
    for (CControlBase* c : m_vecControl) c->SetHWND(m_hWnd);
    for (CControlBase* c : m_vecArea) c->SetHWND(m_hWnd);
}

// The old picture is deleted before the new one is read, so after a failure the popup has no
// picture and is painted with its plain bordered face. m_sizeBKImage changes only on success.
BOOL CDlgPopup::LoadBkImageResource(UINT id) {
    delete m_pImage;
    m_pImage = nullptr;
    if (!LoadImageFromResource(id, L"PNG", m_bImageUseECM, m_pImage) || !m_pImage) return FALSE;
    m_sizeBKImage = CSize(static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()));
    // Before creation no request is needed, since OnCreate asks for the first paint itself.
    if (m_bCreated) RequestPaint();
    return TRUE;
}

BOOL CDlgPopup::LoadBkImageFile(CString file) {
    delete m_pImage;
    m_pImage = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, m_pImage) || !m_pImage) {
        if (!OrvSystem::IsUndecodableImage(file))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Popup: picture \"%s\" did not load", file.GetString());
        return FALSE;
    }
    m_sizeBKImage = CSize(static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()));
    if (m_bCreated) RequestPaint();
    return TRUE;
}

void CDlgPopup::SetFrameSize(int size) {
    m_nFrameSize = size;
    if (m_hWnd) RequestPaint();
}

// ---------------------------------------------------------------- creation

BOOL CDlgPopup::CreatePopupWindow(HWND owner, CRect rect) {
    // One object serves one window at a time; a second call while the window exists changes
    // nothing.
    if (m_hWnd) return FALSE;
    LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!cls) return FALSE;
    // Remembered for OnCreate, which may resize the window to its picture and must put it back at
    // this corner.
    m_point = rect.TopLeft();
    // A positive size from the attributes wins over the caller's: with width 200 and height 100, a
    // rectangle (10, 20, 60, 50) becomes (10, 20, 210, 120). If either is missing, both are taken
    // from the rectangle.
    if (m_nWidth > 0 && m_nHeight > 0) {
        rect = CRect(rect.left, rect.top, rect.left + m_nWidth, rect.top + m_nHeight);
    } else {
        m_nWidth = rect.Width();
        m_nHeight = rect.Height();
    }
    const DWORD exStyle = WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0);
    // WM_CREATE arrives inside this call, so OnCreate has already run when it returns. Picture,
    // background mode, sizes and m_point must therefore be set beforehand.
    if (!CWnd::CreateEx(exStyle, cls, L"", WS_POPUP, rect.left, rect.top, rect.Width(), rect.Height(), owner,
                        nullptr)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Popup %s: its window could not be created",
                              m_strName.GetString());
        // Posted rather than sent, so the owner hears of the failure only after the Create call it
        // may still be inside has returned.
        if (owner) ::PostMessageW(owner, WM_ORV_POPUP, m_uMessageID, POPUP_NOTIFY_NOT_CREATED);
        return FALSE;
    }
    return TRUE;
}

BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT messageId) {
    return Create(owner ? owner->GetSafeHwnd() : nullptr, rect, messageId);
}

BOOL CDlgPopup::Create(HWND owner, CRect rect, UINT messageId) {
    m_uMessageID = messageId;
    return CreatePopupWindow(owner, rect);
}

BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT messageId, UINT pictureResource, int backgroundMode,
                       int frameSize) {
    m_uMessageID = messageId;
    // Clearing both makes CreatePopupWindow take the size from rect instead of from earlier
    // attributes. In mode 0 a loaded picture then overrides that size in OnCreate.
    m_nWidth = m_nHeight = 0;
    m_nBkMode = backgroundMode;
    m_nFrameSize = frameSize;
    LoadBkImageResource(pictureResource);
    return CreatePopupWindow(owner ? owner->GetSafeHwnd() : nullptr, rect);
}

BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT messageId, CString pictureFile, int backgroundMode,
                       int frameSize) {
    m_uMessageID = messageId;
    m_nWidth = m_nHeight = 0;
    m_nBkMode = backgroundMode;
    m_nFrameSize = frameSize;
    LoadBkImageFile(pictureFile);
    return CreatePopupWindow(owner ? owner->GetSafeHwnd() : nullptr, rect);
}

int CDlgPopup::OnCreate(LPCREATESTRUCTW cs) {
    DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    style = (style & 0xF933FFFF) | 0x060C0000;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0));
    // In mode 0 the picture is drawn unscaled, so the window takes its size: a 300 x 200 picture
    // gives a 300 x 200 window at m_point whatever rectangle was asked for. The other modes keep
    // the requested size.
    if (m_nBkMode == 0 && m_pImage && m_sizeBKImage.cx > 0 && m_sizeBKImage.cy > 0) {
        ::SetWindowPos(m_hWnd, nullptr, m_point.x, m_point.y, m_sizeBKImage.cx, m_sizeBKImage.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        m_nWidth = m_sizeBKImage.cx;
        m_nHeight = m_sizeBKImage.cy;
    }
    // Painting returns early until this is set, so messages caused by the resizing above draw
    // nothing. It has to precede RequestPaint's message being handled.
    m_bCreated = TRUE;
    CRect client;
    GetClientRect(&client);
    InitUI(client);
    // The timers need their window before the first one is started; OnDestroy undoes this in
    // reverse, stopping them before the window is cleared.
    SetTimerWindow(m_hWnd);
    m_uTimerAnimation = StartTimer(kAnimationTickMs, CString(), FALSE);
    // Set here as well for popups built from a picture alone, which never pass through the InitUI
    // that reads a node.
    m_bInit = TRUE;
    RequestPaint();
    return 0;
}

// Makes the whole window client area, with no room left for a frame. PaintWindow relies on this:
// it pushes an image of the client size to the window's top-left corner.
void CDlgPopup::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    if (!params) return;
    if (calcValidRects && params->lppos) {
        const WINDOWPOS* p = params->lppos;
        // The proposed position becomes the client rectangle in full: x 50, y 60 with size 300 x
        // 200 gives (50, 60, 350, 260).
        params->rgrc[0] = CRect(p->x, p->y, p->x + p->cx, p->y + p->cy);
    }
    // Otherwise rgrc[0] already is the whole window: it stays the client area.
}

// ---------------------------------------------------------------- dispatch and deletion

LRESULT CDlgPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls removed on the way are deleted as the outermost dispatch returns; then the popup
    // itself when its window is gone.
    DispatchScope dispatch(*this);
    LRESULT result = 0;
    switch (message) {
        case CTimer::WM_TIMER_TICK:
            CTimer::DispatchTimerMessage(wParam, lParam);
            break;
        case WM_ORV_POPUP_PAINT:
            // Any paint in the meantime clears the flag, so a request already satisfied that way
            // costs nothing when its message arrives.
            if (m_bPaintPending) Repaint();
            break;
        case WM_ORV_POPUP:
            // A popup opened by this one closed; the weak references already know.
            break;
        case WM_CHAR:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_CHAR:
        case WM_IME_NOTIFY:
        case WM_IME_REQUEST:
            // As in a dialog: characters and the input method's messages go to a focus control
            // that edits text; what it leaves goes on to the window's default.
            if (!m_pFocusControl || !m_pFocusControl->OnControlTextInput(message, wParam, lParam, &result))
                result = CWnd::WindowProc(message, wParam, lParam);
            break;
        default:
            result = CWnd::WindowProc(message, wParam, lParam);
            break;
    }
    return result;
}

void CDlgPopup::PostNcDestroy() {
    CWnd::PostNcDestroy();
    // The window is gone; the object follows once no code of its own is on the stack any more.
    DisposeHost();
}

// Only keys meant for this popup or its own children are looked at.
BOOL CDlgPopup::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    // Messages for other windows of the thread pass through here too and must be left alone.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    TakeKeysFromHiddenWindows(msg);
    if (OfferKeyToHostedWindow(msg) == HostedKey::Taken) return TRUE;
    // A focus control that edits text sees its keys before the popup's own key handling, as in a
    // dialog; a key it takes is translated here, so the characters the keyboard layout makes of
    // it follow as WM_CHAR.
    if (m_pFocusControl && msg->hwnd == m_hWnd &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        LRESULT result = 0;
        if (m_pFocusControl->OnControlTextInput(msg->message, msg->wParam, msg->lParam, &result)) {
            if (msg->message == WM_KEYDOWN) ::TranslateMessage(msg);
            return TRUE;
        }
    }
    // FALSE lets the key travel on normally, to OnKeyDown or OnKeyUp and from there to RouteKey.
    return FALSE;
}

// ---------------------------------------------------------------- closing

void CDlgPopup::ClosePopup() {
    // Posting lets the caller, often a control of this very popup, finish before the window is
    // destroyed.
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    // From now on the popup counts as closing: HoldOpenForOpenedPopups no longer lets it keep its
    // opener open, although its window may still be visible.
    m_bInit = FALSE;
}

BOOL CDlgPopup::OnCloseWindow() {
    ClosePopup();
    return TRUE;
}

void CDlgPopup::OnClose() {
    // The owner hears of it through the popup notification, with the message id as a parameter.
    SendParentMessage(WM_ORV_POPUP, m_uMessageID, POPUP_NOTIFY_CLOSED);
    // The notification above is sent, not posted, so the owner's handler has already run and may
    // have destroyed the window itself; hence the second look at m_hWnd.
    if (m_hWnd) DestroyWindow();
}

void CDlgPopup::OnDestroy() {
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        // The size is read again on each round because a control's handler may change the list.
        // This runs before the window and its timers are taken down.
        for (size_t i = 0; i < list->size(); ++i) (*list)[i]->OnHostWindowDestroy();
    }
    CWnd::OnDestroy();
    StopAllTimers();
    // Zero is never accepted by OnTimer, so a late tick cannot reach the controls.
    m_uTimerAnimation = 0;
    SetTimerWindow(nullptr);
    ReleasePressCapture();
    // The popup held open for this one closes with it, unless the activation went back to it.
    if (CDlgPopup* host = m_heldHost.Get()) {
        // Cleared before the host is asked to close, so this popup does not act on the same hold
        // twice. For example, a menu opened from an auto-closing list takes the list with it when
        // the user has clicked elsewhere, but leaves it open when the list is in the foreground
        // again.
        m_heldHost.Reset();
        if (host->m_bAutoClose && host->m_hWnd && ::GetForegroundWindow() != host->m_hWnd) host->OnCloseWindow();
    }
}

// ---------------------------------------------------------------- hover

void CDlgPopup::ReplayMouseMove(CPoint point) { CDlgPopup::OnMouseMove(0, point); }

// ---------------------------------------------------------------- reporting

LRESULT CDlgPopup::SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    COrvObject* parent = m_pParentObject;
    if (!parent) return 0;
    // The class name is checked before each static_cast; a control has no such common name here
    // and is recognised by dynamic_cast. The popup's own m_uID goes along so the receiver can tell
    // which popup is speaking.
    if (parent->IsClass(L"dlg")) return static_cast<CDlgBase*>(parent)->OnDlgMessage(m_uID, msg, wParam, lParam);
    if (parent->IsClass(L"popup")) return static_cast<CDlgPopup*>(parent)->OnPopupMessage(m_uID, msg, wParam, lParam);
    if (CControlBase* control = dynamic_cast<CControlBase*>(parent))
        return control->OnControlMessage(m_uID, msg, wParam, lParam);
    return 0;
}

BOOL CDlgPopup::PostParentMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // For a top-level popup window GetParent gives the owner window, which need not belong to
    // m_pParentObject. Without a window or an owner nothing is posted and the result is FALSE.
    HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return owner ? ::PostMessageW(owner, msg, wParam, lParam) : FALSE;
}

BOOL CDlgPopup::SendParentMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!owner) return FALSE;
    ::SendMessageW(owner, msg, wParam, lParam);
    // Says only that there was an owner to send to; the owner's own answer is dropped.
    return TRUE;
}

// Every entry of m_vecControl with this id gets the message, not just the first; entries of
// m_vecArea are not looked at. The list is walked by index because a handler may change it.
LRESULT CDlgPopup::OnPopupMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        if (m_vecControl[i]->GetID() == id) m_vecControl[i]->OnControlMessage(id, msg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgPopup::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CControlBase* c = GetControl(uID);
    if (!c) return 0;
    // The close button is dealt with before any forwarding, and its press closes the popup without
    // reaching OnPopupMessage.
    if (c->IsThisObject(902, L"button.close")) {
        ClosePopup();
        return 0;
    }
    OnPopupMessage(uID, uMsg, wParam, lParam);
    return 0;
}

// ---------------------------------------------------------------- painting

LRESULT CDlgPopup::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    if (!pControl) return 0;
    if (bUpdate) pControl->SetUpdate(FALSE, 0);
    if (m_bInit) {
        bool met = false;
        // Controls later in the list are drawn on top, so those overlapping the changed part need
        // refreshing as well. With A, B, C and a change of (10, 10, 50, 30) in B, A is left alone,
        // while C at (40, 20, 80, 60) overlaps and is marked. An area is not in this list, so its
        // change marks no others.
        for (CControlBase* c : m_vecControl) {
            if (c == pControl) {
                met = true;
                continue;
            }
            if (!met || !c->IsVisible()) continue;
            CRect overlap;
            if (overlap.IntersectRect(c->GetRect(), rcUpdate)) c->SetUpdate(FALSE, 0);
        }
    }
    // rcUpdate limits only which controls are marked; the image is always painted and pushed
    // whole.
    if (m_hWnd) RequestPaint();
    return 0;
}

void CDlgPopup::RedrawAll() {
    for (CControlBase* c : m_vecArea) c->SetUpdate(FALSE, 0);
    for (CControlBase* c : m_vecControl) c->SetUpdate(FALSE, 0);
    if (m_hWnd) RequestPaint();
}

void CDlgPopup::RequestPaint() {
    // While one message is under way further requests add nothing: ten controls changing in a row
    // cause one paint.
    if (!m_hWnd || m_bPaintPending) return;
    m_bPaintPending = TRUE;
    ::PostMessageW(m_hWnd, WM_ORV_POPUP_PAINT, 0, 0);
}

// Paints immediately, bypassing the queue, and clears a pending request on the way through
// PaintWindow.
void CDlgPopup::Repaint() {
    if (!m_hWnd || !m_bCreated) return;
    HDC hdc = ::GetDC(m_hWnd);
    if (!hdc) return;
    CDC dc(hdc, FALSE);
    PaintWindow(&dc);
    ::ReleaseDC(m_hWnd, hdc);
}

void CDlgPopup::OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint validate the update region; without them the system would keep
    // sending WM_PAINT.
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (hdc) {
        CDC dc(hdc, FALSE);
        PaintWindow(&dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Without a picture every pixel of the face is painted, so the whole image is made opaque and
// pushed with per-pixel alpha: black drawn by a control stays black (a black colour key would cut
// holes wherever a control draws black text or lines).
void CDlgPopup::PaintWindow(CDC* dc) {
    // Cleared before drawing, so a control that asks for a repaint while it is being drawn gets a
    // new message instead of being ignored.
    m_bPaintPending = FALSE;
    if (!m_bCreated || !m_hWnd || !dc) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(dc)) return;
    void* bits = nullptr;
    HBITMAP dib = TakePaintImage(client.Width(), client.Height(), &bits);
    if (!dib || !bits) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Popup %s: no %d x %d image to paint into", m_strName.GetString(),
                              client.Width(), client.Height());
        if (dib) ::DeleteObject(dib);
        return;
    }
    HGDIOBJ old = memDC.SelectObject(dib);
    memDC.SetBkMode(TRANSPARENT);
    if (m_pImage) {
        Gdiplus::Graphics graphics(memDC.GetSafeHdc());
        const int w = m_sizeBKImage.cx;
        const int h = m_sizeBKImage.cy;
        // Mode 1 uses one frame size for all sides, mode 2 separate left/top and right/bottom
        // sizes; anything else draws the picture at its own size from the top-left corner.
        if (m_nBkMode == 1) {
            DrawImageFrame(graphics, m_pImage, client, 0, 0, w, h, m_nFrameSize);
        } else if (m_nBkMode == 2) {
            DrawImageFrameEdges(graphics, m_pImage, client, 0, 0, w, h, m_nWLT, m_nHLT, m_nWRB, m_nHRB);
        } else {
            graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
        }
    } else {
        // Filling everything and then the rectangle reduced by one on each side leaves a one-pixel
        // border: in a 100 x 50 window the inner fill covers (1, 1) to (99, 49).
        memDC.FillSolidRect(&client, RGB(0, 147, 209));
        CRect inner = client;
        inner.DeflateRect(1, 1);
        memDC.FillSolidRect(&inner, RGB(255, 255, 255));
    }
    {
        // The window is shown through the alpha of these pixels: the controls' caches keep theirs.
        CRenderCache::AlphaScope keepAlpha;
        DrawWindowEx(memDC, client);
        DrawWindow(memDC, client);
        for (size_t i = 0; i < m_vecArea.size(); ++i) m_vecArea[i]->Draw(memDC, client);
        for (size_t i = 0; i < m_vecControl.size(); ++i) m_vecControl[i]->Draw(memDC, client);
    }
    ::GdiFlush();
    const bool perPixel = m_bBackAlpha != FALSE;
    // GDI drawing leaves the alpha byte at 0, which would make the plain face invisible: white is
    // stored as 0x00FFFFFF and becomes 0xFFFFFFFF here. With a picture the alpha is kept, since
    // its transparent parts should show through. The GdiFlush above must finish pending drawing
    // before the pixels are touched directly.
    if (perPixel && !m_pImage) {
        DWORD* px = static_cast<DWORD*>(bits);
        const size_t count = static_cast<size_t>(client.Width()) * static_cast<size_t>(client.Height());
        for (size_t i = 0; i < count; ++i) px[i] |= 0xFF000000u;
    }
    DWORD ex = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    // UpdateLayeredWindow works only on a layered window, and OnCreate writes an extended style
    // without that bit, so the first paint adds it.
    if (!(ex & WS_EX_LAYERED)) ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(ex | WS_EX_LAYERED));
    CRect wr;
    GetWindowRect(&wr);
    // The current position is passed back as the target, so painting does not move the window.
    POINT dst = {wr.left, wr.top};
    SIZE size = {client.Width(), client.Height()};
    POINT src = {0, 0};
    // The overall opacity is clamped to a byte, 300 becoming 255 and -5 becoming 0; it multiplies
    // the alpha of each pixel.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::min(std::max(m_nBackTranslucent, 0), 255)),
                           AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, dc->GetSafeHdc(), &dst, &size, memDC.GetSafeHdc(), &src, 0, &blend,
                          perPixel ? ULW_ALPHA : 0);
    ++m_nPaintCount;
    // The image must leave this DC before it is given back, because a bitmap still selected cannot
    // be deleted or selected into another DC.
    memDC.SelectObject(old);
    GiveBackPaintImage(dib, bits, client.Width(), client.Height());
}

// ---------------------------------------------------------------- timer

void CDlgPopup::OnTimer(UINT timerId) {
    // Other timers are ignored. The test for 0 matters after OnDestroy, when m_uTimerAnimation is
    // 0 and would otherwise match.
    if (timerId == 0 || timerId != m_uTimerAnimation) return;
    for (size_t i = 0; i < m_vecControl.size(); ++i) m_vecControl[i]->OnTimer();
}

// ---------------------------------------------------------------- activation and input

BOOL CDlgPopup::OnNcActivate(BOOL active) {
    // HoldOpenForOpenedPopups also records this popup as host in the ones it opened, so it is
    // asked last and only when closing is really at stake. If it holds, the popup stays and is
    // merely redrawn below.
    if (!active && m_bAutoClose && !HoldOpenForOpenedPopups()) {
        OnCloseWindow();
        return TRUE;
    }
    m_bNCActive = active;
    // Nothing the image shows depends on the activation itself: a popup that takes it (every one
    // as it opens) keeps its image; one that loses it is drawn again without its hover and press.
    if (!active) {
        RouteDeactivate();
        RequestPaint();
    }
    return TRUE;
}

BOOL CDlgPopup::WasOpenedFrom(CDlgPopup* host) {
    // Converted to the base type first, so both sides of the comparison below are COrvObject
    // addresses.
    const COrvObject* target = host;
    COrvObject* p = m_pParentObject;
    // Climbs from opener to opener. For a menu opened by a button in this host, the chain is
    // button, then the button's parent, which is the host: TRUE. Indirect openers count too, so a
    // submenu of that menu also finds the host.
    for (int steps = 0; p && steps < kMaxOpenerSteps; ++steps) {
        if (p == target) return TRUE;
        if (p->IsClass(L"popup")) {
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
        } else if (CControlBase* c = dynamic_cast<CControlBase*>(p)) {
            p = c->GetParent();
        } else {
            return FALSE;  // a dialog's controls, or no control at all
        }
    }
    return FALSE;
}

BOOL CDlgPopup::HoldOpenForOpenedPopups() {
    // Opening a menu or a list from a control here takes the activation: closing now would delete
    // the opener under the popup it has just opened.
    BOOL held = FALSE;
    for (auto& entry : LivePopups()) {
        CDlgPopup* other = entry.second;
        // A popup that is closing, hidden or without a window gives no reason to stay open.
        if (other == this || !other->m_bInit || !other->m_hWnd || !::IsWindowVisible(other->m_hWnd)) continue;
        if (!other->WasOpenedFrom(this)) continue;
        // Each popup remembers one host, and a later hold replaces an earlier one. The loop does
        // not stop at the first match, so every popup opened from here is told.
        other->m_heldHost.Set(this);
        held = TRUE;
    }
    return held;
}

void CDlgPopup::OnMouseMove(UINT flags, CPoint point) {
    // The popup's own hook is asked only when the routing returns true, and it alone decides on an
    // immediate repaint; controls request theirs through OnControlUpdate.
    if (RouteMouseMove(flags, point) && OnPopupMouseMove(point)) Repaint();
}

void CDlgPopup::OnMouseLeave() { RouteMouseLeave(); }

BOOL CDlgPopup::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    CPoint point = screenPoint;
    // Wheel messages carry screen coordinates, unlike the other mouse messages, while the routing
    // works in client coordinates.
    ScreenToClient(&point);
    return RouteWheel(delta, point);
}

// A press never moves a popup.
void CDlgPopup::OnLButtonDown(UINT flags, CPoint point) {
    BOOL handled = FALSE;
    const BOOL pressed = RouteLButtonDown(flags, point, handled);
    if (!m_hWnd) return;  // the press closed the popup at once
    // The press may have hidden or disabled the control it hit, so it is checked again before the
    // mouse is captured for it. After capturing, the popup's own press hook is not called.
    if (pressed && !m_bIsSetCapture && (!m_pControl || IsEligible(m_pControl, flags, point))) {
        CaptureForPress();
        return;
    }
    if (OnPopupLButtonDown(point)) Repaint();
}

void CDlgPopup::OnLButtonUp(UINT flags, CPoint point) {
    RouteLButtonUp(flags, point);
    // Routing may have closed the window. The object survives until the outermost dispatch
    // returns, and Repaint does nothing without a window.
    if (OnPopupLButtonUp(point)) Repaint();
}

void CDlgPopup::OnLButtonDblClk(UINT flags, CPoint point) {
    RouteLButtonDblClk(flags, point);
    if (OnPopupLButtonDblClk(point)) Repaint();
}

void CDlgPopup::OnRButtonDown(UINT flags, CPoint point) {
    RouteRButtonDown(flags, point);
    if (OnPopupRButtonDown(point)) Repaint();
}

void CDlgPopup::OnRButtonUp(UINT flags, CPoint point) {
    RouteRButtonUp(flags, point);
    if (OnPopupRButtonUp(point)) Repaint();
}

void CDlgPopup::OnRButtonDblClk(UINT flags, CPoint point) {
    RouteRButtonDblClk(flags, point);
    if (OnPopupRButtonDblClk(point)) Repaint();
}

void CDlgPopup::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Keys go to the controls first, then to the popup's own hook, and only an unclaimed key
    // reaches the window's default handling.
    if (RouteKey(TRUE, key, repeat, flags)) return;
    if (OnPopupKeyDown(key, repeat, flags)) return;
    Default();
}

void CDlgPopup::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (RouteKey(FALSE, key, repeat, flags)) return;
    if (OnPopupKeyUp(key, repeat, flags)) return;
    Default();
}
