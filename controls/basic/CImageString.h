// The image string ("imgstr"): its title drawn with glyphs cut from one picture strip, the mask
// naming the strip's characters from left to right. Meant for counters and clocks.
#pragma once
#include "core/model/CControlBaseFont.h"

class CImageString : public CControlBaseFont {
public:
    CImageString(HWND hWnd, COrvObject* pParent);
    CImageString(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, UINT align = ALIGN_LEFT,
                 UINT valign = VALIGN_TOP, BOOL bVisible = TRUE, BOOL bDisable = FALSE);
    CImageString(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int number, UINT align = ALIGN_LEFT,
                 UINT valign = VALIGN_TOP, BOOL bVisible = TRUE, BOOL bDisable = FALSE);
    ~CImageString() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"imgstr"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int OnAttributeMask(CString value, BOOL bLoading);
    void SetNumber(int number);
    // The glyph of title character i: its index in the mask, -1 when there is none.
    int GetCharIndex(int i);
    CString GetMask() const { return m_strMask; }

protected:
    void RenderGlyphs(Gdiplus::Graphics& graphics, int width, int height);
    // Frame width from the picture and the mask; logs when the strip cannot give every glyph a pixel.
    void CutStrip();

    CString m_strMask;
};
