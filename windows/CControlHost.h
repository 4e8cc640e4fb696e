// CControlHost: what a dialog and a popup share in hosting windowless controls: the control and
// area lists, hover, focus and capture, the mouse, wheel and key routing into the lists, the focus
// walk, and the deferred deletion of controls removed while a dispatch of the window is running.
#pragma once
#include "platform/AfxWin.h"
#include <vector>

class CControlBase;

class CControlHost {
public:
    // Where a dialog and a popup route differently.
    struct Rules {
        // A press and a release reach only a control with "response" (the dialog); the popup
        // looks at visibility and the point alone.
        BOOL pressNeedsResponse;
        // A right press makes the pressed control the focus control (the dialog).
        BOOL rightPressTakesFocus;
        // The pointer leaving the window drops the hover control even while a press holds it (the
        // popup); the dialog keeps it until the release.
        BOOL leaveDropsHeldHover;
        // A hover refresh is replayed only while the window is shown (the popup).
        BOOL refreshNeedsVisibleWindow;
    };

    explicit CControlHost(const Rules& rules) : m_rules(rules) {}
    virtual ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // The window the controls live in (null before it exists).
    virtual HWND GetHostHwnd() const = 0;

    // A key typed while a hidden child window holds the keyboard focus (a hosted object's window
    // on a page that went, which may also have taken the focus back on its own) is the host
    // window's: the focus comes back to it and the message is retargeted there.
    void TakeKeysFromHiddenWindows(MSG* msg);
    // A key typed into a window that a control hosts (an object's, a native window's) is offered
    // to that control: Taken when the hosted object used it up, Passed when the window is to get
    // it as typed (neither the controls' key walk nor the window's own key handling sees it),
    // NotHosted for every other key.
    enum class HostedKey { NotHosted, Taken, Passed };
    HostedKey OfferKeyToHostedWindow(MSG* msg);

    // Lookups: the body lists (controls, then areas), each entry and then inside it; the base
    // lists (a dialog's frame furniture) hold their entries only.
    CControlBase* GetControl(CString name);
    CControlBase* GetControl(UINT id);
    CControlBase* GetBaseControl(CString name);
    CControlBase* GetBaseControl(UINT id);

    // State changes that move what is under the pointer, followed by a hover refresh.
    virtual CControlBase* SetControlRect(CControlBase* control, CRect rc);
    virtual CControlBase* SetControlRect(UINT id, CRect rc);
    virtual CControlBase* SetControlVisible(CControlBase* control, BOOL visible);
    virtual CControlBase* SetControlVisible(UINT id, BOOL visible);
    virtual CControlBase* SetControlDisable(CControlBase* control, BOOL disable);
    virtual CControlBase* SetControlDisable(UINT id, BOOL disable);
    // Replays a mouse move at the cursor so hover states follow a control that changed.
    void RefreshHover();

    // Focus, hover and capture.
    void SetFocusControl(CControlBase* control);
    // A plain store without telling either control (for a control that is being deleted).
    void SetFocusControlPtr(CControlBase* control) { m_pFocusControl = control; }
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    void SetHoverControl(CControlBase* control) { m_pControl = control; }
    CControlBase* GetHoverControl() const { return m_pControl; }
    void SetCaptureControl(CControlBase* control) { m_pCaptureControl = control; }
    CControlBase* GetCaptureControl() const { return m_pCaptureControl; }
    // Tab and Shift+Tab: the next (or previous) tab stop after the focus control among the body
    // controls and everything inside them, in tree order (each control before its children),
    // round from the end to the start; null when there is none.
    CControlBase* GetNextFocusControl();
    CControlBase* GetPrevFocusControl();

    // A control subtree is leaving the window: hover, focus and capture forget it, and a top-level
    // entry leaves the lists.
    void OnControlRemoved(CControlBase* subtreeRoot);

