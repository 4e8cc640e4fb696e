// CDlgBase: dropped files, window messages, frame buttons and timers.
#include "windows/CDlgBase.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/COrvHandler.h"
#include "core/drawing/CImageDecodeScope.h"
#include "core/xml/CXmlDocument.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgPopup.h"
#include "windows/CDlgSkin.h"
#include "windows/COrvMenu.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <algorithm>
#include <new>

namespace {

// Record of a skin choice being sent by SendSkinChoice on this thread right now.
thread_local const SelectBoxSelectInfo* t_skinChoice = nullptr;

const UINT kSkinChoice = 1001;
const UINT kSkinPickFile = 1002;

bool HasPictureExtension(const CString& file) {
    if (file.GetLength() < 3) return false;
    CString ext = file.Right(3);
    return ext.CompareNoCase(L"bmp") == 0 || ext.CompareNoCase(L"jpg") == 0 || ext.CompareNoCase(L"png") == 0;
}

}  // namespace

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

// ---------------------------------------------------------------- window messages

LRESULT CDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls removed by what this message sets off are deleted once the outermost dispatch returns.
    DispatchScope dispatch(*this);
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
        case WM_ORV_POPUP:
            // A popup of this dialog closed (wParam its message id); the weak references know.
            return 0;
        case WM_PRINTCLIENT: {
            // Captures of the window (PrintWindow, thumbnails, accessibility tools) ask for the
            // client area in a DC of their own: it gets the same picture the screen gets, or it
            // would stay as the caller left it, black or white, with no control on it.
            if (!wParam || !m_hWnd) return 0;
            CDC dc(reinterpret_cast<HDC>(wParam));
            CRect client;
            GetClientRect(&client);
            PaintClient(dc, client, client);
            return 0;
        }
        case WM_SETFOCUS:
            // The window itself keeps the focus it was given: the controls take their keys from
            // it. A dialog's default handling would pass it on to the child window that had it
            // last, a hosted object's window even while hidden, and the keys would go there.
            return 0;
        case WM_CHAR:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_CHAR:
        case WM_IME_NOTIFY:
        case WM_IME_REQUEST: {
            // Characters and the input method's messages go to a focus control that edits text;
            // what it leaves goes on to the window's default, which may send it back as WM_CHAR.
            LRESULT result = 0;
            if (m_pFocusControl && m_pFocusControl->OnControlTextInput(message, wParam, lParam, &result)) return result;
            break;
        }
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
    // The child windows still exist here: controls that keep one read it back and take it down.
    for (auto* list : {&m_vecBaseControl, &m_vecControl, &m_vecBaseArea, &m_vecArea}) {
        for (size_t i = 0; i < list->size(); ++i) (*list)[i]->OnHostWindowDestroy();
    }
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
    if (close->GetAction() == L"hide-window")
        ShowWindow(SW_HIDE);
    else
        PostCloseCancel();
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

// The chooser opens 95 pixels left of the skin button and just below it; it is kept as the open
// popup (a weak reference), so a second press replaces it instead of stacking another.
void CDlgBase::OnSkin() {
    CControlBase* button = GetBaseControl(CString(L"button.skin"));
    if (!button) return;
    auto* skin = new (std::nothrow) CDlgSkin();
    if (!skin) return;
    CRect rc = button->GetRect();
    rc.OffsetRect(-95, rc.Height());
    skin->SetParentObject(this);
    skin->LoadXmlFile(OrvSystem::GetXmlFile(L"dlg_skin"));
    OpenDlgPopup(skin, rc, WM_ORV_SKIN, TRUE);
}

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
                if (b->GetAction() == L"hide-window")
                    ShowWindow(SW_HIDE);
                else
                    PostCloseCancel();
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
    if (!popup->Create(m_hWnd, rect, messageId)) {
        // No window, so it would never delete itself: it is ours to delete.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog %s: its popup could not be opened", m_strName.GetString());
        delete popup;
        return;
    }
    m_popup.Set(popup);
    if (show) ::ShowWindow(popup->GetSafeHwnd(), SW_SHOW);
}

void CDlgBase::CloseDlgPopup() {
    if (!m_popup.IsSet()) return;
    if (m_pFocusControl && m_pFocusControl != m_pControl && !m_bDeleting) SetFocusControl(nullptr);
    if (CDlgPopup* popup = m_popup.Get()) popup->ClosePopup();
    m_popup.Reset();
}

