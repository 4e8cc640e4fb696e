// The image push button: attributes, icon, state machine, hover fade and cell rendering.
#include "controls/basic/COrvButton.h"
#include "core/drawing/CScratchImage.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// More fade steps than this cannot be told apart and would only blow up the render cache.
const int kMaxFadeCount = 100;
// Corner size kept by the nine-part stretch of a state frame.
const int kFrameEdge = 4;
// Room below a centred icon for the title.
const int kIconTitleGap = 20;

const Gdiplus::ARGB kDefaultTextColor = Gdiplus::Color::MakeARGB(255, 0, 0, 0);
const Gdiplus::ARGB kFullFormTextColor = Gdiplus::Color::MakeARGB(225, 64, 64, 64);
const Gdiplus::Color kGrey(255, 128, 128, 128);

// Copies the first cell of a strip of 32-bit pixels into every other cell, row by row.
void RepeatFirstCell(BYTE* strip, int stride, int cellBytes, int cellCount, int height) {
    for (int y = 0; y < height; ++y) {
        BYTE* row = strip + static_cast<ptrdiff_t>(y) * stride;
        for (int cell = 1; cell < cellCount; ++cell)
            memcpy(row + static_cast<ptrdiff_t>(cell) * cellBytes, row, cellBytes);
    }
}

// Rendering runs on the user-interface thread only: one strip image serves every button.
CScratchImage& StripScratch() {
    static CScratchImage scratch;
    return scratch;
}

// The title's coverage image holds the title this many pixels right and down of its place in a
// cell, so a cell that shows it moved (the pressed one) still finds every pixel it needs.
const int kCoverageMargin = 1;

// Blends colour into a cell of 32-bit BGRX pixels through per-channel coverage, the title moved
// shift pixels (0 or 1) right and down; what moves beyond the cell is dropped.
void BlendCoverage(BYTE* cell, int stride, int width, int height, const Gdiplus::BitmapData& coverage,
                   const Gdiplus::Color& colour, int shift) {
    const int opacity = colour.GetA();
    const int ink[3] = {colour.GetB(), colour.GetG(), colour.GetR()};
    const int from = kCoverageMargin - shift;  // coverage pixel under the cell's first row and column
    const int rows = std::min(height, static_cast<int>(coverage.Height) - from);
    const int columns = std::min(width, static_cast<int>(coverage.Width) - from);
    for (int y = 0; y < rows; ++y) {
        const BYTE* in =
            static_cast<const BYTE*>(coverage.Scan0) + static_cast<ptrdiff_t>(y + from) * coverage.Stride + from * 4;
        BYTE* out = cell + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < columns; ++x, in += 4, out += 4) {
            if ((in[0] | in[1] | in[2]) == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const int a = (in[k] * opacity + 127) / 255;
                out[k] = static_cast<BYTE>((ink[k] * a + out[k] * (255 - a) + 127) / 255);
            }
        }
    }
}

// GDI+ turns a clip into a region on every draw, which costs more than most of a cell's draws,
// so a look is clipped to its cell only around a draw that could reach into a neighbour.
class CellClip {
public:
    CellClip(Gdiplus::Graphics& graphics, int cellLeft, int width, int height, int drawLeft, int drawRight)
        : m_graphics(graphics), m_set(drawLeft < cellLeft || drawRight > cellLeft + width) {
        if (m_set) m_graphics.SetClip(Gdiplus::Rect(cellLeft, 0, width, height));
    }
    ~CellClip() {
        if (m_set) m_graphics.ResetClip();
    }
    CellClip(const CellClip&) = delete;
    CellClip& operator=(const CellClip&) = delete;

private:
    Gdiplus::Graphics& m_graphics;
    bool m_set;
};

void SetTitleFormat(Gdiplus::StringFormat& format) {
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
}

