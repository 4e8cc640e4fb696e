// CDlgBase: the framework's top-level window, a template dialog whose whole content is two trees
// of windowless controls read from XML ("base" furniture and "body" content), with its timers.
#pragma once
#include "platform/AfxWin.h"
#include "core/model/COrvObject.h"
#include "core/runtime/CTimer.h"
#include "windows/CControlHost.h"
#include "windows/ControlValue.h"
#include "windows/CPopupRef.h"
#include "windows/CWndShadow.h"
#include <memory>
#include <vector>

class CControlBase;
class CDlgPopup;
class CXmlDocument;
struct SelectBoxSelectInfo;
namespace Gdiplus {
class Image;
}

// Private window messages of a dialog.
constexpr UINT WM_ORV_SKIN = WM_USER + 1;       // skin choice: 1001 record, 1002 pick a file
constexpr UINT WM_ORV_TRAY = WM_USER + 4;       // tray callback: lParam the mouse message
constexpr UINT WM_ORV_ENDDIALOG = WM_USER + 5;  // posted: wParam the result

class CDlgBase : public CDialog, public CTimer, public COrvObject, public CControlHost {
    friend class CDlgBaseTestApi;

public:
    explicit CDlgBase(UINT templateId = 0, CWnd* parentWindow = nullptr);
    ~CDlgBase() override;

    // Object part.
    BOOL IsClass(LPCTSTR className) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    // Timer part; ticks arrive on the user-interface thread.
    void OnNamedTimer(UINT timerId, CString timerName) override;
    void OnTimer(UINT timerId) override;
    // One animation step of every control; their repaint requests reach the window as one
    // invalidation, since each one is a trip to the window system.
    void OnAnimationTick();

    // Window part.
    // Held while it is made, like a window being dispatched: a dialog that its handler's OnInit
    // removes goes as this returns, which then answers FALSE.
    // (The template-id form comes here too.)
    using CDialog::Create;
    BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PreSubclassWindow() override;
    void PostNcDestroy() override {}  // the dialog list owns the object
    // The modal loop holds the dialog: removed while it runs, the loop ends (-1) and the object is
    // deleted once the last hold on it returns (ShowOrvDialog keeps one until it has removed it).
    INT_PTR DoModal() override;

    // Leaving for good (OrvSystem::RemoveOrvDialog): its timers stopped and its window hidden at
    // once, a modal loop of it ended with -1, and the object deleted now or when the last dispatch,
    // delivery or modal loop that holds it returns. A second call changes nothing.
    void Retire();
    // Whether the pointer is a dialog that is still alive (compares pointers only).
    static BOOL IsLiveDialog(const CDlgBase* dialog);
    // An object is going: every dialog opened from it, or from anything inside it, is from now on
    // the dialog of replacement (the object above the one going), so no report climbs into it.
    static void ForgetOpener(COrvObject* gone, COrvObject* replacement);

    // Before the window exists.
    void SetXmlFile(CString file) { m_strXmlFile = file; }
    // The name of the index's entry the file came from ("dlg_settings"), for the log's lines.
    void SetXmlName(CString name) { m_strXmlName = name; }
    void SetXmlContent(CString xml) { m_strXmlContent = xml; }
    // Whether its window found a dlg element to build from (known once the window is created).
    BOOL HasLoadedXml() const { return m_bXmlLoaded; }
    void SetParentObject(COrvObject* parent) { m_pParentObject = parent; }
    virtual COrvObject* GetParentObject() { return m_pParentObject; }
    UINT GetTemplateId() const { return m_uTemplateId; }
    void SetTrayMenuXml(CString xml) { m_strTrayMenuXml = xml; }
    void SetTrayHandler(COrvHandler* handler);
    void SetMinSize(int cx, int cy) {
        m_nWidth = cx;
        m_nHeight = cy;
    }
    SIZE GetMinSize() const { return SIZE{m_nWidth, m_nHeight}; }
    void SetControlValue(CString controlName, CString attribute, CString value);
    BOOL IsInit() const { return m_bInit; }
    // FALSE keeps the window hidden at the end of its initialisation (a window that waits to be
    // shown later is then never mapped and unmapped on the way).
    void SetShowOnInit(BOOL show) { m_bShowOnInit = show; }
    CWndShadow& GetShadow() { return m_Shadow; }

