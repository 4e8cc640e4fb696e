// The control base with a title, a font, horizontal and vertical alignment and an owned image
// strip of equal cells; the "image" value grammar shared by every image attribute.
#pragma once
#include "core/model/CControlBase.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>

class CControlBaseFont : public CControlBase {
public:
    // Alignment words of "align" and "valign".
    enum { ALIGN_LEFT = 0, ALIGN_CENTER = 0x4000, ALIGN_RIGHT = 0x8000 };
    enum { VALIGN_TOP = 0, VALIGN_MIDDLE = 0x1000, VALIGN_BOTTOM = 0x2000 };

    CControlBaseFont(HWND hWnd, COrvObject* pParent);
    CControlBaseFont(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible = TRUE,
                     BOOL bDisable = FALSE, BOOL bResponse = TRUE, CString fontFace = CString(), int fontSize = 12,
                     int fontStyle = 0);
    ~CControlBaseFont() override;

    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    virtual void SetTitle(CString title);
    // The title: what the control shows (an edit's text).
    virtual CString GetTitle();
    virtual void SetAlign(UINT align, UINT valign);
    virtual void SetAlignment(UINT align);
    virtual void SetVAlignment(UINT valign);
    virtual void SetFont(CString face, int size, int style);
    // Both drop the current image first, so a failed load leaves the control without one.
    virtual BOOL SetImageFile(CString file);
    virtual BOOL SetImageResource(UINT resourceId, CString resourceType);

    // Sets the title and redraws the control.
    void SetControlTitle(CString title);
    // A count below 1 is taken as 1, so a cell never has a zero divisor.
    void SetImageCount(int count);
    // A resource number (tried as "PNG", then "BMP") or, with a '.', a skin file.
    BOOL SetImage(CString image);
    // The same grammar (with "skin:" names) for a picture a kind keeps beside its strip: out owns
    // the new picture; FALSE, logged, and out null when nothing loads.
    BOOL LoadImageValue(CString value, Gdiplus::Image*& out) const;

    int OnAttributeImage(CString value, BOOL bLoading);
    int OnAttributeSkin(CString value, BOOL bLoading);
    int OnAttributeFont(CString value, BOOL bLoading);

    // DrawText-style flags for GetAlignOffset: 1 centre, 2 right; 4 middle, 8 bottom.
    static UINT GetAlignFlag(UINT align);
    static UINT GetVAlignFlag(UINT valign);
    // The control's horizontal and vertical alignment as a string format's alignments.
    void ApplyAlignment(Gdiplus::StringFormat& format) const;

    CString GetFontName() const { return m_strFont; }
    int GetFontSize() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_fontStyle; }
    UINT GetAlignment() const { return m_uAlignment; }
    UINT GetVAlignment() const { return m_uVAlignment; }
    Gdiplus::Image* GetImage() const { return m_pImage; }
    CSize GetImageFrameSize() const { return m_sizeImage; }
    int GetImageCount() const { return m_nImagePicCount; }

protected:
    // The title font at its pixel size, falling back to an installed family when the face is
    // missing; null only when no font can be made (for instance a size of 0).
    std::unique_ptr<Gdiplus::Font> CreateTitleFont() const;
    void DeleteImage();
    // Frame size from the loaded image and the image count.
    void OnImageLoaded();

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth = 12;
    int m_fontStyle = 0;
    UINT m_uAlignment = ALIGN_LEFT;
    UINT m_uVAlignment = VALIGN_TOP;
    Gdiplus::Image* m_pImage = nullptr;
    CSize m_sizeImage;
    int m_nImagePicCount = 4;
};