    // Holds on the window: a dispatch of one of its messages, a delivery to a handler on its behalf,
    // a modal loop of it. Whatever is removed while one is on the stack (a control, or the host
    // itself) is kept, unlisted, until the last of them returns, because the code that reported it
    // may still be running: one clock for every deferred deletion of the window's objects.
    void BeginDispatch() { ++m_nDispatchDepth; }
    // TRUE when the last hold just ended (the kept controls are deleted by then, and the host too
    // when it was disposed of: the caller touches nothing of it after a TRUE).
    BOOL EndDispatch();
    BOOL IsDispatching() const { return m_nDispatchDepth > 0; }
    // Deletes a removed control now, or once the last hold returns.
    void DisposeControl(CControlBase* control);
    // Removed controls waiting for the last hold to return.
    size_t GetPendingDeleteCount() const { return m_vecGraveyard.size(); }
    // Deletes the host itself now, or once the last hold returns; a second call changes nothing.
    void DisposeHost();
    // DisposeHost was called: the host is on its way out (still whole until it is deleted).
    BOOL IsDisposed() const { return m_disposal != Disposal::None; }
    // run(context) once no host waits any more (at once when none does); one at a time, a later
    // call replaces an earlier one that has not run.
    static void AfterPendingHosts(void (*run)(void* context), void* context);

    // The control host that a control lives in: its dialog or popup, or null.
    static CControlHost* FromControl(CControlBase* control);

    class DispatchScope {
    public:
        explicit DispatchScope(CControlHost& host) : m_host(host) { m_host.BeginDispatch(); }
        ~DispatchScope() { m_host.EndDispatch(); }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        CControlHost& m_host;
    };

protected:
    // Mouse routing into the lists. Each leaves the window's own work (caption drag, the popup's
    // hooks, repaints, default processing) to the caller.
    // FALSE when the move went to the held or hovered control alone; TRUE when the hover control
    // was chosen again (or the window is not tracking the pointer).
    BOOL RouteMouseMove(UINT flags, CPoint point);
    void RouteMouseLeave();
    // TRUE when a control took the press; handled gets its answer.
    BOOL RouteLButtonDown(UINT flags, CPoint point, BOOL& handled);
    void RouteLButtonUp(UINT flags, CPoint point);
    void RouteLButtonDblClk(UINT flags, CPoint point);
    void RouteRButtonDown(UINT flags, CPoint point);
    void RouteRButtonUp(UINT flags, CPoint point);
    void RouteRButtonDblClk(UINT flags, CPoint point);
    BOOL RouteWheel(short delta, CPoint point);
    // Hover control first, then the base and the body controls in order; the first taker wins.
    BOOL RouteKey(BOOL down, UINT key, UINT repeat, UINT flags);
    // The window lost activation: tracking, capture and a held press end.
    void RouteDeactivate();
    // The window holds the mouse for the control just pressed.
    void CaptureForPress();
    void ReleasePressCapture();
    // Visible, under the point and accepting it (with "response" where the rules want it).
    BOOL IsEligible(CControlBase* control, UINT flags, CPoint point);
    // Hook for the window: pointer tracking just started.
    virtual void OnMouseTrackingStarted() {}
    // Hook for the window: replay a move with its own full mouse-move handling.
    virtual void ReplayMouseMove(CPoint point) = 0;
    // Every control and area is deleted (the window's destructor): the graveyard too.
    void DeleteAllControls();

    const Rules m_rules;
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    std::vector<CControlBase*> m_vecBaseControl;
    std::vector<CControlBase*> m_vecBaseArea;
    CControlBase* m_pControl = nullptr;  // hover control
    CControlBase* m_pFocusControl = nullptr;
    CControlBase* m_pCaptureControl = nullptr;
    BOOL m_bTracking = FALSE;
    BOOL m_bIsLButtonDown = FALSE;
    BOOL m_bIsLButtonDblClk = FALSE;
    BOOL m_bIsRButtonDown = FALSE;
    BOOL m_bIsRButtonDblClk = FALSE;
    BOOL m_bIsSetCapture = FALSE;

private:
    // The hover control after a release or double click: forgotten unless still under point.
    template <class Route>
    void ReleaseHover(CPoint point, BOOL needsResponse, Route route);
    CControlBase* StepFocus(bool forward);
    // Tab stops in tree order, with the focus control wherever it sits (focusIsStop says whether it
    // is one); disabledAbove: the list lies inside a disabled control.
    void ListTabOrder(std::vector<CControlBase*>& list, std::vector<CControlBase*>& order, bool disabledAbove,
                      bool& focusIsStop) const;
    // A press or double click with no hover control: the hover is chosen at its point first.
    void HoverBeforePress(CPoint point);
    void FlushGraveyard();

    enum class Disposal : unsigned char { None, Pending, Deleting };
    int m_nDispatchDepth = 0;
    Disposal m_disposal = Disposal::None;
    std::vector<CControlBase*> m_vecGraveyard;
};