    // Controls (lookups, state changes, focus and hover come from the control host).
    std::vector<CControlBase*>& GetControls() { return m_vecControl; }
    std::vector<CControlBase*>& GetBaseControls() { return m_vecBaseControl; }
    std::vector<CControlBase*>& GetAreas() { return m_vecArea; }
    std::vector<CControlBase*>& GetBaseAreas() { return m_vecBaseArea; }
    CControlBase* CreateControl(LPCTSTR elementName);
    HWND GetHostHwnd() const override { return m_hWnd; }

    // Tooltip.
    void SetTooltip(CControlBase* control, CString tip, CRect rect, BOOL useControlWidth, int maxWidth);
    void ClearTooltip();
    UINT GetTooltipCtrlID() const { return m_uTooltipCtrlID; }
    void SetTooltipCtrlID(UINT id) { m_uTooltipCtrlID = id; }
    CString GetTooltipText() const { return m_strTooltip; }

    void TestMainThread();
    // A window this object did not create (hosts and tests); it is never destroyed by the dialog.
    void SetSafeHwnd(HWND hWnd) { m_hWnd = hWnd; }

    // Painting and background.
    virtual void DrawControls(CDC& dc, CRect rcUpdate);
    virtual void RedrawAll();
    void ResetBackground();
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_clrBK; }
    BOOL LoadBkPictureResource(UINT resourceId, CString type);
    // FALSE, and the background unchanged, when the file does not load.
    BOOL LoadBkPictureFile(CString file);
    void SetBkBitmap(CBitmap& picture);
    void UpdateLayeredStyle();

    // Frame and closing.
    void PostCloseOK() { PostMessage(WM_ORV_ENDDIALOG, IDOK, 0); }
    void PostCloseCancel() { PostMessage(WM_ORV_ENDDIALOG, IDCANCEL, 0); }
    void PostCloseYes() { PostMessage(WM_ORV_ENDDIALOG, IDYES, 0); }
    void PostCloseNo() { PostMessage(WM_ORV_ENDDIALOG, IDNO, 0); }
    virtual void OnCloseWindow();
    virtual void OnMinimize();
    virtual BOOL OnMaximize();
    virtual void OnSkin();
    virtual LRESULT OnDlgMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnResize(CRect client) {}
    void OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show = TRUE);
    void CloseDlgPopup();
    CDlgPopup* GetDlgPopup() const { return m_popup.Get(); }
    void SetAutoCloseTimer(UINT delayMs, BOOL hide);

    // The skin chooser sends its record through here: only a record sent this way, on this
    // thread, is read by the dialog.
    static LRESULT SendSkinChoice(HWND dialogWnd, const SelectBoxSelectInfo* info);

protected:
    virtual void InitUI(CRect client, CXmlNode body);
    void InitBaseUI(CRect client, CXmlNode base);
    void ApplyPresetSize();
    void ApplyControlValues();
    void DrawBackground(CDC& dc, CRect client, CRect update);
    // The whole of WM_PAINT after BeginPaint: background and controls into the kept buffer, then the
    // update rectangle copied to dc (the window's DC).
    void PaintClient(CDC& dc, CRect client, CRect update);
    void ResetAllDialogsBackground();
    void ApplyResizeStyle();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCTW cs) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnPaint() override;
    void OnNcPaint() override {}
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    LRESULT OnNcHitTest(CPoint screenPoint) override;
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    BOOL OnNcActivate(BOOL active) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnMouseLeave() override;
    void OnMouseHover(UINT, CPoint) override {}
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnDropFiles(HDROP drop) override;
    HCURSOR OnQueryDragIcon() override { return reinterpret_cast<HCURSOR>(m_hIcon); }

    LRESULT OnEndDialogMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunTaskMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayMessage(WPARAM wParam, LPARAM lParam);
    void OpenTrayMenu();
    LRESULT OnInterprocessMessage(WPARAM wParam, LPARAM lParam);

    void OnMouseTrackingStarted() override;
    void ReplayMouseMove(CPoint point) override;

