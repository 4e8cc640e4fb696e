// CDlgBase: construction, XML loading and initialisation, painting and background, input routing,
// window messages, frame buttons and timers of the framework's dialog.
#include "windows/CDlgBase.h"
#include "CControlBase.h"
#include "CControlBaseFont.h"
#include "COrvHandler.h"
#include "CImageDecodeScope.h"
#include "CXmlDocument.h"
#include "DrawFunctions.h"
#include "OrvSystem.h"
#include "ValueParser.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgPopup.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <algorithm>

namespace {

// Record of a skin choice being sent by SendSkinChoice on this thread right now.
thread_local const SelectBoxSelectInfo* t_skinChoice = nullptr;

const UINT kAnimationTickMs = 30;
const UINT kSkinChoice = 1001;
const UINT kSkinPickFile = 1002;

bool HasPictureExtension(const CString& file) {
    if (file.GetLength() < 3) return false;
    CString ext = file.Right(3);
    return ext.CompareNoCase(L"bmp") == 0 || ext.CompareNoCase(L"jpg") == 0 || ext.CompareNoCase(L"png") == 0;
}

UINT ModifierCode() {
    UINT code = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000) code |= 0x11;
    if (GetKeyState(VK_SHIFT) & 0x8000) code |= 0x10;
    if (GetKeyState(VK_MENU) & 0x8000) code |= 0x12;
    return code;
}

bool CanTakeFocus(CControlBase* c) { return c->IsVisible() && !c->GetDisable() && c->GetTabStop(); }

CControlBase* FindInList(std::vector<CControlBase*>& list, const CString& name, bool deep) {
    for (CControlBase* c : list) {
        if (!c) continue;
        if (c->GetName() == name) return c;
        if (deep) {
            if (CControlBase* inner = c->GetControl(name)) return inner;
        }
    }
    return nullptr;
}

CControlBase* FindInList(std::vector<CControlBase*>& list, UINT id, bool deep) {
    for (CControlBase* c : list) {
        if (!c) continue;
        if (c->GetID() == id) return c;
        if (deep) {
            if (CControlBase* inner = c->GetControl(id)) return inner;
        }
    }
    return nullptr;
}

// Walks a list by index, so a handler that removes a control mid-walk cannot leave the
// iteration on freed memory; stops at the first call returning true.
template <class Fn>
bool AnyOf(std::vector<CControlBase*>& list, Fn fn) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && fn(list[i])) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- construction

CDlgBase::CDlgBase(UINT templateId, CWnd* parentWindow)
    : CDialog(templateId, parentWindow), m_uTemplateId(templateId), m_dwThreadId(GetCurrentThreadId()) {
    CString icon = OrvSystem::GetSkin(L"IDB_TRAY_ICON");
    if (icon.IsEmpty()) return;
    if (icon.Find(L'.') < 0) {
        HICON shared = nullptr;
        // A copy, so the icon is always ours to destroy.
        if (LoadIconResource(static_cast<UINT>(_wtoi(icon)), shared) && shared) m_hIcon = CopyIcon(shared);
    } else {
        OrvSystem::LoadIconFile(icon, m_hIcon);
    }
}

// The window goes first, while the object is whole: no timer tick, task or message can reach a
// half-destroyed dialog, and the controls are deleted only after that.
CDlgBase::~CDlgBase() {
    m_bDeleting = TRUE;
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    CloseDlgPopup();
    if (m_hWnd && OrvSystem::HasInstance()) {
        CTaskQueue* queue = OrvSystem::Instance()->GetTaskQueue();
        queue->CancelTasksOfOwner(m_hWnd);
        if (queue->GetUiWindow() == m_hWnd) queue->SetUiWindow(nullptr);
    }
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd)) DestroyWindow();
    SetTimerWindow(nullptr);
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DestroyWindow();
    if (m_hIcon) DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    m_font.DeleteObject();

    m_pControl = m_pFocusControl = m_pCaptureControl = nullptr;
    std::vector<CControlBase*> lists[4];
    lists[0].swap(m_vecControl);
    lists[1].swap(m_vecBaseControl);
    lists[2].swap(m_vecArea);
    lists[3].swap(m_vecBaseArea);
    for (auto& list : lists) {
        for (CControlBase* c : list) delete c;
    }
    delete m_pImageShadow;
    m_pImageShadow = nullptr;
    if (m_MemBKDC.GetSafeHdc()) {
        if (m_hOldBKBitmap) m_MemBKDC.SelectObject(m_hOldBKBitmap);
        m_MemBKDC.DeleteDC();
    }
    // An adopted window (SetSafeHwnd) is not ours to destroy; forget it.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) != this) m_hWnd = nullptr;
}

BOOL CDlgBase::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"dlg") == 0) return TRUE;
    return COrvObject::IsClass(className);
}

void CDlgBase::TestMainThread() {
    if (GetCurrentThreadId() != m_dwThreadId) OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"TestMainThread failed");
}

void CDlgBase::SetControlValue(CString controlName, CString attribute, CString value) {
    m_vecControlValue.push_back(ControlValue{controlName, attribute, value});
}

CControlBase* CDlgBase::CreateControl(LPCTSTR elementName) {
    return OrvSystem::CreateControlByName(elementName, m_hWnd, this);
}

// ---------------------------------------------------------------- attributes

void CDlgBase::ApplyResizeStyle() {
    if (!m_hWnd) return;
    DWORD style = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
    style &= 0xF930FFF7;
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | 0x8;
    if (!m_bChangeSize) style &= 0xFF3BFFFF;
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
}

