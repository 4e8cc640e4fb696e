// The rich edit control ("richedit"): a windowless editor whose text the RichEdit text services keep,
// edit and draw inside the control's rectangle on the dialog's window, through a CTxtWinHost. The
// control adds a framed background with four states, a left picture and a small picture button.
#pragma once
#include "controls/containers/COrvPanel.h"
#include <richedit.h>
#include <textserv.h>

class CTxtWinHost;

class COrvRichEdit : public COrvPanel {
    friend class COrvRichEditTestApi;

public:
    COrvRichEdit(HWND hWnd, COrvObject* pParent);
    ~COrvRichEdit() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"richedit"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL OnAttributesLoaded() override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnCheckHoverChange(CPoint point) override;
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bVisible) override {}
    void SetDisable(BOOL bDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlSetCursor(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlTextInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void SetTitle(CString title) override;

    // The one way every message reaches the text services; S_FALSE without a host.
    virtual HRESULT SendTextMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL CanRedraw() { return TRUE; }
    // The text services work in the control's content coordinates; the host window's lie apart
    // from them by the scrolling of the panels above.
    CPoint ContentToWindow(CPoint point);
    CPoint WindowToContent(CPoint point);
    // The rectangle, given in content coordinates, invalidated where it shows in the window.
    void InvalidateRect(LPCRECT rect, BOOL bErase = TRUE) override;
    virtual void OnTextNotify(DWORD code, void* data);

    void InitTextHost();
    ITextServices* GetTextServices();
    CTxtWinHost* GetTextHost() const { return m_pHost; }
    // Raw window messages of a host window that passes them on; the framework's dialogs route
    // keys, characters and input-method messages through OnControlTextInput instead.
    LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The host asks for the keyboard focus (a click in the text, for example).
    void TakeFocusFromHost();

    // Streams the file in: RTF when it starts with "{\rtf", else text (UTF-16 with its byte order
    // mark, else UTF-8 with or without one). A file that cannot be read or parsed is logged and
    // leaves the text empty.
    BOOL LoadFile(LPCTSTR path);
    // Replaces the whole text.
    void SetText(LPCTSTR text);
    // The whole text, without its formatting.
    CString GetText();
    // The text's length in characters.
    long GetTextLength(DWORD flags = GTL_DEFAULT);
    // Adds text at the end.
    LRESULT AppendText(LPCTSTR text, BOOL canUndo = FALSE);
    // Inserts text before the character at position.
    LRESULT InsertText(long position, LPCTSTR text, BOOL canUndo = FALSE);
    LRESULT SetSelAll() { return SetSel(0, -1); }
    LRESULT SetSelNone() { return SetSel(-1, 0); }
    void SetLimitText(int limit);
    int GetLimitText() const { return m_nLimitText; }
    void SetTextColor(Gdiplus::Color colour);
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    void SetFont(LPCTSTR face, int size, BOOL bold, BOOL underline, BOOL italic);
    void ApplyFont();
    void SetWordWrap(BOOL wrap);
    BOOL GetWordWrap() const { return m_bWordWrap; }
    void SetReadOnly(BOOL readOnly);
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetRich(BOOL rich);
    BOOL GetRich() const { return m_bRich; }
    void SetWantReturn(BOOL want) { m_bWantReturn = want; }
    BOOL GetWantReturn() const { return m_bWantReturn; }
    void SetWantCtrlReturn(BOOL want) { m_bWantCtrlReturn = want; }
    BOOL GetWantCtrlReturn() const { return m_bWantCtrlReturn; }
    BOOL SetParaFormat(PARAFORMAT2& pf);
    BOOL SetDefaultCharFormat(CHARFORMAT2W& cf);
    IDropTarget* GetDropTarget();
    BOOL SetLeftImage(CString file);
    BOOL SetLeftImage(UINT resourceId, CString type);
    BOOL SetSmallImage(CString file);
    BOOL SetSmallImage(UINT resourceId, CString type);
    DWORD GetStyle() const { return m_dwStyle; }
    void SetStyle(DWORD style) { m_dwStyle = style; }
    CRect GetTextRect() const { return m_rcText; }
    CRect GetSmallImageRect() const;
    int GetBackState() const { return m_nBackState; }
    int GetSmallState() const { return m_nSmallState; }
    BOOL GetFocusFlag() const { return m_bFocus != 0; }
    CString GetFile() const { return m_strFile; }

    // Message wrappers.
    HRESULT LineUp() { return ScrollMessage(WM_VSCROLL, SB_LINEUP); }
    HRESULT LineDown() { return ScrollMessage(WM_VSCROLL, SB_LINEDOWN); }
    HRESULT PageUp() { return ScrollMessage(WM_VSCROLL, SB_PAGEUP); }
    HRESULT PageDown() { return ScrollMessage(WM_VSCROLL, SB_PAGEDOWN); }
    HRESULT HomeUp() { return ScrollMessage(WM_VSCROLL, SB_TOP); }
    HRESULT EndDown() { return ScrollMessage(WM_VSCROLL, SB_BOTTOM); }
    HRESULT LineLeft() { return ScrollMessage(WM_HSCROLL, SB_LINELEFT); }
    HRESULT LineRight() { return ScrollMessage(WM_HSCROLL, SB_LINERIGHT); }
    HRESULT PageLeft() { return ScrollMessage(WM_HSCROLL, SB_PAGELEFT); }
    HRESULT PageRight() { return ScrollMessage(WM_HSCROLL, SB_PAGERIGHT); }
    HRESULT HomeLeft() { return ScrollMessage(WM_HSCROLL, SB_LEFT); }
    HRESULT EndRight() { return ScrollMessage(WM_HSCROLL, SB_RIGHT); }
    LRESULT SetSel(long start, long end);
    LRESULT SetSel(CHARRANGE& cr);
    void GetSel(long& start, long& end);
    void GetSel(CHARRANGE& cr);
    HRESULT ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    CString GetSelText();
    // end -1 means the end of the text; a range outside the text is clipped to it.
    CString GetTextRange(long start, long end);
    WORD GetSelectionType();
    HRESULT HideSelection(BOOL hide, BOOL permanent);
    HRESULT ScrollCaret();
    BOOL LineScroll(int lines, int chars = 0);
    int GetLineCount();
    int LineIndex(int line = -1);
    int LineLength(int charIndex = -1);
    int LineFromChar(long charIndex);
    CString GetLine(int line, int maxLength);
    int CharFromPos(CPoint pt);
    CPoint PosFromChar(UINT charIndex);
    HRESULT Copy() { return Simple(WM_COPY); }
    HRESULT Cut() { return Simple(WM_CUT); }
    HRESULT Paste() { return Simple(WM_PASTE); }
    HRESULT Clear() { return Simple(WM_CLEAR); }
    BOOL Undo();
    BOOL Redo();
    HRESULT EmptyUndoBuffer() { return Simple(EM_EMPTYUNDOBUFFER); }
    int SetUndoLimit(int limit);
    HRESULT SetModify(BOOL modified);
    BOOL GetModify();
    LRESULT StreamIn(int format, EDITSTREAM& es);
    LRESULT StreamOut(int format, EDITSTREAM& es);
    LRESULT GetParaFormat(PARAFORMAT2& pf);
    LRESULT GetDefaultCharFormat(CHARFORMAT2W& cf);
    LRESULT GetSelectionCharFormat(CHARFORMAT2W& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2W& cf);
    BOOL SetWordCharFormat(CHARFORMAT2W& cf);
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask();
    BOOL SetLinkEventMask();
    BOOL SetAutoURLDetect(BOOL detect);
    BOOL GetAutoURLDetect();
    BOOL SetZoom(int numerator, int denominator);
    BOOL SetZoomOff();
    BOOL GetZoom(int& numerator, int& denominator);

protected:
    // Where the control shows in the host window less where it lies in the content.
    CPoint ScrollShift();
    HRESULT ScrollMessage(UINT msg, WPARAM code);
    HRESULT Simple(UINT msg);
    LRESULT Answer(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT none = 0);
    int OnAttributeLeftImage(CString value, BOOL bLoading);
    int OnAttributeSmallImage(CString value, BOOL bLoading);
    void TakeLeftImage(Gdiplus::Image* image);
    void TakeSmallImage(Gdiplus::Image* image);
    void ForwardMouse(UINT msg, UINT nFlags, CPoint point);
    void ClearText();
    BOOL StreamBytes(const BYTE* data, DWORD size, UINT format, LPCTSTR path);

    Gdiplus::Image* m_pLeftImage = nullptr;
    CSize m_sizeLeftImage;
    int m_nLeftImageCount = 0;
    Gdiplus::Image* m_pSmallImage = nullptr;
    CSize m_sizeSmallImage;
    BOOL m_bSmallImageFour = FALSE;
    int m_nSmallImageCount = 0;
    BYTE m_bFocus = 0;
    // The small picture's button toggles this; the keyboard focus is m_bFocus.
    BOOL m_bSmallActive = FALSE;
    int m_nSmallState = 0;
    int m_nBackState = 0;
    CRect m_rcText;
    CString m_strFile;
    CTxtWinHost* m_pHost = nullptr;
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bWantCtrlReturn = TRUE;
    BOOL m_bHScrollBar = FALSE;
    BOOL m_bVScrollBar = FALSE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bRich = TRUE;
    BOOL m_bWordWrap = FALSE;
    Gdiplus::Color m_clrText = Gdiplus::Color(255, 0, 0, 0);
    int m_nLimitText = 0x7FFF;
    int m_nStartChar = -1;
    int m_nEndChar = -1;
    DWORD m_dwStyle = ES_MULTILINE;
    BYTE m_bInited = 0;
};