// Source-over of a look whose alpha is scaled by factor, onto 32-bit BGRX pixels.
void BlendLook(BYTE* dest, int destStride, const Gdiplus::BitmapData& look, float factor) {
    const int scale = static_cast<int>(factor * 256.0f + 0.5f);
    for (UINT y = 0; y < look.Height; ++y) {
        const BYTE* src = static_cast<const BYTE*>(look.Scan0) + static_cast<ptrdiff_t>(y) * look.Stride;
        BYTE* out = dest + static_cast<ptrdiff_t>(y) * destStride;
        for (UINT x = 0; x < look.Width; ++x, src += 4, out += 4) {
            const int a = (src[3] * scale + 128) >> 8;
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>((src[c] * a + out[c] * (255 - a) + 127) / 255);
        }
    }
}
}  // namespace

COrvButton::COrvButton(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_bTabStop = TRUE;
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    m_clrText = Gdiplus::Color(kDefaultTextColor);
}

COrvButton::COrvButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible, BOOL bDisable,
                       int)
    : CControlBaseFont(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_bTabStop = TRUE;
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    m_clrText = Gdiplus::Color(kFullFormTextColor);
    // A button made disabled shows its disabled look from the start.
    if (bDisable) m_enButtonState = STATE_DISABLED;
}

COrvButton::~COrvButton() { DeleteBtnImage(); }

void COrvButton::DeleteBtnImage() {
    delete m_pImageBtn;
    m_pImageBtn = nullptr;
}

BOOL COrvButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"button") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

void COrvButton::SetFadeCount(int count) {
    int clamped = std::min(std::max(count, 0), kMaxFadeCount);
    if (clamped != count)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Button %s: maxindex %d taken as %d", m_strName.GetString(), count,
                              clamped);
    // The cache holds one cell per step: a new count needs the cells rendered again.
    if (clamped != m_nMaxIndex) m_bUpdate = FALSE;
    m_nMaxIndex = clamped;
    m_nIndex = std::min(m_nIndex, m_nMaxIndex);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvButton::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetValue());
        return 1;
    }
    if (name == L"animate") {
        m_nAnimate = ParseDecimal(value);
        return 1;
    }
    if (name == L"maxindex") {
        SetFadeCount(ParseDecimal(value));
        return 1;
    }
    if (name == L"img-btn") return OnAttributeImgBtn(std::move(value), bLoading);
    if (name == L"showfocus") {
        m_bShowFocus = ParseBool(value);
        return 1;
    }
    return E_FAIL;
}

int COrvButton::OnAttributeImgBtn(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    if (value.Left(5) == L"skin:") {
        CString file = OrvSystem::GetSkin(value);
        if (file.IsEmpty()) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Button %s: icon %s is not in the skin", m_strName.GetString(),
                                  value.GetString());
            return E_FAIL;
        }
        value = file;
    }
    BOOL loaded;
    if (value.Find(L'.') < 0) {
        UINT id = static_cast<UINT>(_wtoi(value));
        loaded = SetBtnImageResource(id, L"PNG") || SetBtnImageResource(id, L"BMP");
    } else {
        loaded = SetBtnImageFile(value);
    }
    if (!loaded) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Button %s: icon %s could not be loaded", m_strName.GetString(),
                              value.GetString());
        return E_FAIL;
    }
    return bLoading ? 1 : 0;
}

BOOL COrvButton::SetBtnImageResource(UINT resourceId, CString resourceType) {
    DeleteBtnImage();
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image) || !image) return FALSE;
    m_pImageBtn = image;
    m_sizeBtnImage = Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    return TRUE;
}

BOOL COrvButton::SetBtnImageFile(CString file) {
    DeleteBtnImage();
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image) || !image) return FALSE;
    m_pImageBtn = image;
    m_sizeBtnImage = Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    return TRUE;
}

// ---- state ------------------------------------------------------------------------------------

void COrvButton::SetDisable(BOOL bDisable) {
    if ((bDisable != FALSE) == (m_bDisable != FALSE)) return;
    CControlBaseFont::SetDisable(bDisable);
    m_enButtonState = bDisable ? STATE_DISABLED : STATE_NORMAL;
    // A fade would keep its cell chosen over the disabled look; it ends here.
    if (bDisable) m_bRunTime = FALSE;
    UpdateControl(FALSE, FALSE);
}