int CDlgBase::SetAttribute(CString name, CString value, BOOL bLoading) {
    int base = COrvObject::SetAttribute(name, value, bLoading);
    if (base != E_FAIL) return base;
    if (name == L"appwin") {
        m_bAppWin = ParseDecimal(value);
    } else if (name == L"title") {
        ExpandString(value);
        m_strTitle = value;
    } else if (name == L"width") {
        m_nWidth = ParseDecimal(value);
    } else if (name == L"height") {
        m_nHeight = ParseDecimal(value);
    } else if (name == L"resize") {
        if (value.IsEmpty()) return E_FAIL;
        m_bChangeSize = _wtoi(value);
        ApplyResizeStyle();
        return bLoading ? 1 : 0;
    } else if (name == L"frame") {
        ExpandString(value);
        m_strFramePicture = value;
    } else if (name == L"framesize") {
        m_nFrameSize = ParseDecimal(value);
    } else if (name == L"width-lt") {
        m_nFrameWLT = ParseDecimal(value);
    } else if (name == L"height-lt") {
        m_nFrameHLT = ParseDecimal(value);
    } else if (name == L"width-rb") {
        m_nFrameWRB = ParseDecimal(value);
    } else if (name == L"height-rb") {
        m_nFrameHRB = ParseDecimal(value);
    } else if (name == L"bkimg") {
        ExpandString(value);
        m_strBkImg = value;
    } else if (name == L"crbk") {
        m_crlBack = ParseHexColorRef(value);
    } else if (name == L"crtransparent") {
        m_crlBackTransParent = ParseHexColorRef(value);
    } else if (name == L"img-ecm") {
        m_bImageUseECM = ParseBool(value);
        return 0;
    } else if (name == L"translucent") {
        m_nBackTranslucent = ParseDecimal(value);
    } else if (name == L"img-shadow") {
        if (value.IsEmpty()) return E_FAIL;
        CString source = value;
        if (source.Left(5) == L"skin:") {
            source = OrvSystem::GetSkin(source);
            if (source.IsEmpty()) return E_FAIL;
        }
        delete m_pImageShadow;
        m_pImageShadow = nullptr;
        m_sizeShadow = SIZE{0, 0};
        Gdiplus::Image* image = nullptr;
        if (source.Find(L'.') < 0) {
            UINT id = static_cast<UINT>(_wtoi(source));
            if (!LoadImageFromResource(id, L"PNG", m_bImageUseECM, image) &&
                !LoadImageFromResource(id, L"BMP", m_bImageUseECM, image))
                return E_FAIL;
        } else if (!OrvSystem::LoadImageFile(source, m_bImageUseECM, image)) {
            return E_FAIL;
        }
        if (!image) return E_FAIL;
        m_pImageShadow = image;
        m_sizeShadow = SIZE{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
        return bLoading ? 1 : 0;
    } else if (name == L"shadow-wlt") {
        m_nShadowWLT = ParseDecimal(value);
    } else if (name == L"shadow-hlt") {
        m_nShadowHLT = ParseDecimal(value);
    } else if (name == L"shadow-wrb") {
        m_nShadowWRB = ParseDecimal(value);
    } else if (name == L"shadow-hrb") {
        m_nShadowHRB = ParseDecimal(value);
    } else if (name == L"shadow-size") {
        m_nShadowSize = ParseDecimal(value);
    } else if (name == L"topmost") {
        m_bTopMost = ParseDecimal(value);
    } else {
        return E_FAIL;
    }
    return 1;
}

// ---------------------------------------------------------------- initialisation

int CDlgBase::OnCreate(LPCREATESTRUCTW cs) {
    ApplyResizeStyle();
    return CDialog::OnCreate(cs);
}

BOOL CDlgBase::OnInitDialog() {
    // Controls that show the same picture share one decode of it.
    CImageDecodeScope decodes;
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    CXmlDocument doc;
    BOOL loaded = !m_strXmlFile.IsEmpty() && OrvSystem::LoadXmlFile(doc, m_strXmlFile);
    if (!loaded && !m_strXmlContent.IsEmpty()) loaded = doc.LoadText(m_strXmlContent) ? TRUE : FALSE;
    CXmlNode root;
    if (loaded) root = doc.GetChild(L"dlg");
    if (root.IsValid()) {
        Load(root, TRUE);
        SetMinSize(m_nWidth, m_nHeight);
        COrvObject::SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    } else if (!m_strXmlFile.IsEmpty() || !m_strXmlContent.IsEmpty()) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog XML \"%s\" has no usable dlg element",
                              m_strXmlFile.GetString());
    }
    ApplyPresetSize();
    SetWindowText(m_strTitle);

    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    CString face = OrvSystem::GetDefaultFont(CString());
    wcsncpy_s(lf.lfFaceName, LF_FACESIZE, face.GetString(), _TRUNCATE);
    {
        CClientDC dc(m_hWnd);
        lf.lfHeight = dc.GetDeviceCaps(LOGPIXELSY) * -10 / 72;
    }
    lf.lfWeight = 600;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);

    SetWindowPos(m_bTopMost ? HWND_TOPMOST : HWND_TOP, 0, 0, m_nWidth, m_nHeight, SWP_HIDEWINDOW | SWP_NOMOVE);

    CRect client;
    GetClientRect(&client);
    if (root.IsValid()) {
        CXmlNode base = root.GetChild(L"base");
        if (base.IsValid()) InitBaseUI(client, base);
        CXmlNode body = root.GetChild(L"body");
        if (body.IsValid()) InitUI(client, body);
        ApplyControlValues();
    }
    if (!m_bAppWin) ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    ResetBackground();
    CenterWindow(nullptr);
    if (m_bShowOnInit) ShowWindow(SW_SHOW);

    // The drop shadow window is not part of this build; its attributes are kept.
    SetTimerWindow(m_hWnd);
    m_uTimerAnimation = StartTimer(kAnimationTickMs, CString(), FALSE);
    // The tooltip control is made by the first SetTooltip: its library need not load before the
    // first paint.
    if (OrvSystem::HasInstance() && OrvSystem::Instance()->GetOrvDialog(0) == this)
        OrvSystem::Instance()->GetTaskQueue()->SetUiWindow(m_hWnd);
    m_bInit = TRUE;
    if (m_pHandler) m_pHandler->OnInit();
    return TRUE;
}

void CDlgBase::ApplyPresetSize() {
    bool changed = false;
    for (const ControlValue& v : m_vecControlValue) {
        if (!v.controlName.IsEmpty()) continue;
        if (v.attribute == L"width") {
            m_nWidth = _wtoi(v.value);
            changed = true;
        } else if (v.attribute == L"height") {
            m_nHeight = _wtoi(v.value);
            changed = true;
        }
    }
    if (!changed) return;
    SetMinSize(m_nWidth, m_nHeight);
    COrvObject::SetRect(CRect(0, 0, m_nWidth, m_nHeight));
}

