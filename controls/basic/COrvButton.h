// The image push button ("button"): a four-state picture strip with optional icon and title,
// a press and a click reported to the parent, and an optional hover fade.
#pragma once
#include "core/model/CControlBaseFont.h"
#include <memory>

class COrvButton : public CControlBaseFont {
    friend class COrvButtonTestApi;

public:
    enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

    COrvButton(HWND hWnd, COrvObject* pParent);
    COrvButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title = CString(), BOOL bVisible = TRUE,
               BOOL bDisable = FALSE, int unused = 0);
    ~COrvButton() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"button"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL bDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlTimer() override;

    int OnAttributeImgBtn(CString value, BOOL bLoading);
    BOOL SetBtnImageResource(UINT resourceId, CString resourceType);
    BOOL SetBtnImageFile(CString file);

    int GetButtonState() const { return m_enButtonState; }
    int GetFadeIndex() const { return m_nIndex; }
    int GetFadeCount() const { return m_nMaxIndex; }
    BOOL IsFadeRunning() const { return m_bRunTime; }
    BOOL IsFocused() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    // The render-cache cell the next draw copies.
    int GetShownCell() const;

protected:
    // Every look side by side, all at once: four states, then the fade steps. FALSE when the
    // looks could not be made (the cache then stays stale).
    bool RenderCells(CDC& dc, int width, int height);
    struct TitleLayout;
    std::unique_ptr<TitleLayout> PrepareTitle(int width, int height) const;
    // The frame (state cells), focus frame and icon of one cell; the title is blended in afterwards.
    void RenderCell(Gdiplus::Graphics& graphics, int cell, int width, int height);
    bool BlendFadeFrames(BYTE* strip, int stride, int width, int height);
    std::unique_ptr<Gdiplus::Bitmap> RenderTitleCoverage(const TitleLayout& title, int width, int height) const;
    void BlendTitleIntoCells(Gdiplus::Bitmap& coverage, BYTE* strip, int stride, int width, int height) const;
    void DrawStateFrame(Gdiplus::Graphics& graphics, int cell, int width, int height);
    void DeleteBtnImage();
    // The fade is only allowed a bounded number of cells, so a bad "maxindex" cannot ask for a
    // cache of absurd width.
    void SetFadeCount(int count);

    int m_enButtonState = STATE_NORMAL;
    Gdiplus::Color m_clrText = Gdiplus::Color(255, 0, 0, 0);
    int m_nIndex = 0;
    int m_nMaxIndex = 0;
    int m_nAnimate = 0;
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    Gdiplus::Image* m_pImageBtn = nullptr;
    Gdiplus::Size m_sizeBtnImage;
    BOOL m_bRunTime = FALSE;  // a fade is running
};