BOOL COrvButton::OnFocus(BOOL bFocus) {
    CControlBaseFont::OnFocus(bFocus);
    if (!IsVisible() || m_bDisable) {
        // A hidden or disabled button still lets go of the focus, so a stale flag can neither
        // draw the focus frame nor let Space click it later.
        if (!bFocus && m_bIsFocus) {
            m_bIsFocus = FALSE;
            UpdateControl(TRUE, FALSE);
        }
        return FALSE;
    }
    m_bIsFocus = bFocus;
    // The focus rectangle is part of the cells.
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL COrvButton::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable || m_enButtonState == STATE_PRESSED) return FALSE;
    int state = m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    if (state == m_enButtonState) return FALSE;
    m_enButtonState = state;
    if (m_nAnimate && m_bIsVisible && (m_nIndex == 0 || m_nIndex == m_nMaxIndex)) {
        if (m_nIndex == 0) m_nIndex = m_nMaxIndex / 2;
        m_bRunTime = TRUE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point)) return FALSE;
    BOOL changed = m_enButtonState != STATE_PRESSED;
    m_enButtonState = STATE_PRESSED;
    if (m_nAnimate) {
        m_bRunTime = FALSE;
        m_nIndex = m_nMaxIndex;
    }
    m_bIsFocus = TRUE;
    if (changed) UpdateControl(FALSE, FALSE);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL COrvButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    int before = m_enButtonState;
    if (m_rc.PtInRect(point)) {
        m_enButtonState = STATE_HOVER;
        if (before == STATE_HOVER) return FALSE;
        UpdateControl(FALSE, FALSE);
        if (before == STATE_PRESSED) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    m_enButtonState = STATE_NORMAL;
    if (before == STATE_NORMAL) return FALSE;
    if (m_nAnimate) {
        m_bRunTime = TRUE;
        m_nIndex = m_nMaxIndex;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvButton::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_bIsFocus && nChar == VK_SPACE && nFlags == 0) {
        SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
        // A handler that removed the button on the press hears nothing more of it.
        if (!m_bDetached) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    return CControlBaseFont::OnControlKeyDown(nChar, nRepCnt, nFlags);
}

BOOL COrvButton::OnControlTimer() {
    if (!m_bRunTime) return FALSE;
    if (m_enButtonState == STATE_NORMAL)
        m_nIndex = std::max(m_nIndex - 1, 0);
    else if (m_enButtonState == STATE_HOVER)
        m_nIndex = std::min(m_nIndex + 1, m_nMaxIndex);
    if (m_nIndex <= 0 || m_nIndex >= m_nMaxIndex) m_bRunTime = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

int COrvButton::GetShownCell() const {
    if (m_nIndex > 0 && m_bRunTime && m_nAnimate) return 3 + std::min(m_nIndex, m_nMaxIndex);
    return m_enButtonState;
}

// ---- drawing ----------------------------------------------------------------------------------

void COrvButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    const int cellCount = m_nMaxIndex + 4;
    if (!m_bUpdate) {
        UpdateMemDC(dc, cellCount * width, height);
        if (!m_memDC.GetSafeHdc() || !m_cache.GetBitmap()) {
            // No memory for the cells: try again on the next paint.
            m_bUpdate = FALSE;
            return;
        }
        if (!RenderCells(dc, width, height)) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Button %s: its looks could not be rendered",
                                  m_strName.GetString());
            // Stale: the next paint tries again.
            m_bUpdate = FALSE;
            return;
        }
    }
    int cell = GetShownCell();
    if (cell < 0 || cell >= cellCount) cell = m_enButtonState;
    CopyCache(dc, m_rc.left, m_rc.top, width, height, cell * width, 0);
}

// The title's font, format and place, made once for all cells of one rendering.
struct COrvButton::TitleLayout {
    std::unique_ptr<Gdiplus::Font> font;
    Gdiplus::StringFormat format;
    Gdiplus::Size size;
    CPoint offset;
};