void CDlgBase::InitBaseUI(CRect, CXmlNode base) {
    for (CXmlNode e = base.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        CControlBase* c = CreateControl(e.GetName());
        if (!c) continue;
        c->Load(e, TRUE);
        (c->IsClass(L"area") ? m_vecBaseArea : m_vecBaseControl).push_back(c);
    }
}

// The frame picture (id 903) needs the picture control, which this build does not have yet:
// a "frame" value is kept but shows nothing.
void CDlgBase::InitUI(CRect, CXmlNode body) {
    for (CXmlNode e = body.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        CControlBase* c = CreateControl(e.GetName());
        if (!c) continue;
        c->Load(e, TRUE);
        (c->IsClass(L"area") ? m_vecArea : m_vecControl).push_back(c);
    }
}

void CDlgBase::ApplyControlValues() {
    for (size_t i = 0; i < m_vecControlValue.size(); ++i) {
        const ControlValue v = m_vecControlValue[i];
        if (v.controlName.IsEmpty()) continue;
        CControlBase* c = GetControl(v.controlName);
        if (!c) c = GetBaseControl(v.controlName);
        if (!c) continue;
        if (v.attribute == L"visible") {
            c->SetControlVisible(_wtoi(v.value));
        } else if (v.attribute == L"disable") {
            c->SetControlDisable(_wtoi(v.value));
        } else if (v.attribute == L"title" || v.attribute == L"image") {
            if (auto* font = dynamic_cast<CControlBaseFont*>(c)) {
                if (v.attribute == L"title") font->SetControlTitle(v.value);
                else font->OnAttributeImage(v.value, TRUE);
            }
        } else {
            // "check" and "value" belong to control kinds not in this build.
        }
    }
}

// ---------------------------------------------------------------- lookups and control state

CControlBase* CDlgBase::GetControl(CString name) {
    if (CControlBase* c = FindInList(m_vecControl, name, true)) return c;
    return FindInList(m_vecArea, name, true);
}

CControlBase* CDlgBase::GetControl(UINT id) {
    if (CControlBase* c = FindInList(m_vecControl, id, true)) return c;
    return FindInList(m_vecArea, id, true);
}

CControlBase* CDlgBase::GetBaseControl(CString name) {
    if (CControlBase* c = FindInList(m_vecBaseControl, name, false)) return c;
    return FindInList(m_vecBaseArea, name, false);
}

CControlBase* CDlgBase::GetBaseControl(UINT id) {
    if (CControlBase* c = FindInList(m_vecBaseControl, id, false)) return c;
    return FindInList(m_vecBaseArea, id, false);
}

CControlBase* CDlgBase::SetControlRect(CControlBase* control, CRect rc) {
    if (!control) return nullptr;
    control->SetRect(rc);
    RefreshHover();
    return control;
}

CControlBase* CDlgBase::SetControlRect(UINT id, CRect rc) { return SetControlRect(GetControl(id), rc); }

CControlBase* CDlgBase::SetControlVisible(CControlBase* control, BOOL visible) {
    if (!control) return nullptr;
    control->SetControlVisible(visible);
    RefreshHover();
    return control;
}

CControlBase* CDlgBase::SetControlVisible(UINT id, BOOL visible) { return SetControlVisible(GetControl(id), visible); }

CControlBase* CDlgBase::SetControlDisable(CControlBase* control, BOOL disable) {
    if (!control) return nullptr;
    control->SetControlDisable(disable);
    RefreshHover();
    return control;
}

CControlBase* CDlgBase::SetControlDisable(UINT id, BOOL disable) { return SetControlDisable(GetControl(id), disable); }

void CDlgBase::SetFocusControl(CControlBase* control) {
    if (control == m_pFocusControl) return;
    if (m_pFocusControl) m_pFocusControl->SetControlFocus(FALSE);
    if (control) control->SetControlFocus(TRUE);
    m_pFocusControl = control;
}

void CDlgBase::OnControlRemoved(CControlBase* subtreeRoot) {
    if (!subtreeRoot) return;
    if (m_pFocusControl && m_pFocusControl->IsInSubtree(subtreeRoot)) m_pFocusControl = nullptr;
    if (m_pControl && m_pControl->IsInSubtree(subtreeRoot)) m_pControl = nullptr;
    if (m_pCaptureControl && m_pCaptureControl->IsInSubtree(subtreeRoot)) {
        m_pCaptureControl = nullptr;
        if (m_bIsSetCapture && m_hWnd && ::GetCapture() == m_hWnd) ReleaseCapture();
        m_bIsSetCapture = FALSE;
    }
    // A top-level control deleted directly leaves the lists too.
    for (auto* list : {&m_vecControl, &m_vecBaseControl, &m_vecArea, &m_vecBaseArea})
        list->erase(std::remove(list->begin(), list->end(), subtreeRoot), list->end());
}

// ---------------------------------------------------------------- painting and background

void CDlgBase::OnPaint() {
    CPaintDC dc(this);
    if (IsIconic()) return;  // validated, nothing drawn
    CRect client;
    GetClientRect(&client);
    // The paint rectangle is the update region's bounding box: the same rectangle GetUpdateRect
    // gives, without that call's cost on every paint.
    PaintClient(dc, client, CRect(dc.m_ps.rcPaint));
}

void CDlgBase::PaintClient(CDC& dc, CRect client, CRect update) {
    if (client.IsRectEmpty() || !update.IntersectRect(update, client)) return;
    if (!PreparePaintBuffer(dc, client.Size())) {
        // No memory for the buffer: paint straight into the window rather than show nothing.
        DrawBackground(dc, client, update);
        return;
    }
    DrawBackground(m_paintDC, client, update);
    dc.BitBlt(update.left, update.top, update.Width(), update.Height(), &m_paintDC, update.left, update.top, SRCCOPY);
}

