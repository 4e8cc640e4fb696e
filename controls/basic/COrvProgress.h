// The progress bar ("progress"): a value from 0 to a maximum shown as a back picture and a fore
// picture filled up to the value, with an optional value text; while running it steps on its
// dialog's animation tick and wraps to 0 at the maximum.
#pragma once
#include "core/model/CControlBaseFont.h"

class COrvProgress : public CControlBaseFont {
public:
    COrvProgress(HWND hWnd, COrvObject* pParent);
    COrvProgress(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value = 0, BOOL bVisible = TRUE,
                 BOOL bDisable = FALSE);
    ~COrvProgress() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"progress"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

    int SetProgress(int value);
    BOOL SetRun(BOOL bRun, int value = -1);
    int GetProgress() const { return m_nValue; }
    int GetMaxProgress() const { return m_nMaxValue; }
    int GetTicksPerStep() const { return m_nTimerCount; }
    BOOL IsRunning() const { return m_bRunTime; }
    BOOL GetShowText() const { return m_bShowText; }

    // The value text both range controls show: title, value and a percent sign when the maximum is
    // 100, over the whole layout rectangle in the control's font, colour and alignment.
    static void DrawValueText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, const Gdiplus::RectF& layout,
                              const CString& title, int value, int maximum, Gdiplus::Color colour, UINT align,
                              UINT valign);
    // One cell of a picture stretched over dest, sampled from that cell alone: neither the
    // neighbouring cells nor the space past the picture's edge bleed into its borders.
    static void DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& dest, int srcX,
                         int srcY, int srcWidth, int srcHeight);
    // The filled length of a bar, product first in 64 bits; 0 when the maximum is not above 0.
    static int FillLength(int length, int value, int maximum);

protected:
    void SetMaxValue(int maximum);
    int OnAttributeImageValue(Gdiplus::Image*& image, CString value, BOOL bLoading);
    void DrawBar(Gdiplus::Graphics& graphics, int width, int height);

    int m_nValue = 0;
    int m_nMaxValue = 100;
    int m_nCount = 0;
    int m_nTimerCount = 3;
    int m_nHeadLength = 0;
    Gdiplus::Color m_clrText = Gdiplus::Color(254, 128, 128, 128);
    BOOL m_bShowText = FALSE;
    Gdiplus::Image* m_pImageBack = nullptr;
    Gdiplus::Size m_sizeBack;
    Gdiplus::Image* m_pImageFore = nullptr;
    Gdiplus::Size m_sizeFore;
    BOOL m_bRunTime = FALSE;
    // What the "value" attribute asked for: a maximum given after it cuts this, not the value
    // already cut by the maximum before it.
    int m_nValueAsked = 0;
};
