// What the progress bar and the slider share: a value from 0 to a maximum drawn as a back picture
// and a fore picture filled up to the value (or the first two cells of the control's own picture),
// with an optional value text. The kinds decide where the bar lies and what moves the value.
#pragma once
#include "core/model/CControlBaseFont.h"

class CValueBarBase : public CControlBaseFont {
public:
    CValueBarBase(HWND hWnd, COrvObject* pParent);
    CValueBarBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, BOOL bDisable);
    ~CValueBarBase() override;

    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    // One cell of a picture stretched over dest, sampled from that cell alone: neither the
    // neighbouring cells nor the space past the picture's edge bleed into its borders.
    static void DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& dest, int srcX,
                         int srcY, int srcWidth, int srcHeight);
    // The filled length of a bar, product first in 64 bits; 0 when the maximum is not above 0.
    static int FillLength(int length, int value, int maximum);

protected:
    static Gdiplus::Size ImageSize(Gdiplus::Image* image);
    // The format of the error logged for a maximum not above 0 (the name, then the maximum).
    virtual LPCTSTR EmptyMaximumFormat() const = 0;
    // After a shared attribute that changes the picture, before the cache is marked stale.
    virtual void OnBarChanged() {}

    void SetMaxValue(int maximum);
    int OnAttributeImageValue(Gdiplus::Image*& image, CString value, BOOL bLoading);
    // The bar over the full width, from top down height pixels.
    void DrawBar(Gdiplus::Graphics& graphics, int top, int width, int height);
    // Title, value and a percent sign when the maximum is 100, over the whole layout rectangle in
    // the control's font, colour and alignment.
    void DrawValueText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, const Gdiplus::RectF& layout);

    int m_nValue = 0;
    int m_nMaxValue = 100;
    int m_nHeadLength = 0;
    Gdiplus::Color m_clrText = Gdiplus::Color(254, 128, 128, 128);
    BOOL m_bShowText = FALSE;
    Gdiplus::Image* m_pImageBack = nullptr;
    Gdiplus::Size m_sizeBack;
    Gdiplus::Image* m_pImageFore = nullptr;
    Gdiplus::Size m_sizeFore;
    // What the "value" attribute asked for: a maximum given after it cuts this, not the value
    // already cut by the maximum before it.
    int m_nValueAsked = 0;
};