BOOL CDlgBase::PreparePaintBuffer(CDC& like, CSize size) {
    if (m_paintDC.GetSafeHdc() && m_paintSize == size) return TRUE;
    ReleasePaintBuffer();
    if (!m_paintDC.CreateCompatibleDC(&like) || !m_paintImage.CreateCompatibleBitmap(&like, size.cx, size.cy)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog %s: no %d x %d paint buffer", m_strName.GetString(),
                              size.cx, size.cy);
        ReleasePaintBuffer();
        return FALSE;
    }
    m_hOldPaintBitmap = static_cast<HBITMAP>(m_paintDC.SelectObject(&m_paintImage));
    m_paintSize = size;
    return TRUE;
}

void CDlgBase::ReleasePaintBuffer() {
    if (m_paintDC.GetSafeHdc() && m_hOldPaintBitmap) m_paintDC.SelectObject(m_hOldPaintBitmap);
    m_hOldPaintBitmap = nullptr;
    m_paintDC.DeleteDC();
    m_paintImage.DeleteObject();
    m_paintSize = CSize(0, 0);
}

// The cached picture covers (1, 1) to (w, h): the strips one beyond its right and bottom edges
// show the fill colour rather than pixels from outside the cache. Only what the picture leaves
// uncovered is filled.
void CDlgBase::DrawBackground(CDC& dc, CRect, CRect update) {
    CRect picture;
    if (!m_bDrawImage || !m_MemBKDC.GetSafeHdc() ||
        !picture.IntersectRect(CRect(1, 1, m_sizeBKImage.cx, m_sizeBKImage.cy), update)) {
        dc.FillSolidRect(&update, m_clrBK);
    } else {
        const CRect strips[4] = {
            CRect(update.left, update.top, update.right, picture.top),
            CRect(update.left, picture.bottom, update.right, update.bottom),
            CRect(update.left, picture.top, picture.left, picture.bottom),
            CRect(picture.right, picture.top, update.right, picture.bottom),
        };
        for (const CRect& strip : strips) {
            if (!strip.IsRectEmpty()) dc.FillSolidRect(&strip, m_clrBK);
        }
        dc.BitBlt(picture.left, picture.top, picture.Width(), picture.Height(), &m_MemBKDC, picture.left,
                  picture.top, SRCCOPY);
    }
    DrawControls(dc, update);
}

void CDlgBase::DrawControls(CDC& dc, CRect rcUpdate) {
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]) (*list)[i]->Draw(dc, rcUpdate);
        }
    }
}

void CDlgBase::RedrawAll() {
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        for (CControlBase* c : *list) c->SetUpdate(FALSE, m_clrBK);
    }
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

LRESULT CDlgBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    if (!pControl) return 0;
    if (bUpdate) pControl->SetUpdate(FALSE, m_clrBK);
    CRect area = rcUpdate;
    if (m_bInit) {
        bool met = false;
        for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
            for (CControlBase* c : *list) {
                if (c == pControl) {
                    met = true;
                    continue;
                }
                if (!met || !c->IsVisible()) continue;
                CRect overlap;
                if (overlap.IntersectRect(c->GetRect(), rcUpdate)) {
                    c->SetUpdate(FALSE, m_clrBK);
                    area.UnionRect(CRect(area), c->GetRect());
                }
            }
        }
    }
    if (m_hWnd) InvalidateRect(&area, TRUE);
    return 0;
}

void CDlgBase::SetBkColor(COLORREF colour) {
    m_clrBK = colour;
    m_bDrawImage = FALSE;
    RedrawAll();
}

BOOL CDlgBase::LoadBkPictureResource(UINT resourceId, CString type) {
    CBitmap picture;
    BOOL ok = LoadBitmapFromResource(resourceId, picture, m_sizeBKImage, type);
    SetBkBitmap(picture);
    return ok;
}

BOOL CDlgBase::LoadBkPictureFile(CString file) {
    if (file.IsEmpty()) return FALSE;
    CBitmap picture;
    SIZE size = m_sizeBKImage;
    if (!OrvSystem::LoadBitmapFile(file, picture, size) || !picture.GetSafeHandle()) return FALSE;
    m_sizeBKImage = size;
    SetBkBitmap(picture);
    return TRUE;
}

void CDlgBase::SetBkBitmap(CBitmap& picture) {
    const int w = m_sizeBKImage.cx;
    const int h = m_sizeBKImage.cy;
    m_nFadeWidth = (w < m_nWidth - 2) ? std::min(w - 2, 100) : 0;
    m_nFadeHeight = (h < m_nHeight - 2) ? std::min(h - 2, 100) : 0;
    if (!picture.GetSafeHandle() || w <= 0 || h <= 0) return;

    m_bDrawImage = TRUE;
    if (m_MemBKDC.GetSafeHdc()) {
        if (m_hOldBKBitmap) m_MemBKDC.SelectObject(m_hOldBKBitmap);
        m_hOldBKBitmap = nullptr;
        m_MemBKDC.DeleteDC();
    }
    CClientDC wndDC(m_hWnd);
    GetAverageColor(&wndDC, picture, m_sizeBKImage, m_clrBK);
    m_MemBKDC.CreateCompatibleDC(&wndDC);
    m_MemBK.DeleteObject();
    m_MemBK.CreateCompatibleBitmap(&wndDC, w, h);
    m_hOldBKBitmap = m_MemBKDC.SelectObject(&m_MemBK);
    CDC picDC;
    picDC.CreateCompatibleDC(&wndDC);
    HBITMAP oldPic = picDC.SelectObject(&picture);

    m_MemBKDC.FillSolidRect(0, 0, w, h, m_clrBK);
    const int fx = m_nFadeWidth;
    const int fy = m_nFadeHeight;
    if (fx >= 1 && fy > 0) {
        const int c = std::min(fx, fy);
        m_MemBKDC.BitBlt(0, 0, w - c, h - c, &picDC, 0, 0, SRCCOPY);
        DrawCornerFade(m_MemBKDC, picDC, CRect(0, 0, w, h), c);
        CRect right(w - c, 0, w, h - c);
        DrawHorizontalFade(m_MemBKDC, picDC, right, right, 0, 100);
        CRect bottom(0, h - c, w - c, h);
        DrawVerticalFade(m_MemBKDC, picDC, bottom, bottom, 0, 100);
    } else if (fx >= 1 && fy == 0) {
        m_MemBKDC.BitBlt(0, 0, w - fx, h, &picDC, 0, 0, SRCCOPY);
        CRect right(w - fx, 0, w, h);
        DrawHorizontalFade(m_MemBKDC, picDC, right, right, 0, 100);
    } else if (fx == 0 && fy > 0) {
        m_MemBKDC.BitBlt(0, 0, w, h - fy, &picDC, 0, 0, SRCCOPY);
        CRect bottom(0, h - fy, w, h);
        DrawVerticalFade(m_MemBKDC, picDC, bottom, bottom, 0, 100);
    } else {
        m_MemBKDC.BitBlt(0, 0, w, h, &picDC, 0, 0, SRCCOPY);
    }
    picDC.SelectObject(oldPic);
    RedrawAll();
}