bool COrvButton::RenderCells(CDC& dc, int width, int height) {
    const int cellCount = m_nMaxIndex + 4;
    const int stripWidth = cellCount * width;
    m_memDC.SetBkMode(TRANSPARENT);
    const std::unique_ptr<TitleLayout> title = PrepareTitle(width, height);

    // Every GDI+ draw onto a device context costs a fixed price, so all looks are drawn into a
    // memory image of the strip (one image kept for all buttons) and reach the cache in one copy.
    CScratchImage& scratch = StripScratch();
    if (!scratch.Prepare(stripWidth, height)) return false;
    BYTE* bits = scratch.GetBits();
    const int stride = scratch.GetStride();
    // What lies behind the control, fetched once and repeated under every cell, so the pictures
    // blend onto it.
    scratch.GetDC().BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
    GdiFlush();
    RepeatFirstCell(bits, stride, width * 4, cellCount, height);
    if (!BlendFadeFrames(bits, stride, width, height)) return false;
    std::unique_ptr<Gdiplus::Bitmap> coverage;
    if (title && !(coverage = RenderTitleCoverage(*title, width, height))) return false;
    {
        Gdiplus::Bitmap strip(stripWidth, height, stride, PixelFormat32bppRGB, bits);
        Gdiplus::Graphics graphics(&strip);
        for (int cell = 0; cell < cellCount; ++cell) RenderCell(graphics, cell, width, height);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    if (coverage) BlendTitleIntoCells(*coverage, bits, stride, width, height);
    m_memDC.BitBlt(0, 0, stripWidth, height, &scratch.GetDC(), 0, 0, SRCCOPY);
    return true;
}

// The title drawn once, white on black, where it sits in a cell (moved by the margin): per pixel and
// channel, how much of the text colour that pixel takes.
std::unique_ptr<Gdiplus::Bitmap> COrvButton::RenderTitleCoverage(const TitleLayout& title, int width,
                                                                 int height) const {
    std::unique_ptr<Gdiplus::Bitmap> coverage(
        new Gdiplus::Bitmap(width + kCoverageMargin, height + kCoverageMargin, PixelFormat32bppRGB));
    if (coverage->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics graphics(coverage.get());
    graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::RectF layout(static_cast<float>(title.offset.x + kCoverageMargin),
                                static_cast<float>(title.offset.y + kCoverageMargin),
                                static_cast<float>(width - title.offset.x), static_cast<float>(title.size.Height));
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    if (graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), title.font.get(), layout, &title.format,
                            &white) != Gdiplus::Ok)
        return nullptr;
    graphics.Flush(Gdiplus::FlushIntentionSync);
    return coverage;
}

// The title into every cell from its coverage: grey in the disabled cell, one pixel right and down
// in the pressed cell, the text colour (with its own opacity) everywhere else.
void COrvButton::BlendTitleIntoCells(Gdiplus::Bitmap& coverage, BYTE* strip, int stride, int width, int height) const {
    const Gdiplus::Rect all(0, 0, width + kCoverageMargin, height + kCoverageMargin);
    Gdiplus::BitmapData ink;
    if (coverage.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &ink) != Gdiplus::Ok) return;
    const int cellCount = m_nMaxIndex + 4;
    for (int cell = 0; cell < cellCount; ++cell) {
        const Gdiplus::Color colour = cell == STATE_DISABLED ? kGrey : m_clrText;
        const int shift = cell == STATE_PRESSED ? 1 : 0;
        BlendCoverage(strip + static_cast<ptrdiff_t>(cell) * width * 4, stride, width, height, ink, colour, shift);
    }
    coverage.UnlockBits(&ink);
}

