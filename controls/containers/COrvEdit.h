// The edit control ("edit"): a text field drawn by the framework (a skinned frame, an optional left
// picture, an optional small picture at the right that may act as a button, and the text or a grey
// hint while it is empty). Only while the user edits does a native edit window lie over the text
// area; when editing ends its text is read back into the title.
#pragma once
#include "core/model/CControlBaseFont.h"
#include "platform/CEdit.h"
#include "platform/CFont.h"
#include <memory>

class COrvEdit : public CControlBaseFont {
    friend class COrvEditTestApi;

public:
    enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };
    // wParam of MSG_CONTROL_BUTTON: which part; lParam: press or release.
    enum { PART_SMALL_BUTTON = 1, PART_TEXT = 2 };
    enum { BUTTON_PRESS = 1, BUTTON_RELEASE = 2 };

    COrvEdit(HWND hWnd, COrvObject* pParent);
    ~COrvEdit() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"edit"; }
    LPCTSTR GetBaseClassName() override { return nullptr; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnCheckHoverChange(CPoint point) override;
    void SetControlRect(CRect rc) override;
    // The panels above scrolled: the native edit follows the content.
    void OnViewMoved() override;
    void SetVisible(BOOL bVisible) override;
    void SetControlWndVisible(BOOL bVisible) override;
    void SetDisable(BOOL bDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnHostWindowDestroy() override;
    void SetTitle(CString title) override;
    // While editing, what the native edit holds.
    CString GetTitle() override;

    void ShowEditWnd();
    // Editing ends: the text read back and the native edit gone (the keyboard focus back to the host).
    void HideEditWnd();
    // The text read back and the native edit destroyed.
    void DestroyEditWnd();
    void CreateEditFont();
    // The native edit's font height for a control font size (pixels).
    static int EditFontHeight(int fontSize);

    // The native edit while it exists, else null.
    CEdit* GetEditWnd() const { return m_pEdit.get(); }
    HFONT GetEditFont() const { return m_editFont.GetSafeHandle(); }
    CRect GetTextRect() const { return m_rcText; }
    CRect GetSmallImageRect() const;
    CRect GetLeftImageRect() const;
    BOOL IsSmallImageButton() const { return m_bSmallImageIsButton; }
    int GetSmallImageCount() const { return m_nSmallImageCount; }
    int GetLeftImageCount() const { return m_nLeftImageCount; }
    CSize GetSmallImageSize() const { return m_sizeSmallImage; }
    int GetButtonState() const { return m_buttonState; }
    int GetFrameState() const { return m_editState; }
    BOOL IsActive() const { return m_bActive; }
    BOOL IsPassword() const { return m_bPassword; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    int GetMaxChar() const { return m_nMaxChar; }
    BOOL IsBackColorSet() const { return m_bBackColor; }
    Gdiplus::Color GetBackColor() const { return m_clrBack; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetHintColor() const { return m_clrTooltip; }
    // The text as drawn: one '*' a character in password mode.
    CString GetShownText() const;

protected:
    // A picture at the side: square cells of its height while it is less than three times as wide
    // as high, else four cells of a quarter of its width (for the small picture: a button).
    static void MeasureSideImage(Gdiplus::Image* image, CSize& cell, int& count, BOOL& isButton);
    int OnAttributeSideImage(CString value, BOOL bLoading, BOOL small);
    // The window the native edit is a child of.
    HWND GetHostWindow();
    // The text rectangle in the host window's coordinates (a scrolling panel moves its content).
    CRect ContentToWindow(CRect rc);
    // Where the native edit lies, in content coordinates.
    CRect NativeEditRect() const;
    // The native edit's text into the title, read to its real length.
    void ReadBackText();
    // Single-line Return and the like: editing ends as when the control loses the focus.
    void EndEditing();
    // TRUE and a repaint when either state changed.
    BOOL SetStates(int button, int frame);
    int FrameStateFor(BOOL inside) const;
    BOOL OverSmallImage(CPoint point) const;
    void UpdateTextRect();
    // The native edit is there and on screen.
    BOOL IsEditing() const;

    Gdiplus::Image* m_pLeftImage = nullptr;
    CSize m_sizeLeftImage;
    int m_nLeftImageCount = 0;
    Gdiplus::Image* m_pSmallImage = nullptr;
    CSize m_sizeSmallImage;
    BOOL m_bSmallImageIsButton = FALSE;
    int m_nSmallImageCount = 0;
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bHScroll = FALSE;
    BOOL m_bVScroll = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bReadOnly = FALSE;
    int m_nMaxChar = -1;
    BOOL m_bActive = FALSE;
    int m_buttonState = STATE_NORMAL;
    int m_editState = STATE_NORMAL;
    CRect m_rcText;
    BOOL m_bBackColor = FALSE;
    Gdiplus::Color m_clrBack = Gdiplus::Color(255, 255, 255, 255);
    Gdiplus::Color m_clrText = Gdiplus::Color(255, 0, 0, 0);
    Gdiplus::Color m_clrTooltip = Gdiplus::Color(255, 0, 0, 0);
    CFont m_editFont;
    std::unique_ptr<CEdit> m_pEdit;
    // The drawing font, made again only when the face, size or style changed.
    std::unique_ptr<Gdiplus::Font> m_pDrawFont;
    CString m_strDrawFontFace;
    int m_nDrawFontSize = 0;
    int m_nDrawFontStyle = 0;
};