void CDlgBase::ResetBackground() {
    if (!m_strBkImg.IsEmpty()) {
        CString value = m_strBkImg;
        if (value.Left(5) == L"skin:") value = OrvSystem::GetSkin(value);
        if (value.Find(L'.') >= 0) {
            LoadBkPictureFile(value);
            return;
        }
        UINT id = static_cast<UINT>(_wtoi(value));
        if (id != 0) {
            LoadBkPictureResource(id, L"PNG");
            return;
        }
    } else if (m_crlBack != 0) {
        SetBkColor(m_crlBack);
        return;
    } else if (OrvSystem::HasInstance()) {
        int kind = 0, index = 0;
        COLORREF colour = 0;
        CString file;
        if (OrvSystem::Instance()->GetWindowBkInfo(kind, index, colour, file) && (kind != 0 || index != 0)) {
            if (kind == 0) LoadBkPictureResource(static_cast<UINT>(index), L"PNG");
            else if (kind == 1) SetBkColor(colour);
            else if (kind == 2) LoadBkPictureFile(file);
            return;
        }
    }
    LoadBkPictureFile(OrvSystem::GetSkin(L"SKIN_PIC_0"));
}

void CDlgBase::ResetAllDialogsBackground() {
    if (OrvSystem::HasInstance()) OrvSystem::Instance()->ResetAllDialogsBackground();
}

void CDlgBase::UpdateLayeredStyle() {
    if (!m_hWnd) return;
    if (m_nBackTranslucent != 255) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(std::max(0, std::min(255, m_nBackTranslucent))),
                                   LWA_ALPHA);
    } else if (m_crlBackTransParent != 0xFFFFFF) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, m_crlBackTransParent, 255, LWA_COLORKEY);
    }
}

void CDlgBase::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED) {
        CRect wr;
        GetWindowRect(&wr);
        // The window owns the region from here on; it frees the previous one itself.
        HRGN region = ::CreateRectRgn(0, 0, wr.Width(), wr.Height());
        if (region && !SetWindowRgn(region, TRUE)) ::DeleteObject(region);
        const BOOL maximised = (type == SIZE_MAXIMIZED);
        m_nBorderLR = m_nBorderTB = maximised ? 0 : 3;
        UpdateLayeredStyle();
        if (CControlBase* frame = GetBaseControl(903u)) {
            if (m_nFrameWLT == 0) frame->SetControlVisible(!maximised);
        }
    }
    CRect client;
    GetClientRect(&client);
    COrvObject::SetRect(client);
    OnResize(client);
    if (type != SIZE_MINIMIZED) {
        for (auto* list : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl}) {
            for (size_t i = 0; i < list->size(); ++i) {
                (*list)[i]->UpdatePosition();
                RefreshHover();
            }
        }
    }
    InvalidateRect(nullptr, TRUE);
}

// ---------------------------------------------------------------- input

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const UINT mod = ModifierCode();
        const UINT key = static_cast<UINT>(msg->wParam);
        if (key == VK_TAB && (mod == 0 || mod == 0x10)) {
            CControlBase* next = (mod == 0) ? GetNextFocusControl() : GetPrevFocusControl();
            if (next != m_pFocusControl) {
                SetFocusControl(next);
                return TRUE;
            }
        }
        if (m_pControl && m_pControl->OnKeyDown(key, 1, mod)) return TRUE;
        auto take = [&](CControlBase* c) { return c->OnKeyDown(key, 1, mod) != FALSE; };
        if (AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) return TRUE;
        if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const UINT mod = ModifierCode();
        const UINT key = static_cast<UINT>(msg->wParam);
        if (m_pControl && m_pControl->OnKeyUp(key, 1, mod)) return TRUE;
        auto take = [&](CControlBase* c) { return c->OnKeyUp(key, 1, mod) != FALSE; };
        if (AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) return TRUE;
        break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(msg);
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(msg);
}

CControlBase* CDlgBase::GetNextFocusControl() {
    bool passed = false;
    for (CControlBase* c : m_vecControl) {
        if (passed && CanTakeFocus(c)) return c;
        if (c == m_pFocusControl) passed = true;
    }
    for (CControlBase* c : m_vecControl) {
        if (!m_pControl) m_pControl = c;
        if (CanTakeFocus(c) && (passed || !m_pFocusControl)) return c;
        if (c == m_pControl) {
            if (CControlBase* inner = c->GetNextFocusControl(m_pFocusControl)) return inner;
        }
    }
    return nullptr;
}

CControlBase* CDlgBase::GetPrevFocusControl() {
    bool passed = false;
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        if (passed && CanTakeFocus(*it)) return *it;
        if (*it == m_pFocusControl) passed = true;
    }
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* c = *it;
        if (!m_pControl) m_pControl = c;
        if (CanTakeFocus(c) && (passed || !m_pFocusControl)) return c;
        if (c == m_pControl) {
            if (CControlBase* inner = c->GetPrevFocusControl(m_pFocusControl)) return inner;
        }
    }
    return nullptr;
}

void CDlgBase::RefreshHover() {
    if (!m_hWnd) return;
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CDlgBase::OnMouseMove(0, pt);
}

BOOL CDlgBase::IsEligible(CControlBase* c, UINT flags, CPoint point) {
    return c && c->IsVisible() && c->GetResponse() && c->PtInRect(point) && c->OnCheckMouseResponse(flags, point);
}

