// The scrolling panel ("div"): a container whose content may be larger than itself. It shows two
// scroll bars while the content overflows, draws the part of the content in view, maps window
// points into content points, and can host a UI plug-in that takes over its drawing and input.
#pragma once
#include "core/model/CControlBaseFont.h"
#include "controls/containers/IOrvHostWnd.h"

class COrvScrollVertical;
class COrvScrollHorizontal;
struct IOrvPluginPanel;

class COrvPanel : public CControlBaseFont {
    friend class COrvPanelTestApi;

public:
    // The host interface offered to a plug-in. It lives inside its panel and never ends it.
    class XOrvPanel : public IOrvHostWnd {
    public:
        explicit XOrvPanel(COrvPanel* panel) : m_pPanel(panel) {}
        virtual ~XOrvPanel() = default;

        HRESULT __stdcall QueryInterface(REFIID riid, void** out) override;
        ULONG __stdcall AddRef() override;
        ULONG __stdcall Release() override;
        CString __stdcall GetAppName() override;
        CString __stdcall GetExePath() override;
        CString __stdcall GetAppVersion() override;
        LANGID __stdcall GetLanguageID() override;
        CString __stdcall GetAppRegistry() override;
        CString __stdcall GetAppCopyright() override;
        CString __stdcall GetAppUrlHome() override;
        CString __stdcall GetAppUrlDownload() override;
        int __stdcall ReservedA(UINT a, UINT b) override;
        int __stdcall ReservedB(UINT a, UINT b) override;
        int __stdcall ReservedC(UINT a, UINT b, UINT c, UINT d) override;
        int __stdcall ReservedD(UINT a, UINT b, UINT c) override;
        UINT __stdcall GetAppID() override;
        BOOL __stdcall GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file) override;
        BOOL __stdcall SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, LPCWSTR file) override;
        void __stdcall ClientToScreen(POINT* point) override;
        HWND __stdcall GetOwnerHWnd() override;
        void __stdcall SetTooltip(UINT id, LPCWSTR text, int left, int top, int right, int bottom,
                                  int maxWidth) override;
        void __stdcall ClearTooltip() override;
        void __stdcall SetTooltipCtrlID(UINT id) override;
        UINT __stdcall GetTooltipCtrlID() override;

        LONG GetRefCount() const { return m_nRef; }

    private:
        COrvPanel* m_pPanel;
        LONG m_nRef = 0;
    };

    COrvPanel(HWND hWnd, COrvObject* pParent);
    ~COrvPanel() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"div"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    UINT SetUpdate(BOOL bUpdate, COLORREF clr) override;
    void SetControlRect(CRect rc) override;
    UINT UpdatePosition() override;
    void SetVisible(BOOL bVisible) override;
    void SetControlWndVisible(BOOL bVisible) override;
    void SetDisable(BOOL bDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL TranslatePoint(CPoint& point) override;
    BOOL OnCheckMouseResponse(UINT nFlags, CPoint point) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlTimer() override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    virtual BOOL LoadControls(CRect rc, CXmlNode node);
    // A child element that the kind reads itself (a tree's columns and nodes), which is no control.
    virtual BOOL IsOwnElement(LPCWSTR /*name*/) const { return FALSE; }
    virtual IOrvHostWnd* QueryHostWnd();

    CControlBase* CreateControlByName(LPCTSTR elementName);
    BOOL LoadXmlFile(CString file);
    int OnAttributeXml(CString value, BOOL bLoading);
    int OnAttributePlugin(CString value, BOOL bLoading);
    IOrvHostWnd* GetParentHostWnd() { return m_pParentHostWnd; }
    void SetScrollEnable(BOOL enable) { m_nScroll = enable ? 1 : 0; }

    COrvScrollVertical* GetVScroll() const { return m_pVScroll; }
    COrvScrollHorizontal* GetHScroll() const { return m_pHScroll; }
    int GetVirtualHeight() const { return m_nVirtualHeight; }
    int GetVirtualWidth() const { return m_nVirtualWidth; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL GetScrollEnable() const { return m_nScroll != 0; }
    // The content offsets in pixels: a content point (x, y) shows at window point (x - h, y - v).
    int GetOffsetX();
    int GetOffsetY();
    // The part of the panel that shows content: its rectangle less the bars that show.
    CRect GetContentView();
    IOrvPluginPanel* GetPlugin() const { return m_pPlugin; }
    HMODULE GetPluginModule() const { return m_hPlugin; }
    CString GetPluginFile() const { return m_strPluginFile; }
    CString GetXmlFile() const { return m_strXmlFile; }
    XOrvPanel& GetHostInterface() { return m_xOrvPanel; }
    // The kept drawing surface; 0 x 0 when there is none.
    CSize GetSurfaceSize() const { return CSize(m_nSurfaceWidth, m_nSurfaceHeight); }

    // Where a rectangle in the control's content coordinates (those of its rectangle) shows in the
    // host window, through the offsets of every scrolling panel above it; visible is the part of
    // it that those panels' views leave in sight (empty when none).
    static CRect MapToWindow(CControlBase* control, const CRect& rc, CRect& visible);
    // Puts a child window of the host window where rc shows, cut to the part in sight; whether any
    // part is in sight. A window with no part in sight is left for the caller to hide.
    static BOOL PlaceChildWindow(HWND wnd, CControlBase* control, const CRect& rc);

protected:
    BOOL ContentFits() const;
    BOOL Scrolls() const { return m_nScroll != 0 && !ContentFits(); }
    void GrowExtent(const CRect& child);
    void UpdateScrollBars();
    void ReleasePlugin();
    // Children whose cached pictures lie in view: their background moved with the content.
    void MarkViewStale(CRect contentView);
    BOOL EnsureSurface(CDC& dc, int width, int height);
    void ReleaseSurface();
    BOOL IsBar(const CControlBase* c) const;
    void DrawBars(CDC& dc);
    // The content moved against the view since the children last heard of it: they are told.
    void NotifyViewMoved();

    XOrvPanel m_xOrvPanel;
    BOOL m_bInit = FALSE;
    CString m_strXmlFile;
    int m_nVirtualHeight = 0;
    int m_nVirtualWidth = 0;
    COrvScrollVertical* m_pVScroll = nullptr;
    COrvScrollHorizontal* m_pHScroll = nullptr;
    int m_nScrollWidth = 8;
    int m_nLastVPos = 0;
    int m_nLastHPos = 0;
    // The offsets the children's own windows were last placed for.
    int m_nPlacedH = 0;
    int m_nPlacedV = 0;
    int m_nScroll = 1;
    HMODULE m_hPlugin = nullptr;
    CString m_strPluginFile;
    IOrvPluginPanel* m_pPlugin = nullptr;
    IOrvHostWnd* m_pParentHostWnd = nullptr;

    // The drawing surface of the content in view, kept between drawings (view-sized, never the
    // content's size, which can exceed what one bitmap can hold).
    CDC m_surfaceDC;
    CBitmap m_surfaceBitmap;
    HBITMAP m_hOldSurfaceBitmap = nullptr;
    int m_nSurfaceWidth = 0;
    int m_nSurfaceHeight = 0;
};