private:
    void StartAutoCloseTimer();
    // The paint buffer, made compatible with like at the given size unless it already has that size.
    BOOL PreparePaintBuffer(CDC& like, CSize size);
    void ReleasePaintBuffer();
    // A top-level control that copies its render cache opaque over rect (its rectangle within one
    // paint's update rectangle); order is its place in the painting order.
    struct PaintCover {
        size_t order;
        CRect rect;
    };
    static const int kMaxPaintCovers = 4;
    // The largest opaque copies meeting update, at most kMaxPaintCovers; returns how many.
    int CollectPaintCovers(CRect update, PaintCover* covers);

    UINT m_uTemplateId;
    BOOL m_bTickBatch = FALSE;
    CRect m_rcTickBatch;
    BOOL m_bInit = FALSE;
    BOOL m_bShowOnInit = TRUE;
    CString m_strXmlFile;
    CString m_strXmlName;
    CString m_strXmlContent;
    BOOL m_bXmlLoaded = FALSE;
    COrvObject* m_pParentObject = nullptr;
    DWORD m_dwThreadId;
    UINT m_uTimerAnimation = 0;
    UINT m_uTimerAutoClose = 0;
    BOOL m_bChangeSize = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    BOOL m_bTopMost = FALSE;
    CString m_strTitle;
    CFont m_font;
    HICON m_hIcon = nullptr;
    BOOL m_bAppWin = FALSE;
    CPopupRef m_popup;  // weak: the popup deletes itself with its window
    COLORREF m_clrBK = RGB(186, 226, 239);
    SIZE m_sizeBKImage = {100, 100};
    CString m_strFramePicture;
    CDC m_MemBKDC;
    HBITMAP m_hOldBKBitmap = nullptr;
    CBitmap m_MemBK;
    // Paint buffer kept between paints; made again only when the client size changes.
    CBitmap m_paintImage;
    CDC m_paintDC;
    CSize m_paintSize;
    HBITMAP m_hOldPaintBitmap = nullptr;
    BOOL m_bDrawImage = FALSE;
    int m_nFrameSize = 3;
    int m_nFrameWLT = 0;
    int m_nFrameHLT = 0;
    int m_nFrameWRB = 0;
    int m_nFrameHRB = 0;
    CString m_strBkImg;
    COLORREF m_crlBack = 0;
    COLORREF m_crlBackTransParent = 0xFFFFFF;
    int m_nBackTranslucent = 255;
    int m_nBorderTB = 3;  // resize border thickness, top and bottom
    int m_nBorderLR = 3;  // resize border thickness, left and right
    int m_nFadeWidth = 0;
    int m_nFadeHeight = 0;
    BOOL m_bNCActive = FALSE;
    BOOL m_bAutoClose = FALSE;
    BOOL m_bAutoHide = FALSE;
    UINT m_uAutoCloseDelayTime = 0;
    BOOL m_bImageUseECM = FALSE;
    CToolTipCtrl m_wndToolTip;
    UINT m_uTooltipCtrlID = 0;
    CString m_strTooltip;
    COrvHandler* m_pTrayHandler = nullptr;
    ULONGLONG m_uTrayHandlerSerial = 0;  // which handler it was: a later one at its address is not it
    // The tray handler's OnInit has run, with the first tray menu or as this dialog's own handler.
    CString m_strTrayMenuXml;
    std::vector<ControlValue> m_vecControlValue;
    int m_nShadowWLT = 0;
    int m_nShadowHLT = 0;
    int m_nShadowWRB = 0;
    int m_nShadowHRB = 0;
    int m_nShadowSize = 0;
    CWndShadow m_Shadow;
    // Shared with the drop shadow, which draws from it and keeps it alive when the attribute replaces it.
    std::shared_ptr<Gdiplus::Image> m_pImageShadow;
    SIZE m_sizeShadow = {0, 0};
    BOOL m_bDeleting = FALSE;
};