void CDlgBase::StartAutoCloseTimer() { m_uTimerAutoClose = StartTimer(m_uAutoCloseDelayTime, CString(), FALSE); }

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bTracking && m_hWnd) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&tme);
        if (m_bTracking && m_uTimerAutoClose) {
            StopTimer(m_uTimerAutoClose);
            m_uTimerAutoClose = 0;
        }
    }
    if (m_pControl && m_bTracking &&
        (m_bIsLButtonDown || (m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point)))) {
        m_pControl->OnMouseMove(flags, point);
        return;
    }
    if (m_bIsLButtonDown || !m_bTracking) return;
    CControlBase* hover = nullptr;
    bool baseWon = false;
    for (size_t i = 0; i < m_vecBaseControl.size(); ++i) {
        CControlBase* c = m_vecBaseControl[i];
        c->OnMouseMove(flags, point);
        if (i < m_vecBaseControl.size() && c == m_vecBaseControl[i] && c->PtInRect(point) && c->GetResponse()) {
            hover = c;
            baseWon = true;
        }
    }
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* c = m_vecControl[i];
        c->OnMouseMove(flags, point);
        if (!baseWon && i < m_vecControl.size() && c == m_vecControl[i] && c->PtInRect(point) && c->GetResponse())
            hover = c;
    }
    m_pControl = hover;
}

void CDlgBase::OnMouseLeave() {
    m_bTracking = FALSE;
    if (!m_bIsLButtonDown) {
        CControlBase* hover = m_pControl;
        m_pControl = nullptr;
        if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
    }
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime && !m_uTimerAutoClose) StartAutoCloseTimer();
}

BOOL CDlgBase::OnNcActivate(BOOL active) {
    m_bNCActive = active;
    if (!active) {
        m_bTracking = FALSE;
        m_bIsSetCapture = FALSE;
        m_pCaptureControl = nullptr;
        m_bIsLButtonDblClk = FALSE;
        CControlBase* hover = m_pControl;
        m_pControl = nullptr;
        if (!m_bIsLButtonDown) {
            if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
        } else {
            m_bIsLButtonDown = FALSE;
            if (hover) hover->OnLButtonUp(0, CPoint(-1, -1));
        }
    }
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    m_bIsLButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    BOOL handled = FALSE;
    BOOL pressed = FALSE;
    if (IsEligible(m_pControl, flags, point)) {
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        handled = m_pControl->OnLButtonDown(flags, point);
        pressed = TRUE;
    }
    if (!pressed || m_bIsSetCapture) {
        if (!handled) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        CDialog::OnLButtonDown(flags, point);
    } else {
        SetCapture();
        m_bIsSetCapture = TRUE;
        m_pCaptureControl = m_pControl;
    }
}

template <class Route>
void CDlgBase::ReleaseHover(CPoint point, Route route) {
    if (!m_pControl) return;
    if (m_pControl->IsVisible() && m_pControl->GetResponse()) {
        CRect rc = m_pControl->GetRect();
        route(m_pControl);
        if (!rc.PtInRect(point)) m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bIsSetCapture) {
        m_bIsSetCapture = FALSE;
        m_pCaptureControl = nullptr;
        ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnLButtonUp(flags, point); });
    m_bIsLButtonDblClk = FALSE;
    if (m_hWnd) CDialog::OnLButtonUp(flags, point);
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    m_bIsLButtonDblClk = TRUE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnLButtonDblClk(flags, point); });
    CControlBase* caption = GetBaseControl(CString(L"win.caption"));
    if (!caption) caption = GetBaseControl(906u);
    if (caption && caption->PtInRect(point)) PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDblClk(flags, point);
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    if (IsEligible(m_pControl, flags, point)) {
        m_bIsRButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        m_pControl->OnRButtonDown(flags, point);
    }
    if (m_hWnd) CDialog::OnRButtonDown(flags, point);
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    m_bIsRButtonDown = FALSE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnRButtonUp(flags, point); });
    m_bIsRButtonDblClk = FALSE;
    if (m_hWnd) CDialog::OnRButtonUp(flags, point);
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = TRUE;
    ReleaseHover(point, [&](CControlBase* c) { c->OnRButtonDblClk(flags, point); });
    CDialog::OnRButtonDblClk(flags, point);
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
    CPoint pt = screenPoint;
    ScreenToClient(&pt);
    const int steps = std::abs(delta / 120);
    const BOOL downward = (delta / 120 <= 0);
    BOOL any = FALSE;
    auto take = [&](CControlBase* c) { return c->OnScroll(TRUE, downward, pt) != FALSE; };
    for (int s = 0; s < steps; ++s) {
        if ((m_pControl && take(m_pControl)) || AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take))
            any = TRUE;
    }
    return any;
}

LRESULT CDlgBase::OnNcHitTest(CPoint screenPoint) {
    if (!m_bChangeSize) return HTCLIENT;
    CPoint p = screenPoint;
    ScreenToClient(&p);
    CRect wr;
    GetWindowRect(&wr);
    const int W = wr.Width(), H = wr.Height(), bx = m_nBorderLR, by = m_nBorderTB;
    const int x = p.x, y = p.y;
    if (x < bx && y < by) return HTTOPLEFT;
    if (x <= bx && y >= H - by) return HTBOTTOMLEFT;
    if (x > W - bx && y < by) return HTTOPRIGHT;
    if (x >= W - bx && y >= H - by) return HTBOTTOMRIGHT;
    if (x < bx) return HTLEFT;
    if (x >= W - bx) return HTRIGHT;
    if (y < by) return HTTOP;
    if (y > H - by) return HTBOTTOM;
    return HTCLIENT;
}

void CDlgBase::PreSubclassWindow() {
    if (OrvSystem::GetConfig(L"enableDragFile") != L"0") DragAcceptFiles(TRUE);
    CDialog::PreSubclassWindow();
}

