// CDlgBase: construction, XML loading, initialisation and control lookups of the framework's dialog.
#include "windows/CDlgBase.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/CStartupTrace.h"
#include "core/drawing/CImageDecodeScope.h"
#include "core/xml/CXmlDocument.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/COrvRadioButton.h"
#include "controls/basic/COrvPicture.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "controls/containers/COrvComboBox.h"
#include "windows/CDlgPopup.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <algorithm>
#include <new>

namespace {

const UINT kAnimationTickMs = 30;
// Openers chain through controls up to their window; a cycle must not hang the walk.
const int kMaxOpenerSteps = 100000;

std::vector<CDlgBase*>& LiveDialogs() {
    // Never destroyed: objects that outlive static destruction still find it.
    static auto* live = new std::vector<CDlgBase*>;
    return *live;
}

// Whether object is root or lies inside it, climbing through controls to their window only.
bool LiesWithin(COrvObject* object, const COrvObject* root) {
    for (int steps = 0; object && steps < kMaxOpenerSteps; ++steps) {
        if (object == root) return true;
        if (object->IsClass(L"dlg") || object->IsClass(L"popup")) return false;
        auto* control = dynamic_cast<CControlBase*>(object);
        if (!control) return false;
        object = control->GetParent();
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- construction

CDlgBase::CDlgBase(UINT templateId, CWnd* parentWindow)
    : CDialog(templateId, parentWindow),
      CControlHost(Rules{TRUE, TRUE, FALSE, FALSE}),
      m_uTemplateId(templateId),
      m_dwThreadId(GetCurrentThreadId()) {
    LiveDialogs().push_back(this);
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
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    ForgetOpener(this, m_pParentObject);
    for (CDlgBase* dialog : live) {
        if (dialog->m_pParentWnd == this) dialog->m_pParentWnd = nullptr;
    }
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    CloseDlgPopup();
    CDlgPopup::ForgetParentObject(this);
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

    DeleteAllControls();
    m_pImageShadow.reset();
    if (m_MemBKDC.GetSafeHdc()) {
        if (m_hOldBKBitmap) m_MemBKDC.SelectObject(m_hOldBKBitmap);
        m_MemBKDC.DeleteDC();
    }
    // An adopted window (SetSafeHwnd) is not ours to destroy; forget it.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) != this) m_hWnd = nullptr;
}

BOOL CDlgBase::Create(LPCWSTR templateName, CWnd* parent) {
    BeginDispatch();
    const BOOL made = CDialog::Create(templateName, parent);
    const BOOL removed = IsDisposed();
    // Nothing of the object is touched after this: removed meanwhile, it may be gone now.
    EndDispatch();
    return made && !removed;
}

INT_PTR CDlgBase::DoModal() {
    DispatchScope loop(*this);
    // The service object's release waits for the loop, like any code of it on the stack.
    OrvSystem::Hold running(OrvSystem::HasInstance() ? OrvSystem::Instance() : nullptr, OrvSystem::Hold::ModalLoop);
    // The platform's modal run returns -1 for a missing template without a word; the modeless
    // create says so, and so does this.
    LPCWSTR templateName = GetTemplateName();
    if (!templateName || !::FindResourceW(AfxFindResourceHandle(templateName, RT_DIALOG), templateName, RT_DIALOG)) {
        OrvSystem::LogMessage(
            OrvSystem::LOG_ERROR, L"DoModal: the window of %s could not be created (template %u not found)",
            m_strXmlFile.IsEmpty() ? L"the dialog's XML text" : m_strXmlFile.GetString(), GetTemplateID());
        return -1;
    }
    return CDialog::DoModal();
}

void CDlgBase::Retire() {
    if (IsDisposed()) return;
    // Its ticks end with it (an application timer of the main dialog too), not when code holding it
    // returns; a tick already queued finds no timer.
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    // Also before the loop runs (a handler's OnInit that removes the dialog): it then never starts.
    EndModalLoop(-1);
    if (m_hWnd && ::IsWindowVisible(m_hWnd)) ShowWindow(SW_HIDE);
    DisposeHost();
}

BOOL CDlgBase::IsLiveDialog(const CDlgBase* dialog) {
    const auto& live = LiveDialogs();
    return dialog && std::find(live.begin(), live.end(), dialog) != live.end();
}

void CDlgBase::ForgetOpener(COrvObject* gone, COrvObject* replacement) {
    if (!gone) return;
    for (CDlgBase* dialog : LiveDialogs()) {
        if (dialog != gone && LiesWithin(dialog->m_pParentObject, gone)) dialog->m_pParentObject = replacement;
    }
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
        // The shadow shares the old image: it keeps drawing it until it is given the new one.
        m_pImageShadow.reset();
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
        m_pImageShadow.reset(image);
        m_sizeShadow = SIZE{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
        if (m_Shadow.GetSafeHwnd())
            m_Shadow.SetShadowImage(m_pImageShadow, m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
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
    CString lookedFor;
    BOOL loaded = !m_strXmlFile.IsEmpty() && OrvSystem::LoadXmlFile(doc, m_strXmlFile, &lookedFor);
    if (!lookedFor.IsEmpty()) {
        // One line says it all: which dialog, which file, and every place it was looked for.
        const CString label = !GetName().IsEmpty() ? GetName() : !m_strXmlName.IsEmpty() ? m_strXmlName : m_strXmlFile;
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog \"%s\": its file \"%s\" is found nowhere (looked for %s)",
                              label.GetString(), m_strXmlFile.GetString(), lookedFor.GetString());
    }
    if (!loaded && !m_strXmlContent.IsEmpty())
        loaded = doc.LoadText(m_strXmlContent, pugi::parse_default, L"the dialog's XML text") ? TRUE : FALSE;
    CXmlNode root;
    if (loaded) root = doc.GetChild(L"dlg");
    m_bXmlLoaded = root.IsValid();
    if (root.IsValid()) {
        Load(root, TRUE);
        SetMinSize(m_nWidth, m_nHeight);
        COrvObject::SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    } else if (!m_strXmlFile.IsEmpty() || !m_strXmlContent.IsEmpty()) {
        // A parse failure says where; a document that parsed has no dlg element at its top. A file
        // that is missing has had its line.
        const CString failure = doc.DescribeFailure();
        if (lookedFor.IsEmpty() || !m_strXmlContent.IsEmpty())
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog XML \"%s\" has no usable dlg element%s%s",
                                  m_strXmlFile.GetString(), failure.IsEmpty() ? L"" : L": ", failure.GetString());
        // Nothing to show and nothing for a handler to start: a modal run ends at once with -1 (its
        // loop never runs without a window on the screen), a modeless one is taken back by its maker.
        ShowWindow(SW_HIDE);
        EndModalLoop(-1);
        return TRUE;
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
        CStartupTrace::Scope trace(CStartupTrace::PHASE_CONTROLS);
        // A misspelt "base" or "body" would drop all its controls without a word.
        for (CXmlNode e = root.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
            if (wcscmp(e.GetName(), L"base") != 0 && wcscmp(e.GetName(), L"body") != 0) OrvSystem::LogUnknownElement(e);
        }
        CXmlNode base = root.GetChild(L"base");
        if (base.IsValid()) InitBaseUI(client, base);
        CXmlNode body = root.GetChild(L"body");
        // The frame picture is made even for a dialog without a body.
        InitUI(client, body);
        ApplyControlValues();
    }
    if (!m_bAppWin) ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    {
        CStartupTrace::Scope trace(CStartupTrace::PHASE_BACKGROUND);
        ResetBackground();
    }
    CenterWindow(nullptr);
    if (m_bShowOnInit) {
        CStartupTrace::Scope trace(CStartupTrace::PHASE_SHOW);
        ShowWindow(SW_SHOW);
    }

    if (m_pImageShadow || m_nShadowSize > 0) {
        CStartupTrace::Scope trace(CStartupTrace::PHASE_SHADOW);
        CWndShadow::Initialize(AfxGetInstanceHandle());
        // Set up before it is made, the shadow is computed and pushed to the screen once, in its
        // final look, rather than again for each setting.
        if (m_pImageShadow)
            m_Shadow.SetShadowImage(m_pImageShadow, m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
        else
            m_Shadow.SetSize(m_nShadowSize);
        m_Shadow.SetPosition(0, 0);
        m_Shadow.Create(m_hWnd);
    }
    SetTimerWindow(m_hWnd);
    m_uTimerAnimation = StartTimer(kAnimationTickMs, CString(), FALSE);
    // The tooltip control is made by the first SetTooltip: its library need not load before the
    // first paint.
    if (OrvSystem::HasInstance() && OrvSystem::Instance()->GetOrvDialog(0) == this)
        OrvSystem::Instance()->GetTaskQueue()->SetUiWindow(m_hWnd);
    m_bInit = TRUE;
    if (m_pHandler) m_pHandler->Init();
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
        if (!c) {
            OrvSystem::LogUnknownElement(e);
            continue;
        }
        c->Load(e, TRUE);
        (c->IsClass(L"area") ? m_vecBaseArea : m_vecBaseControl).push_back(c);
    }
}

// The frame picture (id 903) is made before the body and drawn last of the base areas; "width-lt"
// switches it from the one-edge frame to four margins.
void CDlgBase::InitUI(CRect client, CXmlNode body) {
    if (!m_strFramePicture.IsEmpty()) {
        auto* frame = new (std::nothrow) COrvPicture(m_hWnd, this, 903u, client, TRUE);
        if (frame) {
            frame->OnAttributeImage(m_strFramePicture, FALSE);
            if (m_nFrameWLT != 0)
                frame->SetShowModeMID(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
            else
                frame->SetShowMode(COrvPicture::MODE_FRAME, m_nFrameSize);
            frame->OnAttributePos(L"0,0,-0,-0", FALSE);
            m_vecBaseArea.push_back(frame);
        }
    }
    for (CXmlNode e = body.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        CControlBase* c = CreateControl(e.GetName());
        if (!c) {
            OrvSystem::LogUnknownElement(e);
            continue;
        }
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
                if (v.attribute == L"title")
                    font->SetControlTitle(v.value);
                else
                    font->OnAttributeImage(v.value, TRUE);
            }
        } else if (v.attribute == L"check") {
            const BOOL check = v.value == L"true";
            if (c->IsClass(L"chkbtn")) {
                if (auto* box = dynamic_cast<CCheckButton*>(c)) box->SetCheck(check);
            } else if (c->IsClass(L"radiobtn")) {
                if (auto* radio = dynamic_cast<COrvRadioButton*>(c)) radio->SetCheck(check);
            }
        } else if (v.attribute == L"value") {
            if (c->IsClass(L"combobox")) {
                if (auto* combo = dynamic_cast<COrvComboBox*>(c)) combo->SetComboValue(v.value);
            }
        }
    }
}
