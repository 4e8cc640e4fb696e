// A pixel-sized GDI+ font kept between renders: made again only when its face, size or style
// changes, so a repaint finds its font instead of looking the family up again.
#pragma once
#include "core/drawing/OrvGdiplus.h"
#include "platform/Afx.h"
#include <memory>

class MadeFont {
public:
    // The font of face, size (pixels) and style; remade is set when it had to be made again.
    Gdiplus::Font* Get(const CString& face, int size, int style, BOOL& remade);

private:
    std::unique_ptr<Gdiplus::Font> m_font;
    BOOL m_made = FALSE;
    CString m_face;
    int m_size = 0;
    int m_style = 0;
};
