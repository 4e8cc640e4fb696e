// The slider ("slider"): a horizontal value picker drawn from a back picture and a fore picture
// filled up to the value, a thumb that is dragged or placed with a click, and an optional value
// text. Each new value goes to the parent as MSG_SCROLL_CHANGE.
#pragma once
#include "controls/basic/CValueBarBase.h"

class COrvSlider : public CValueBarBase {
public:
    enum { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_HELD = 2, THUMB_CELLS = 4 };

    COrvSlider(HWND hWnd, COrvObject* pParent);
    COrvSlider(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value = 0, BOOL bVisible = TRUE,
               BOOL bDisable = FALSE);
    ~COrvSlider() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"slider"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

    // Sets the value, cut to the maximum (ignored below 0 or while disabled); answers the value
    // taken. No report is sent.
    int SetValue(int value);
    int SetValueFromPoint(int x);
    // The value, 0 to GetMaxValue.
    int GetValue() const { return m_nValue; }
    // The maximum ("max-value").
    int GetMaxValue() const { return m_nMaxValue; }
    int GetThumbState() const { return m_enThumbState; }
    CRect GetThumbRect() const { return m_rcThumb; }

protected:
    LPCTSTR EmptyMaximumFormat() const override { return L"Slider %s: maximum %d leaves it at 0"; }
    void OnBarChanged() override { UpdateThumbRect(); }
    int ThumbWidth() const;
    int ThumbHeight() const;
    int ThumbOffset() const;
    void UpdateThumbRect();
    // The value the point gives, without a report; TRUE when it changed.
    BOOL MoveValueToPoint(int x);
    void RenderCell(Gdiplus::Graphics& graphics, Gdiplus::Font* font, int state, int width, int height);

    int m_enThumbState = THUMB_NORMAL;
    BOOL m_bHover = FALSE;
    int m_nSliderHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nThumbTop = 0;
    CRect m_rcThumb;
    Gdiplus::Image* m_pImageThumb = nullptr;
    Gdiplus::Size m_sizeThumb;  // one of its four cells
};
