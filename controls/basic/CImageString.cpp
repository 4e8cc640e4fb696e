// The image string: mask, number setter and glyph rendering into its one-cell cache.
#include "controls/basic/CImageString.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cstdint>

// Draws a title as pictures: each title character is looked up in the mask, and its position there
// picks the glyph's column in the strip. The mask's length therefore also sets the glyph width,
// and a new mask recuts a strip that is already loaded. Numbers take the same path as text, turned
// into decimal digits first. Drawing renders into the cache only when that is out of date, then
// copies the cache to the window.
CImageString::CImageString(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) { SetNumber(0); }

CImageString::CImageString(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, UINT align, UINT valign,
                           BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, title, bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_uAlignment = align;
    m_uVAlignment = valign;
}

CImageString::CImageString(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int number, UINT align, UINT valign,
                           BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_uAlignment = align;
    m_uVAlignment = valign;
    SetNumber(number);
}

CImageString::~CImageString() = default;

BOOL CImageString::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"imgstr") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int CImageString::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"mask") return OnAttributeMask(std::move(value), bLoading);
    return E_FAIL;
}

int CImageString::OnAttributeMask(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    m_strMask = value;
    SetImageCount(m_strMask.GetLength());
    if (m_pImage) CutStrip();
    UpdateControl(TRUE, FALSE);
    return bLoading ? 1 : 0;
}

void CImageString::CutStrip() {
    // An empty mask counts as one glyph, which keeps the division below from dividing by zero.
    const int count = std::max(m_strMask.GetLength(), 1);
    const int width = static_cast<int>(m_pImage->GetWidth());
    // Whole pixels only: a strip 105 pixels wide with a 10-character mask gives glyphs of 10, and
    // the last 5 columns are never drawn.
    m_sizeImage.cx = width / count;
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    if (m_sizeImage.cx <= 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                              L"Image string %s: a strip %d pixels wide cannot hold the %d glyphs of its mask",
                              m_strName.GetString(), width, count);
}

void CImageString::SetNumber(int number) {
    CString text;
    text.Format(L"%d", number);
    SetControlTitle(text);
}

int CImageString::GetCharIndex(int i) {
    if (i < 0 || i >= m_strTitle.GetLength()) return -1;
    // A character that occurs twice in the mask always gets its first glyph.
    return m_strMask.Find(m_strTitle[i]);
}

void CImageString::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        if (!m_memDC.GetSafeHdc()) return;
        // What lies behind the control goes into the cache first, because the glyphs need not
        // cover all of it.
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        RenderGlyphs(graphics, width, height);
    }
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, 0);
}

void CImageString::RenderGlyphs(Gdiplus::Graphics& graphics, int width, int height) {
    const int fw = m_sizeImage.cx;
    const int fh = m_sizeImage.cy;
    // No picture, or a strip too narrow for its mask: only the background.
    if (!m_pImage || fw <= 0 || fh <= 0 || m_strMask.IsEmpty()) return;
    const int n = m_strTitle.GetLength();
    // A long title times a wide glyph must not overflow; it only places the first glyph.
    const int64_t textWidth = static_cast<int64_t>(n) * fw;
    int64_t x;
    // Three glyphs of 20 pixels in a control 100 wide start at 20. In one 40 wide they start at
    // -10, so both ends are cut equally; right alignment would start at -20 and lose only the
    // beginning.
    if (m_uAlignment == ALIGN_CENTER)
        x = (width - textWidth) / 2;
    else if (m_uAlignment == ALIGN_RIGHT)
        x = width - textWidth;
    else
        x = 0;
    int y = 0;
    if (m_uVAlignment == VALIGN_MIDDLE)
        y = (height - fh) / 2;
    else if (m_uVAlignment == VALIGN_BOTTOM)
        y = height - fh;
    // Glyph cells wholly outside the control are skipped, not drawn.
    for (int i = 0; i < n; ++i, x += fw) {
        if (x + fw <= 0) continue;
        if (x >= width) break;
        const int j = GetCharIndex(i);
        // A character missing from the mask draws nothing, yet x still moves on, leaving a gap one
        // glyph wide.
        if (j < 0) continue;
        graphics.DrawImage(m_pImage, Gdiplus::Rect(static_cast<int>(x), y, fw, fh), j * fw, 0, fw, fh,
                           Gdiplus::UnitPixel);
    }
}
