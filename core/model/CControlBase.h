// The windowless control: fields, attributes, children, parent chain, positions, input routing and
// the render cache.
#pragma once
#include "core/model/COrvObject.h"
#include "core/drawing/CRenderCache.h"
#include "core/model/PosItem.h"
#include "platform/CDC.h"
#include "windows/CPopupRef.h"
#include <memory>
#include <vector>

class CDlgBase;
class CDlgPopup;
struct IOrvHostWnd;

// Control message codes reported to parents and handlers.
enum {
    MSG_BUTTON_DOWN = 1,
    MSG_BUTTON_UP = 2,
    MSG_BUTTON_DBLCLK = 3,
    MSG_BUTTON_CHECK = 4,
    MSG_SCROLL_CHANGE = 5,
    MSG_CONTROL_BUTTON = 6,
    MSG_MOUSE_MOVE = 7,
    MSG_MOUSE_LEAVE = 8,
    MSG_MOUSE_LDOWN = 9,
    MSG_MOUSE_LUP = 10,
    MSG_MOUSE_RDOWN = 11,
    MSG_MOUSE_RUP = 12,
    MSG_KEY_DOWN = 13,
    MSG_MOUSE_RDBLCLK = 15,
    MSG_DROP_FILE = 18,
    MSG_FOCUS_CHANGE = 19,
    MSG_KEY_UP = 20,
};

class CControlBase : public COrvObject {
    friend class CControlBaseTestApi;

public:
    // "orvmsg" events, in flag order.
    enum {
        EVENT_MOUSEMOVE,
        EVENT_MOUSELDOWN,
        EVENT_MOUSELUP,
        EVENT_MOUSELDBLCLK,
        EVENT_MOUSERDOWN,
        EVENT_MOUSERUP,
        EVENT_MOUSERDBLCLK,
        EVENT_KEYDOWN,
        EVENT_KEYUP,
        EVENT_FOCUSCHANGE,
        EVENT_COUNT
    };