// The drop handle is always released; a picture that does not load changes nothing and the next
// file is looked at.
void CDlgBase::OnDropFiles(HDROP drop) {
    if (!drop) return;
    CPoint pt;
    const BOOL inClient = DragQueryPoint(drop, &pt);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const CString mode = OrvSystem::GetConfig(L"enableDragFile");
        WCHAR name[MAX_PATH + 1] = {};
        if (DragQueryFileW(drop, i, name, MAX_PATH) == 0) continue;
        const CString file(name);
        const DWORD attr = GetFileAttributesW(name);
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (mode != L"2" && inClient && m_pControl && m_pControl->OnControlDropFile(pt, file)) continue;
        if (mode != L"1" && HasPictureExtension(file)) {
            if (!LoadBkPictureFile(file)) {
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dropped picture \"%s\" did not load", file.GetString());
                continue;
            }
            if (OrvSystem::HasInstance()) OrvSystem::Instance()->SetWindowBkInfo(2, 0, 0, file);
            ResetAllDialogsBackground();
            break;
        }
    }
    DragFinish(drop);
}

// ---------------------------------------------------------------- tooltip

void CDlgBase::SetTooltip(CControlBase* control, CString tip, CRect rect, BOOL useControlWidth, int maxWidth) {
    m_strTooltip = tip;
    // The tooltip window is made when the first tip shows, not at start-up.
    if (!m_wndToolTip.m_hWnd && (tip.IsEmpty() || !m_hWnd || !m_wndToolTip.Create(this, 0))) return;
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Activate(FALSE);
    if (tip.IsEmpty()) return;
    if (useControlWidth && control) m_wndToolTip.SetMaxTipWidth(control->GetRect().Width());
    else if (maxWidth > 0) m_wndToolTip.SetMaxTipWidth(maxWidth);
    m_wndToolTip.AddTool(this, tip, &rect, 1);
    m_wndToolTip.Activate(TRUE);
    if (control) m_uTooltipCtrlID = control->GetID();
}

void CDlgBase::ClearTooltip() {
    m_strTooltip.Empty();
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
}

// ---------------------------------------------------------------- window messages

LRESULT CDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CTimer::WM_TIMER_TICK:
        CTimer::DispatchTimerMessage(wParam, lParam);
        return 0;
    case WM_ORV_ENDDIALOG:
        return OnEndDialogMessage(wParam, lParam);
    case WM_ORV_SKIN:
        return OnSkinMessage(wParam, lParam);
    case WM_ORV_RUNTASK:
        return OnRunTaskMessage(wParam, lParam);
    case WM_ORV_TRAY:
        return OnTrayMessage(wParam, lParam);
    default:
        break;
    }
    if (message == WM_ORVANE_APPLICATION && message != 0) return OnInterprocessMessage(wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgBase::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    Default();
    if (!params) return;
    if (calcValidRects && params->lppos) {
        const WINDOWPOS* p = params->lppos;
        params->rgrc[0] = CRect(p->x, p->y, p->x + p->cx, p->y + p->cy);
    } else {
        CRect wr;
        GetWindowRect(&wr);
        params->rgrc[0] = wr;
    }
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* info) {
    Default();
    if (!info) return;
    info->ptMinTrackSize.x = m_nWidth;
    info->ptMinTrackSize.y = m_nHeight;
    RECT work = {0, 0, 1024, 768};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, 1024, 768};
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMaxSize.x = work.right - work.left;
    info->ptMaxSize.y = work.bottom - work.top;
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pos) {
    Default();
    if (!pos || (pos->flags & SWP_NOSIZE)) return;
    if (pos->cx < m_nWidth) pos->cx = m_nWidth;
    if (pos->cy < m_nHeight) pos->cy = m_nHeight;
}

void CDlgBase::OnDestroy() {
    CDialog::OnDestroy();
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    if (OrvSystem::HasInstance()) {
        CTaskQueue* queue = OrvSystem::Instance()->GetTaskQueue();
        if (queue->GetUiWindow() == m_hWnd) queue->SetUiWindow(nullptr);
    }
}

void CDlgBase::OnClose() { OnCloseWindow(); }

void CDlgBase::OnCloseWindow() {
    CControlBase* close = GetBaseControl(CString(L"button.close"));
    if (!close) return;
    if (close->GetAction() == L"hide-window") ShowWindow(SW_HIDE);
    else PostCloseCancel();
}

void CDlgBase::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
    ShowOwnedPopups(TRUE);
}

BOOL CDlgBase::OnMaximize() {
    if (IsZoomed()) {
        ShowWindow(SW_RESTORE);
        return FALSE;
    }
    ShowWindow(SW_SHOWMAXIMIZED);
    return TRUE;
}

// The skin chooser popup is not part of this build: the button finds nothing to open.
void CDlgBase::OnSkin() {}

LRESULT CDlgBase::OnDlgMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        if (m_vecControl[i]->GetID() == uID) m_vecControl[i]->OnControlMessage(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CControlBase* b = GetBaseControl(uID);
    CControlBase* c = GetControl(uID);
    if (!b && !c) return 0;
    if (b) {
        if (b->IsThisObject(900, L"button.min")) {
            if (uMsg == MSG_BUTTON_UP) OnMinimize();
        } else if (b->IsThisObject(901, L"button.max")) {
            if (uMsg == MSG_BUTTON_UP) OnMaximize();
        } else if (b->IsThisObject(902, L"button.close")) {
            if (uMsg == MSG_BUTTON_UP) {
                if (b->GetAction() == L"hide-window") ShowWindow(SW_HIDE);
                else PostCloseCancel();
            }
        } else if (b->IsThisObject(904, L"button.skin")) {
            if (uMsg == MSG_BUTTON_UP) OnSkin();
        } else {
            for (size_t i = 0; i < m_vecBaseControl.size(); ++i) {
                if (m_vecBaseControl[i]->GetID() == uID)
                    m_vecBaseControl[i]->OnControlMessage(uID, uMsg, wParam, lParam);
            }
        }
        return 0;
    }
    OnDlgMessage(uID, uMsg, wParam, lParam);
    return 0;
}

void CDlgBase::OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show) {
    CloseDlgPopup();
    if (!popup) return;
    ClientToScreen(&rect);
    m_pWndPopup = popup;
    popup->Create(m_hWnd, rect, messageId);
    m_hWndPopup = popup->GetSafeHwnd();
    if (show && m_hWndPopup) ::ShowWindow(m_hWndPopup, SW_SHOW);
}