// The fade cells' two frames, normal fading out and hover fading in, blended straight into the
// strip's pixels: each frame is stretched once instead of once per cell through a colour matrix.
// FALSE when the stretched frames could not be made.
bool COrvButton::BlendFadeFrames(BYTE* strip, int stride, int width, int height) {
    const int fadeCount = m_nMaxIndex;
    const int frameWidth = m_sizeImage.cx, frameHeight = m_sizeImage.cy;
    // Without fade cells or a picture with frames there is nothing to blend: the fade cells keep
    // the background.
    if (fadeCount <= 0 || !m_pImage || frameWidth <= 0 || frameHeight <= 0) return true;
    // A plain stretch of each whole frame, covering the cell up to its edges.
    std::unique_ptr<Gdiplus::Bitmap> normal = StretchImagePart(m_pImage, 0, 0, frameWidth, frameHeight, width, height);
    std::unique_ptr<Gdiplus::Bitmap> hover =
        StretchImagePart(m_pImage, frameWidth, 0, frameWidth, frameHeight, width, height);
    if (!normal || !hover) return false;
    const Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData normalBits, hoverBits;
    if (normal->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &normalBits) != Gdiplus::Ok)
        return false;
    if (hover->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &hoverBits) != Gdiplus::Ok) {
        normal->UnlockBits(&normalBits);
        return false;
    }
    for (int k = 1; k <= fadeCount; ++k) {
        const float step = static_cast<float>(k) / static_cast<float>(fadeCount);
        BYTE* cell = strip + static_cast<ptrdiff_t>(3 + k) * width * 4;
        BlendLook(cell, stride, normalBits, 1.0f - step);
        BlendLook(cell, stride, hoverBits, step);
    }
    normal->UnlockBits(&normalBits);
    hover->UnlockBits(&hoverBits);
    return true;
}

void COrvButton::DrawStateFrame(Gdiplus::Graphics& graphics, int cell, int width, int height) {
    const int frameWidth = m_sizeImage.cx;
    const int frameHeight = m_sizeImage.cy;
    if (!m_pImage || frameWidth <= 0 || frameHeight <= 0) return;
    const CRect dest(cell * width, 0, (cell + 1) * width, height);
    const int srcX = cell * frameWidth;
    DrawImageFrame(graphics, m_pImage, dest, srcX, 0, frameWidth, frameHeight, kFrameEdge);
}

std::unique_ptr<COrvButton::TitleLayout> COrvButton::PrepareTitle(int width, int height) const {
    if (m_strTitle.IsEmpty()) return nullptr;
    std::unique_ptr<TitleLayout> title(new TitleLayout);
    title->font = CreateTitleFont();
    if (!title->font) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Button %s: no font for its title", m_strName.GetString());
        return nullptr;
    }
    SetTitleFormat(title->format);
    title->size = GetTextBounds(*title->font, &title->format, m_strTitle);
    title->offset = GetAlignOffset(width, height, title->size.Width, title->size.Height, GetAlignFlag(m_uAlignment),
                                   GetVAlignFlag(m_uVAlignment));
    if (m_pImageBtn) title->offset.y += m_sizeBtnImage.Height / 2;
    return title;
}

void COrvButton::RenderCell(Gdiplus::Graphics& graphics, int cell, int width, int height) {
    // A look never reaches into its neighbours, whatever the size of its picture or icon.
    const int left = cell * width;
    if (cell < 4) {
        {
            // The corners keep their size even in a cell narrower than they are.
            CellClip clip(graphics, left, width, height, left + std::min(0, width - kFrameEdge),
                          left + std::max(width, kFrameEdge));
            DrawStateFrame(graphics, cell, width, height);
        }
        if (m_bIsFocus && m_bShowFocus) {
            CellClip clip(graphics, left, width, height, left + std::min(3, width - 4), left + std::max(4, width - 3));
            Gdiplus::Pen pen(kGrey, 1.0f);
            pen.SetDashStyle(Gdiplus::DashStyleDot);
            graphics.DrawRectangle(&pen, left + 3, 3, width - 7, height - 7);
        }
    }
    if (m_pImageBtn) {
        const int shift = cell == STATE_PRESSED ? 1 : 0;
        const int iconWidth = m_sizeBtnImage.Width;
        const int iconHeight = m_sizeBtnImage.Height;
        const int x = left + (width - iconWidth) / 2 + shift;
        const int y0 = (height - iconHeight - (m_strTitle.IsEmpty() ? 0 : kIconTitleGap)) / 2;
        CellClip clip(graphics, left, width, height, x, x + iconWidth);
        graphics.DrawImage(m_pImageBtn, Gdiplus::Rect(x, y0 + shift, iconWidth, iconHeight), 0, 0, iconWidth,
                           iconHeight, Gdiplus::UnitPixel);
    }
}