    CControlBase(HWND hWnd, COrvObject* pParent);
    CControlBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE, BOOL bDisable = FALSE,
                 BOOL bResponse = TRUE);
    ~CControlBase() override;

    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    // TRUE for the names this class's SetAttribute takes (its object base's included). No kind
    // takes one of them itself, so a kind hands such a name straight to its base, strings and all.
    static BOOL IsBaseAttribute(const CString& name);
    void SetRect(CRect rc) override;
    // A child's repaint request goes on to this control's own parent.
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    virtual COrvObject* GetParent();
    virtual UINT SetHWND(HWND hWnd);
    virtual void DrawControl(CDC& dc, CRect rcUpdate) = 0;
    virtual BOOL DrawSubControls(CDC& dc, CRect rcUpdate);
    virtual BOOL OnCheckHoverChange(CPoint point);
    virtual UINT SetUpdate(BOOL bUpdate, COLORREF clr);
    virtual void SetControlRect(CRect rc);
    virtual UINT UpdatePosition();
    virtual void InvalidateRect(LPCRECT rect, BOOL bErase = TRUE);
    virtual void SetVisible(BOOL bVisible);
    virtual BOOL IsVisible();
    virtual void SetControlWndVisible(BOOL bVisible);
    virtual void SetDisable(BOOL bDisable);
    virtual BOOL PtInRect(CPoint point);
    virtual BOOL SetWindowFocus();
    virtual BOOL OnFocus(BOOL bFocus);
    virtual BOOL TranslatePoint(CPoint& point);
    virtual BOOL OnCheckMouseResponse(UINT nFlags, CPoint point);
    virtual BOOL OnControlMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnControlSetCursor(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point);
    // The "shortcut" test: a match reports a click to the parent.
    virtual BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Raw keyboard, character and input-method messages for the dialog's focus control, before the
    // dialog's own key handling: a control that edits text takes them (TRUE, *result its answer) so
    // characters arrive as the keyboard layout and the input method make them.
    virtual BOOL OnControlTextInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A key message typed into a child window of the host window: TRUE when that window is one
    // this control (or a control inside it) hosts, and then taken is TRUE when the hosted object
    // used it up itself (an accelerator); otherwise the window gets the message as typed.
    virtual BOOL OnHostedWindowKey(MSG* msg, BOOL& taken);
    virtual BOOL EnableEvent(LPCTSTR eventName);
    virtual BOOL OnControlRButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnControlRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnControlRButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnControlDropFile(CPoint point, CString fileName);
    virtual BOOL OnControlTimer();
    // Carries out the control's action, queues it ("taskmsg") or delivers to handlers.
    virtual LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The window the control lives in is being destroyed, its child windows still there: a kind
    // that keeps a native window of its own takes it down here. The base tells the children.
    virtual void OnHostWindowDestroy();
    // A container above scrolled its content, so the control shows elsewhere in the window than
    // its rectangle says: a kind that keeps a child window of its own moves it. The base tells the
    // children.
    virtual void OnViewMoved();

    // Attribute handlers that code may call directly.
    int OnAttributeDisable(CString value, BOOL bLoading);
    int OnAttributeShortcut(CString value, BOOL bLoading);
    int OnAttributeCursor(CString value, BOOL bLoading);
    int OnAttributeOrvMsg(CString value, BOOL bLoading);
    int OnAttributePos(CString value, BOOL bLoading);
    int OnAttributeWidth(CString value, BOOL bLoading);
    int OnAttributeHeight(CString value, BOOL bLoading);
    int OnAttributeMenuPos(CString value, BOOL bLoading);

    // Position grammar.
    static LPCTSTR ParsePosItem(LPCTSTR text, PosItem& item);
    static int GetPosValue(const PosItem& item, int nMin, int nMax);
    BOOL SetPositionWithParent(CRect rcParent);
    static void ParseShortcut(LPCTSTR text, UINT& key, UINT& modifier);

    // Routers: they choose who in the tree gets an event and call the OnControl... hooks.
    BOOL OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point);
    BOOL OnTimer();

    // Focus.
    // The control's own focus work (OnFocus), then its report, then its children letting go: the
    // handler may delete it, so the report comes after everything it does with itself.
    BOOL SetControlFocus(BOOL bFocus);
    BOOL IsFocusControl();
    CControlBase* GetNextFocusControl(CControlBase* focus);
    CControlBase* GetPrevFocusControl(CControlBase* focus);

    // Drawing: copies the cache, or renders it first when it is stale.
    void Draw(CDC& dc, CRect rcUpdate);
    // Prepares a render cache of the given size compatible with dc and marks it current.
    void UpdateMemDC(CDC& dc, int width, int height);
    // Copies w x h pixels of the render cache from (sx, sy) to (x, y) of dc, the part inside it.
    void CopyCache(CDC& dc, int x, int y, int w, int h, int sx, int sy);
    // UpdateMemDC for cells looks of width x height side by side. FALSE, the cache left stale, when
    // the strip is wider than any control can be (a hostile "pos"; logged once by kind and name) or
    // there is no memory for it, so the next paint tries again.
    BOOL UpdateCellStrip(CDC& dc, int cells, int width, int height, LPCTSTR kind, BOOL& tooWideLogged);
    // The render cache is current and exactly the size of the rectangle (which is not empty).
    BOOL HasCurrentCache() const;
    BOOL IsUpdate() const { return m_bUpdate; }
    // TRUE when drawing the control now puts its current render cache over the whole of its
    // rectangle with one opaque copy and does nothing else: nothing drawn there before shows, and
    // leaving its own drawing out changes nothing but those pixels. The kinds that draw so say it.
    virtual BOOL DrawsOpaqueCache() const { return FALSE; }
    // A visible control that draws as DrawsOpaqueCache says and has no areas or children, whose
    // drawing may be left out where a later opaque copy covers it.
    BOOL IsOpaqueLeaf() const {
        return m_bIsVisible && m_vecArea.empty() && m_vecControls.empty() && DrawsOpaqueCache();
    }

    // Children.
    void AddControl(CControlBase* pControl);
    std::vector<CControlBase*>& GetControls() { return m_vecControls; }
    std::vector<CControlBase*>& GetAreaControls() { return m_vecArea; }
    BOOL RemoveControl(CControlBase* pControl);
    BOOL RemoveControl(CString name, UINT id);
    void RemoveControls(CString className);
    void RemoveAllControls();
    CControlBase* GetControl(CString name);
    CControlBase* GetControl(UINT id);
    void SetParent(COrvObject* pParent) { m_pParent = pParent; }
    // TRUE when this control is root or lies below it.
    BOOL IsInSubtree(const CControlBase* root) const;

    // Parent chain.
    CDlgBase* GetParentDialog(BOOL bThroughPopup = TRUE);
    IOrvHostWnd* FindHostWnd();
    HWND GetOwnerHWnd();
    void ClientToScreen(LPPOINT point);
    void TestMainThread();
    // The panel kind answers which host interface a "div" carries.
    typedef IOrvHostWnd* (*HostWndOfPanelFn)(COrvObject* panel);
    static void SetHostWndOfPanel(HostWndOfPanelFn fn) { s_hostWndOfPanel = fn; }

    // Visibility and state.
    void SetControlVisible(BOOL bVisible);
    void SetControlDisable(BOOL bDisable);
    BOOL IsControlVisible() { return IsVisible(); }
    UINT GetControlID() const { return m_uID; }
    HWND GetHWND() const { return m_hWnd; }
    HWND GetControlWnd() const { return m_hwndControl; }
    CString GetPosStr() const { return m_strPos; }
    CString GetAction() const { return m_strAction; }
    CString GetTooltip() const { return m_strTooltip; }
    BOOL GetDisable() const { return m_bDisable; }
    BOOL GetResponse() const { return m_bResponse; }
    BOOL GetTabStop() const { return m_bTabStop; }
    BOOL GetDropFile() const { return m_bDropFile; }
    BOOL GetDblClk() const { return m_bDblClk; }
    BOOL GetShow() const { return m_bIsVisible; }

    // Repaint requests to the parent.
    void UpdateControl(BOOL bUpdate = FALSE, BOOL bVisible = FALSE);
    void UpdateControl(CRect rc, BOOL bVisible = FALSE, BOOL bUpdate = FALSE);
    LRESULT SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Delivery to the control's own handler, else the nearest one up the chain, else to all.
    LRESULT SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Tooltips.
    void SetTooltip(CControlBase* pControl, CString tip, CRect rc, BOOL useControlWidth, int maxWidth = 0);
    UINT GetTooltipCtrlID();
    void SetTooltipCtrlID(UINT id);
    void ClearTooltip();

    // Popup kept by the control.
    void OpenDlgPopup(CDlgPopup* popup, CRect rc, UINT uMessageID, BOOL bShow = TRUE);
    void CloseDlgPopup();
    // The "menu:" action: the menu file opened at the control's "menupos" anchor.
    void OpenActionMenu(CString file, CDlgBase* dialog);
    // The kept popup while it lives, else null.
    CDlgPopup* GetDlgPopup() const { return m_popup.Get(); }