void CDlgBase::CloseDlgPopup() {
    if (!m_pWndPopup) return;
    if (m_pFocusControl && m_pFocusControl != m_pControl && !m_bDeleting) SetFocusControl(nullptr);
    // A popup deletes itself with its window, so the window is checked before the object.
    if (m_hWndPopup && ::IsWindow(m_hWndPopup)) m_pWndPopup->ClosePopup();
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
}

void CDlgBase::SetAutoCloseTimer(UINT delayMs, BOOL hide) {
    if (m_uTimerAutoClose) StopTimer(m_uTimerAutoClose);
    m_uTimerAutoClose = 0;
    m_uAutoCloseDelayTime = delayMs;
    m_bAutoClose = m_bAutoHide = FALSE;
    if (delayMs == 0) return;
    if (hide) m_bAutoHide = TRUE;
    else m_bAutoClose = TRUE;
    if (m_bTracking) return;  // starts when the mouse leaves
    StartAutoCloseTimer();
}

LRESULT CDlgBase::OnEndDialogMessage(WPARAM wParam, LPARAM) {
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    if (wParam == IDOK) OnOK();
    else if (wParam == IDCANCEL) OnCancel();
    else EndDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CDlgBase::SendSkinChoice(HWND dialogWnd, const SelectBoxSelectInfo* info) {
    if (!dialogWnd || !info) return 0;
    const SelectBoxSelectInfo* previous = t_skinChoice;
    t_skinChoice = info;
    LRESULT r = ::SendMessageW(dialogWnd, WM_ORV_SKIN, kSkinChoice, reinterpret_cast<LPARAM>(info));
    t_skinChoice = previous;
    return r;
}

// The record of 1001 is read only when SendSkinChoice of this very thread is sending it; a
// message from elsewhere carries an address that means nothing here.
LRESULT CDlgBase::OnSkinMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == kSkinChoice) {
        const SelectBoxSelectInfo* info = reinterpret_cast<const SelectBoxSelectInfo*>(lParam);
        if (!info || info != t_skinChoice || InSendMessageEx(nullptr) != ISMEX_NOSEND) return 0;
        OrvSystem* sys = OrvSystem::HasInstance() ? OrvSystem::Instance() : nullptr;
        if (info->kind == 1) {
            const COLORREF c = RGB(info->colour.GetR(), info->colour.GetG(), info->colour.GetB());
            SetBkColor(c);
            if (sys) sys->SetWindowBkInfo(1, 0, c, CString());
            ResetAllDialogsBackground();
        } else if (info->kind == 0) {
            CString name;
            name.Format(L"SKIN_PIC_%d", info->imageIndex);
            const CString file = OrvSystem::GetSkin(name);
            if (LoadBkPictureFile(file)) {
                if (sys) sys->SetWindowBkInfo(2, 0, 0, file);
                ResetAllDialogsBackground();
            }
        }
    } else if (wParam == kSkinPickFile) {
        CFileDialog picker(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||", this);
        picker.m_ofn.nFilterIndex = 1;
        picker.SetTitle(L"Open");
        picker.SetMaxPath(MAX_PATH);
        if (picker.DoModal() == IDOK) {
            const CString path = picker.GetPathName();
            if (HasPictureExtension(path) && LoadBkPictureFile(path)) {
                if (OrvSystem::HasInstance()) OrvSystem::Instance()->SetWindowBkInfo(2, 0, 0, path);
                ResetAllDialogsBackground();
            }
        }
    }
    return 0;
}

// Runs only the task the queue is handing over right now (the queue checks its token).
LRESULT CDlgBase::OnRunTaskMessage(WPARAM wParam, LPARAM lParam) {
    if (!wParam || !lParam || !OrvSystem::HasInstance()) return 0;
    return OrvSystem::Instance()->GetTaskQueue()->RunHandedOverTask(wParam, lParam);
}

// The tray menu needs the popup menu, which this build does not have yet; right clicks do nothing.
LRESULT CDlgBase::OnTrayMessage(WPARAM, LPARAM lParam) {
    if (lParam == WM_LBUTTONDOWN) {
        OrvSystem::QueueActionTask(800, MSG_BUTTON_UP, 0, 0, L"tray.icon", CString(), this);
    } else if (lParam == WM_LBUTTONDBLCLK) {
        if (OrvSystem::GetConfig(L"trayDbClickMsg") == L"1") {
            OrvSystem::QueueActionTask(800, MSG_BUTTON_DOWN, 0, 0, L"tray.icon", CString(), this);
        } else {
            SetForegroundWindow();
            ShowWindow(SW_SHOWNORMAL);
            ShowWindow(SW_SHOW);
            UpdateWindow();
            BringWindowToTop();
        }
    }
    return 0;
}

LRESULT CDlgBase::OnInterprocessMessage(WPARAM wParam, LPARAM) {
    if (!OrvSystem::HasInstance()) return 0;
    OrvSystem* sys = OrvSystem::Instance();
    if (sys->GetOrvDialog(0) != this) return 0;
    return sys->ReceiveInterprocessMessage(wParam);
}

// ---------------------------------------------------------------- timers

void CDlgBase::OnTimer(UINT timerId) {
    if (timerId == 0) return;
    if (timerId == m_uTimerAnimation) {
        for (size_t i = 0; i < m_vecBaseControl.size(); ++i) m_vecBaseControl[i]->OnTimer();
        for (size_t i = 0; i < m_vecControl.size(); ++i) m_vecControl[i]->OnTimer();
    } else if (timerId == m_uTimerAutoClose) {
        StopTimer(m_uTimerAutoClose);
        m_uTimerAutoClose = 0;
        if (m_bAutoHide) ShowWindow(SW_HIDE);
        else PostCloseCancel();
    }
}

void CDlgBase::OnNamedTimer(UINT timerId, CString timerName) {
    if (OrvSystem::HasInstance()) OrvSystem::Instance()->CallOrvHandlerTimer(timerId, timerName);
}