void CDlgBase::SetAutoCloseTimer(UINT delayMs, BOOL hide) {
    if (m_uTimerAutoClose) StopTimer(m_uTimerAutoClose);
    m_uTimerAutoClose = 0;
    m_uAutoCloseDelayTime = delayMs;
    m_bAutoClose = m_bAutoHide = FALSE;
    if (delayMs == 0) return;
    if (hide)
        m_bAutoHide = TRUE;
    else
        m_bAutoClose = TRUE;
    if (m_bTracking) return;  // starts when the mouse leaves
    StartAutoCloseTimer();
}

LRESULT CDlgBase::OnEndDialogMessage(WPARAM wParam, LPARAM) {
    StopAllTimers();
    m_uTimerAnimation = m_uTimerAutoClose = 0;
    if (wParam == IDOK)
        OnOK();
    else if (wParam == IDCANCEL)
        OnCancel();
    else
        EndDialog(static_cast<int>(wParam));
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
    // The queue's own object, also while its release waits: the task handed over is then cancelled.
    OrvSystem* system = OrvSystem::FromTaskQueue(reinterpret_cast<const void*>(lParam));
    if (!wParam || !system) return 0;
    OrvSystem::Hold hold(system, OrvSystem::Hold::Task);
    const LRESULT result = system->GetTaskQueue()->RunHandedOverTask(wParam, lParam);
    // A release the task asked for runs as this hold ends, and stops the worker: the worker, blocked
    // in handing the task over, is let go first.
    if (system->IsReleaseDue()) ::ReplyMessage(result);
    return result;
}

namespace {

// The tray menu's bottom edge at the pointer, kept inside the screen: off the right edge it opens
// to the left of the pointer, off the top it comes down to 10 pixels below the top.
void PlaceTrayMenu(CRect& rc, CPoint, const void*) {
    rc.OffsetRect(0, -rc.Height());
    if (rc.right > ::GetSystemMetrics(SM_CXSCREEN)) rc.OffsetRect(-rc.Width(), 0);
    if (rc.top < 0) rc.OffsetRect(0, 10 - rc.top);
}

}  // namespace

void CDlgBase::SetTrayHandler(COrvHandler* handler) {
    m_pTrayHandler = handler;
    m_uTrayHandlerSerial = handler ? handler->GetSerial() : 0;
}

void CDlgBase::OpenTrayMenu() {
    const CString xml = m_strTrayMenuXml.IsEmpty() ? CString(L"menu_tray") : m_strTrayMenuXml;
    SetForegroundWindow();
    CPoint pt;
    ::GetCursorPos(&pt);
    // The tray's handler is often the main one: the menu borrows it and gives it back as it closes,
    // and its OnInit (the tray icon, the timers) has run once already.
    COrvHandler* handler =
        COrvHandler::IsLive(m_pTrayHandler, m_uTrayHandlerSerial) && OrvSystem::IsHandlerUsable(m_pTrayHandler)
            ? m_pTrayHandler
            : nullptr;
    COrvMenu::Open(xml, this, m_hWnd, pt, handler, &PlaceTrayMenu, nullptr);
}

LRESULT CDlgBase::OnTrayMessage(WPARAM, LPARAM lParam) {
    if (lParam == WM_RBUTTONUP) {
        OpenTrayMenu();
    } else if (lParam == WM_LBUTTONDOWN) {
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
        OnAnimationTick();
    } else if (timerId == m_uTimerAutoClose) {
        StopTimer(m_uTimerAutoClose);
        m_uTimerAutoClose = 0;
        if (m_bAutoHide)
            ShowWindow(SW_HIDE);
        else
            PostCloseCancel();
    }
}

void CDlgBase::OnAnimationTick() {
    m_bTickBatch = TRUE;
    m_rcTickBatch.SetRectEmpty();
    for (size_t i = 0; i < m_vecBaseControl.size(); ++i) m_vecBaseControl[i]->OnTimer();
    for (size_t i = 0; i < m_vecControl.size(); ++i) m_vecControl[i]->OnTimer();
    m_bTickBatch = FALSE;
    if (m_hWnd && !m_rcTickBatch.IsRectEmpty()) InvalidateRect(&m_rcTickBatch, TRUE);
}

void CDlgBase::OnNamedTimer(UINT timerId, CString timerName) {
    if (OrvSystem::HasInstance()) OrvSystem::Instance()->CallOrvHandlerTimer(timerId, timerName);
}
