// CDlgPopup: the framework's popup window. A borderless layered tool window hosting windowless
// controls read from XML, painted into a 32-bit image pushed with UpdateLayeredWindow; it can close
// itself when it loses activation, reports to its opener and deletes itself with its window.
#pragma once
#include "platform/AfxWin.h"
#include "core/model/COrvObject.h"
#include "core/runtime/CTimer.h"
#include "core/xml/CXmlNode.h"
#include "windows/CControlHost.h"
#include "windows/CPopupRef.h"
#include <vector>

class CControlBase;
namespace Gdiplus {
class Image;
}

// The one notification a popup sends to its owner window: wParam the popup's message id, lParam
// the event. A message id is never used as a window message number of its own.
constexpr UINT WM_ORV_POPUP = WM_USER + 6;
enum { POPUP_NOTIFY_CLOSED = 1, POPUP_NOTIFY_NOT_CREATED = 2 };

class CDlgPopup : public CWnd, public CTimer, public COrvObject, public CControlHost {
public:
    CDlgPopup();
    ~CDlgPopup() override;

    // Object part.
    BOOL IsClass(LPCTSTR className) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL createControls) override;

    // Timer part; ticks arrive on the user-interface thread through the popup's window.
    void OnTimer(UINT timerId) override;

    BOOL LoadXmlFile(CString xml);
    BOOL LoadXmlText(CString text);

    // rect in screen coordinates. FALSE when the window cannot be made: the object is then still
    // the caller's (OpenDlgPopup and the menus delete it and log).
    BOOL Create(CWnd* owner, CRect rect, UINT messageId);
    BOOL Create(CWnd* owner, CRect rect, UINT messageId, UINT pictureResource, int backgroundMode = 1,
                int frameSize = 4);
    BOOL Create(CWnd* owner, CRect rect, UINT messageId, CString pictureFile, int backgroundMode = 1,
                int frameSize = 4);
    // The same with an owner known by its handle only.
    BOOL Create(HWND owner, CRect rect, UINT messageId);

    void ClosePopup();
    virtual BOOL OnCloseWindow();
    void SetAutoClose(BOOL autoClose) { m_bAutoClose = autoClose; }
    BOOL GetAutoClose() const { return m_bAutoClose; }
    void SetParentObject(COrvObject* parent) { m_pParentObject = parent; }
    virtual COrvObject* GetParentObject() { return m_pParentObject; }
    std::vector<CControlBase*>& GetControls() { return m_vecControl; }
    std::vector<CControlBase*>& GetAreas() { return m_vecArea; }
    void SetFrameSize(int size);
    UINT GetMessageId() const { return m_uMessageID; }
    BOOL IsInit() const { return m_bInit; }
    CString GetXmlFile() const { return m_strXmlFile; }

    CControlBase* CreateControl(LPCTSTR elementName);
    HWND GetHostHwnd() const override { return m_hWnd; }

    LRESULT SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL PostParentMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL SendParentMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnPopupMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);

    void Repaint();
    // Pushes the image a paint request is waiting for now, before the window shows, so that it
    // shows painted; nothing when no paint is waiting.
    void PushPendingImage() {
        if (m_bPaintPending) Repaint();
    }
    virtual void RedrawAll();

    BOOL LoadBkImageResource(UINT id);
    BOOL LoadBkImageFile(CString file);

    // Weak references: every live popup has a serial never given to another one.
    unsigned long long GetSerial() const { return m_serial; }
    static CDlgPopup* FromSerial(unsigned long long serial);
    // The live popup whose window this is, or null.
    static CDlgPopup* FromWindow(HWND hwnd);
    static int GetLiveCount();
    // An object is going: every popup it opened forgets it and closes.
    static void ForgetParentObject(COrvObject* gone);

    // Pushes of the whole image to the screen so far (many requests in one dispatch make one).
    int GetPaintCount() const { return m_nPaintCount; }

protected:
    virtual void InitUI(CRect client);
    virtual void InitUI(CRect client, CXmlNode node);
    // A child element that the kind reads itself (a menu's items), which is no control.
    virtual BOOL IsOwnElement(LPCWSTR /*name*/) const { return FALSE; }
    virtual void DrawWindowEx(CDC& dc, CRect client) {}
    virtual void DrawWindow(CDC& dc, CRect client) {}
    virtual BOOL OnPopupMouseMove(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonDown(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonUp(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonDblClk(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonDown(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonUp(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonDblClk(CPoint) { return FALSE; }
    virtual BOOL OnPopupKeyDown(UINT key, UINT repeat, UINT flags) { return FALSE; }
    virtual BOOL OnPopupKeyUp(UINT key, UINT repeat, UINT flags) { return FALSE; }

    void ReplayMouseMove(CPoint point) override;
    void PaintWindow(CDC* dc);
    // A paint of the whole popup, coalesced: many requests in one dispatch give one push.
    void RequestPaint();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCTW cs) override;
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    BOOL OnNcActivate(BOOL active) override;
    void OnMouseLeave() override;
    void OnMouseHover(UINT, CPoint) override {}
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnClose() override;
    void OnPaint() override;
    void OnDestroy() override;

    BOOL m_bInit = FALSE;
    COrvObject* m_pParentObject = nullptr;
    Gdiplus::Image* m_pImage = nullptr;
    CSize m_sizeBKImage;
    CPoint m_point;
    int m_nWidth = 0;
    int m_nHeight = 0;
    UINT m_uMessageID = 0;
    int m_nBkMode = 1;
    BOOL m_bBackAlpha = TRUE;
    int m_nBackTranslucent = 255;
    int m_nFrameSize = 4;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    BOOL m_bCreated = FALSE;
    BOOL m_bAutoClose = TRUE;
    BOOL m_bTopMost = TRUE;
    BOOL m_bImageUseECM = FALSE;
    BOOL m_bNCActive = FALSE;
    UINT m_uTimerAnimation = 0;
    CString m_strXmlFile;
    CString m_strXmlContent;

private:
    BOOL CreatePopupWindow(HWND owner, CRect rect);
    BOOL ApplyBkImageValue(CString value, BOOL bLoading);
    // Whether this popup was opened from a control of host (or of a popup opened from one).
    BOOL WasOpenedFrom(CDlgPopup* host);
    // TRUE when a popup opened from this one's controls is showing; each such one keeps this one as
    // the host that closes with it.
    BOOL HoldOpenForOpenedPopups();

    unsigned long long m_serial = 0;
    BOOL m_bPaintPending = FALSE;
    int m_nPaintCount = 0;
    // The auto-closing popup that stays open while this one shows.
    CPopupRef m_heldHost;
};
