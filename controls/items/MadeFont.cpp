// Font kept between renders of the tree.
#include "controls/items/MadeFont.h"
#include "core/drawing/DrawFunctions.h"

// Sets remade to TRUE but never clears it, so one flag can collect the result of several calls.
Gdiplus::Font* MadeFont::Get(const CString& face, int size, int style, BOOL& remade) {
    if (!m_made || m_face != face || m_size != size || m_style != style) {
        m_font = CreatePixelFont(face, static_cast<Gdiplus::REAL>(size), style);
        // Set even when m_font came out null, so the same values are not tried again.
        m_made = TRUE;
        m_face = face;
        m_size = size;
        m_style = style;
        remade = TRUE;
    }
    return m_font.get();
}