protected:
    // The subtree is going: the owning window forgets every pointer into it.
    void NotifyRemoved();
    void DeleteOwnedChild(CControlBase* child);
    void ApplyPosItems(const PosItem* items, int count, CRect rcParent);
    void ReleaseRenderCache();
    // The control's own scroll bars (ids 1 and 2) live in window coordinates and get the raw point.
    static CPoint PointForChild(const CControlBase* child, CPoint raw, CPoint translated);
    // TRUE while child still sits at index i of the children (a hook may have removed it).
    BOOL ChildStillAt(size_t i, const CControlBase* child) const {
        return i < m_vecControls.size() && m_vecControls[i] == child;
    }
    static BOOL CanTakeTabFocus(CControlBase* c);
    // The left and right double-click routers, and the key-down and key-up routers, share one walk.
    BOOL RouteDblClk(BOOL bLeft, UINT nFlags, CPoint point);
    BOOL RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags);

    // Fields are grouped by size so that every control pays for as little padding as possible.
    COrvObject* m_pParent = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_hwndControl = nullptr;
    CString m_strPos;
    UINT m_nShortcutKey = 0;
    UINT m_nShortcutFlag = 0;
    int m_nTipWidth = 0;
    int m_nTaskMsg = 0;
    std::vector<CControlBase*> m_vecControls;
    std::vector<CControlBase*> m_vecArea;
    CControlBase* m_pControl = nullptr;
    // Render cache: the control's picture at (0, 0) in m_memDC, m_nDCWidth x m_nDCHeight. m_memDC
    // borrows the DC m_cache draws through, which the thread's caches share; UpdateMemDC (or
    // m_cache.Select) makes it hold this cache's pixels, so a control draws into m_memDC only after
    // one of them, and copies out with CopyCache.
    int m_nDCWidth = 0;
    int m_nDCHeight = 0;
    CRenderCache m_cache;
    CDC m_memDC;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // The "menupos" tokens, kept only by a control that was given them.
    struct MenuAnchor {
        int count = 0;
        PosItem items[4];
    };
    std::unique_ptr<MenuAnchor> m_pMenuPos;
    CString m_strTooltip;
    CString m_strAction;
    CPopupRef m_popup;  // weak: the popup deletes itself with its window
    HCURSOR m_hCursor = nullptr;
    CPoint m_ptLButtonDown;
    // The flags last, one byte each, so they share the object's final eight-byte word.
    bool m_bIsVisible = true;
    bool m_bDisable = false;
    bool m_bTabStop = false;
    bool m_bDblClk = false;
    bool m_bMouseDown = false;
    bool m_bUpdate = false;
    bool m_bImageUseECM = false;
    bool m_bResponse = true;
    bool m_bDragEnable = false;
    bool m_bDropFile = false;
    bool m_bMouseOutside = true;
    bool m_bDetached = false;  // the owner already forgot this control
    bool m_bEvent[EVENT_COUNT] = {};

private:
    static UINT s_controlCounter;
    static HostWndOfPanelFn s_hostWndOfPanel;
};
