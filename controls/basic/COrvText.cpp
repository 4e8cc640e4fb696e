// The text control: attributes, mark setters, measuring, text state, the wheel and rendering.
// The wrapped text is measured once per title, font and width, and its glyphs are kept as a
// coverage layer; a scroll step or a hover change only composes the shown window again.
#include "controls/basic/COrvText.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

namespace {
// Glyph layers larger than this are not kept whole: only the rows in view are rendered.
const long long kMaxGlyphBytes = 96LL * 1024 * 1024;
// The shadow lies one pixel right of and below the text.
const int kShadowShift = 1;
// Room between the picture and the text.
const int kPictureGap = 5;
// Lines per measured run, the unit the glyphs are rendered in. A run is drawn with the runs beside
// it, and GDI+ spends on every character it lays out whether or not the clip shows it, so drawing
// one run costs about three runs' characters: a run small enough keeps a timer tick short, yet the
// two lines on either side still hold every glyph that may reach into its rows.
const int kRunLines = 2;
// Characters measured for a run at first, and how much text must follow its last line.
const int kRunChars = 512;
const int kRunLookahead = 256;
// Time a timer tick may spend rendering ahead: runs are rendered while the next one, costing what
// the last one did, still ends within it; the first run of a tick is always rendered.
const std::chrono::microseconds kAheadBudget(6000);

void SetTextFormat(Gdiplus::StringFormat& format, UINT align, UINT valign) {
    format.SetAlignment(align == CControlBaseFont::ALIGN_CENTER  ? Gdiplus::StringAlignmentCenter
                        : align == CControlBaseFont::ALIGN_RIGHT ? Gdiplus::StringAlignmentFar
                                                                 : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(valign == CControlBaseFont::VALIGN_MIDDLE   ? Gdiplus::StringAlignmentCenter
                            : valign == CControlBaseFont::VALIGN_BOTTOM ? Gdiplus::StringAlignmentFar
                                                                        : Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

// (v + 127) / 255 rounded the same way for every v in 0 .. 255 x 255, without a division.
inline int Div255(int v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// Where the mark begins in the title, or -1 when there is no marked part.
int FindMark(const CString& title, const CString& mark, int start) {
    if (mark.IsEmpty() || start < 0 || start > title.GetLength()) return -1;
    return title.Find(mark, start);
}

#if defined(__SSE2__)
// Div255 per lane: with u = v + 128, (u + (u >> 8)) >> 8 is (u * 257) >> 16.
__m128i Div255Lanes(__m128i v) { return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257)); }

// BlendInk for two pixels as 16-bit lanes: coverage c, pixel p, the ink with 0 for alpha.
__m128i BlendLanes(__m128i c, __m128i p, __m128i ink, int opacity) {
    const __m128i weight =
        opacity == 255 ? c : Div255Lanes(_mm_mullo_epi16(c, _mm_set1_epi16(static_cast<short>(opacity))));
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), weight);
    return Div255Lanes(_mm_add_epi16(_mm_mullo_epi16(ink, weight), _mm_mullo_epi16(p, rest)));
}
#endif

// One colour (ink in B, G, R order) through per-channel coverage onto count pixels: per channel
// the coverage weighed by the opacity is w, and a pixel p becomes (ink w + p (255 - w)) / 255, each
// division rounded by Div255; the alpha byte is kept. The vector path computes the very same
// integers four pixels at a time (every intermediate fits 16 unsigned bits), and a pixel of no
// coverage comes out of it as it went in, so it needs no branch.
void BlendInk(const uint32_t* cover, uint32_t* pixels, int count, const int ink[3], int opacity) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
    const __m128i inkLanes =
        _mm_setr_epi16(static_cast<short>(ink[0]), static_cast<short>(ink[1]), static_cast<short>(ink[2]), 0,
                       static_cast<short>(ink[0]), static_cast<short>(ink[1]), static_cast<short>(ink[2]), 0);
    for (; x + 4 <= count; x += 4) {
        const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + x)), channels);
        // Gaps between glyphs inside a span: four uncovered pixels stay as they are.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(c, zero)) == 0xFFFF) continue;
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i lo = BlendLanes(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(p, zero), inkLanes, opacity);
        const __m128i hi = BlendLanes(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(p, zero), inkLanes, opacity);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x) {
        const uint32_t c = cover[x];
        if ((c & 0x00FFFFFFu) == 0) continue;
        uint32_t p = pixels[x];
        for (int k = 0; k < 3; ++k) {
            const int weight = Div255(static_cast<int>((c >> (8 * k)) & 0xFF) * opacity);
            const int channel = static_cast<int>((p >> (8 * k)) & 0xFF);
            const uint32_t blended = static_cast<uint32_t>(Div255(ink[k] * weight + channel * (255 - weight)));
            p = (p & ~(0xFFu << (8 * k))) | blended << (8 * k);
        }
        pixels[x] = p;
    }
}
}  // namespace

COrvText::COrvText(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) { Init(); }

COrvText::COrvText(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, Gdiplus::Color clrText,
                   BOOL bVisible, BOOL bDisable, BOOL bResponse, CString fontFace, int fontSize, int fontStyle)
    : CControlBaseFont(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable, bResponse, std::move(fontFace),
                       fontSize, fontStyle) {
    Init();
    m_clrText = clrText;
}

void COrvText::Init() {
    SetImageCount(1);
    m_pScroll = new (std::nothrow) COrvScrollVertical(m_hWnd, this, 1, CRect(-8, 0, 0, 0), TRUE);
    if (m_pScroll)
        AddControl(m_pScroll);
    else
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %u: no memory for its scroll bar", m_uID);
}

COrvText::~COrvText() = default;

BOOL COrvText::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"text") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvText::SetAttribute(CString name, CString value, BOOL bLoading) {
    // A name the base takes is handed down without copies: no text attribute shares it.
    const bool base = IsBaseAttribute(name) != FALSE;
    int result = base ? CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading)
                      : CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) {
        // The title, font or alignment may have changed under the kept measurement.
        TitleChanged();
        return result;
    }
    if (base) return E_FAIL;
    if (name == L"img-scroll") return OnAttributeImgScroll(std::move(value), bLoading);
    if (name == L"scroll-width") {
        int width = ParseDecimal(value);
        if (width < 0) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: scroll-width %d taken as 0",
                                  m_strName.GetString(), width);
            width = 0;
        }
        m_nScrollWidth = width;
        return 1;
    }
    if (name == L"crtext" || name == L"crmark") {
        Gdiplus::Color& colour = name == L"crtext" ? m_clrText : m_clrMark;
        colour = value.Find(L',') < 0 ? ParseHexColor(value) : ParseColor(value, colour.GetValue());
        return 1;
    }
    if (name == L"crhover" || name == L"crshadow" || name == L"crback") {
        if (value.IsEmpty()) return E_FAIL;
        const Gdiplus::Color colour = ParseColor(value, Gdiplus::Color::MakeARGB(0, 0, 0, 0));
        if (name == L"crhover") {
            m_clrHover = colour;
            m_bHoverSet = TRUE;
        } else if (name == L"crshadow") {
            m_clrShadow = colour;
            m_bShadowSet = TRUE;
        } else {
            m_clrBack = colour;
            m_bBackSet = true;
        }
        return 1;
    }
    if (name == L"mask") {
        COrvObject::ExpandString(value);
        m_strMark = value;
        ++m_nMarkVersion;
        return 1;
    }
    if (name == L"bk-transparent") {
        const int percent = ParseDecimal(value);
        m_nBkTransparent = std::min(std::max(percent, 0), 100);
        if (m_nBkTransparent != percent)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: bk-transparent %d taken as %d",
                                  m_strName.GetString(), percent, m_nBkTransparent);
        return 1;
    }
    return E_FAIL;
}

int COrvText::OnAttributeImgScroll(CString value, BOOL bLoading) {
    if (value.IsEmpty() || !m_pScroll) return E_FAIL;
    if (value.Left(5) == L"skin:") {
        CString file = OrvSystem::GetSkin(value);
        if (file.IsEmpty()) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: scroll image %s is not in the skin",
                                  m_strName.GetString(), value.GetString());
            return E_FAIL;
        }
        value = file;
    }
    if (!m_pScroll->SetImage(value)) return E_FAIL;
    m_bScrollLaidOut = TRUE;
    return bLoading ? 1 : 0;
}

// ---- setters ----------------------------------------------------------------------------------

void COrvText::SetTitle(CString title) {
    CControlBaseFont::SetTitle(std::move(title));
    TitleChanged();
}

void COrvText::SetFont(CString face, int size, int style) {
    CControlBaseFont::SetFont(std::move(face), size, style);
    TitleChanged();
}

BOOL COrvText::SetImageFile(CString file) {
    const BOOL loaded = CControlBaseFont::SetImageFile(std::move(file));
    TitleChanged();
    return loaded;
}

BOOL COrvText::SetImageResource(UINT resourceId, CString resourceType) {
    const BOOL loaded = CControlBaseFont::SetImageResource(resourceId, std::move(resourceType));
    TitleChanged();
    return loaded;
}

void COrvText::SetMarkText(CString title, CString markText, Gdiplus::Color markColor, int markStart) {
    if (title == m_strTitle && markText == m_strMark && markColor.GetValue() == m_clrMark.GetValue() &&
        markStart == m_nMarkStart)
        return;
    if (title != m_strTitle) {
        m_strTitle = std::move(title);
        TitleChanged();
    }
    if (markText != m_strMark || markStart != m_nMarkStart) ++m_nMarkVersion;
    m_strMark = std::move(markText);
    m_clrMark = markColor;
    m_nMarkStart = markStart;
    UpdateControl(TRUE, FALSE);
}

void COrvText::SetMarkText(CString markText, Gdiplus::Color markColor, int markStart) {
    SetMarkText(m_strTitle, std::move(markText), markColor, markStart);
}

void COrvText::SetMarkText(CString title, CString markText) {
    SetMarkText(std::move(title), std::move(markText), m_clrMark, m_nMarkStart);
}

void COrvText::SetMarkText(CString markText) { SetMarkText(m_strTitle, std::move(markText), m_clrMark, m_nMarkStart); }

void COrvText::SetControlRect(CRect rc) {
    m_rc = rc;
    if (m_bScrollLaidOut && m_pScroll)
        m_pScroll->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
}

// ---- messages, state and the wheel -------------------------------------------------------------

LRESULT COrvText::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT COrvText::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uID == 1 && uMsg == MSG_SCROLL_CHANGE) RequestScrollRepaint();
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}

void COrvText::RequestScrollRepaint() {
    m_bScrollRequest = true;
    UpdateControl(TRUE, FALSE);
    m_bScrollRequest = false;
}

UINT COrvText::SetUpdate(BOOL bUpdate, COLORREF clr) {
    if (!bUpdate && !m_bScrollRequest) m_bViewKept = false;
    return CControlBaseFont::SetUpdate(bUpdate, clr);
}

BOOL COrvText::OnControlScroll(BOOL, UINT nFlags, CPoint) {
    EnsureMeasured();
    if (!m_pScroll || !m_pScroll->IsVisible()) return FALSE;
    if (m_pScroll->ScrollRow(nFlags == 1 ? 1 : -1)) RequestScrollRepaint();
    return TRUE;
}

BOOL COrvText::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable || m_nTextState == STATE_PRESSED) return FALSE;
    const int state = m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    if (state == m_nTextState) return FALSE;
    m_nTextState = state;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL COrvText::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point) || m_nTextState == STATE_PRESSED) return FALSE;
    m_nTextState = STATE_PRESSED;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL COrvText::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int state = m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    if (state == m_nTextState) return FALSE;
    m_nTextState = state;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// ---- measuring --------------------------------------------------------------------------------

int COrvText::PictureLeft() const { return m_pImage ? static_cast<int>(m_pImage->GetWidth()) + kPictureGap : 0; }

int COrvText::GetLayoutWidth() const {
    const int width = m_rc.Width() - PictureLeft() - (m_bScrollLaidOut ? m_nScrollWidth : 0);
    // GDI+ takes a width of 0 as no wrapping at all; the narrowest layout is one pixel.
    return std::max(width, 1);
}

COrvText::LayoutKey COrvText::CurrentKey() const {
    LayoutKey key;
    key.titleVersion = m_nTitleVersion;
    key.face = m_strFont;
    key.size = m_nFontWidth;
    key.style = m_fontStyle;
    key.align = m_uAlignment;
    key.valign = m_uVAlignment;
    key.x0 = PictureLeft();
    key.layoutWidth = GetLayoutWidth();
    key.height = m_rc.Height();
    key.markVersion = m_nMarkVersion;
    return key;
}

bool COrvText::IsCurrent(const LayoutKey& key) const {
    return key.titleVersion == m_nTitleVersion && key.size == m_nFontWidth && key.style == m_fontStyle &&
           key.align == m_uAlignment && key.valign == m_uVAlignment && key.x0 == PictureLeft() &&
           key.layoutWidth == GetLayoutWidth() && key.height == m_rc.Height() && key.markVersion == m_nMarkVersion &&
           key.face == m_strFont;
}

float COrvText::MeasureRuns(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                            const Gdiplus::StringFormat& format) {
    m_runs.clear();
    const WCHAR* text = m_strTitle.GetString();
    const int length = m_strTitle.GetLength();
    const Gdiplus::REAL width = static_cast<Gdiplus::REAL>(GetLayoutWidth());
    Gdiplus::RectF line;
    if (graphics.MeasureString(L"Ag", 2, &font, Gdiplus::RectF(0, 0, width, 0), &format, &line) != Gdiplus::Ok ||
        line.Height <= 0)
        return 0;
    // A layout of kRunLines lines and a half takes kRunLines whole lines.
    const Gdiplus::RectF runLayout(0, 0, width, line.Height * (kRunLines + 0.5f));
    float y = 0;
    int start = 0, span = kRunChars;
    while (start < length) {
        const int count = std::min(span, length - start);
        Gdiplus::RectF box;
        INT fitted = 0, lines = 0;
        if (graphics.MeasureString(text + start, count, &font, runLayout, &format, &box, &fitted, &lines) !=
            Gdiplus::Ok) {
            m_runs.clear();
            return 0;
        }
        // The run's last line is only known to break as it does in the whole title when some text
        // follows it in what was measured: else measure a longer piece.
        const int follow = std::max(kRunLookahead, lines > 0 ? 2 * fitted / lines : 0);
        if (start + count < length && fitted + follow > count && span < length) {
            span = span > length / 2 ? length : span * 2;
            continue;
        }
        if (fitted <= 0) fitted = count;  // no line fits: the rest as one run, so this ends
        // The run's height from a layout without a bottom, as one measurement of the whole would
        // sum it.
        if (graphics.MeasureString(text + start, fitted, &font, Gdiplus::RectF(0, 0, width, 0), &format, &box) !=
            Gdiplus::Ok) {
            m_runs.clear();
            return 0;
        }
        TextRun run;
        run.start = start;
        run.y = y;
        m_runs.push_back(run);
        y += std::max(box.Height, 0.0f);
        start += fitted;
    }
    return y;
}

int COrvText::CalcTextHeight() {
    const int h = m_rc.Height();
    int textHeight = 0;
    m_fTextBox = 0;
    std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
    if (!font) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: no font of size %d", m_strName.GetString(),
                              m_nFontWidth);
    } else if (!m_strTitle.IsEmpty()) {
        Gdiplus::StringFormat format;
        SetTextFormat(format, m_uAlignment, m_uVAlignment);
        // Measured in the very width the text is drawn in, so the range is what is shown; run by
        // run, each a few lines, because GDI+ lays out every line against all the text after it.
        HDC screen = ::CreateCompatibleDC(nullptr);
        if (screen) {
            {
                Gdiplus::Graphics graphics(screen);
                graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
                m_fTextBox = MeasureRuns(graphics, *font, format);
            }
            ::DeleteDC(screen);
            const double rows = std::ceil(static_cast<double>(m_fTextBox));
            textHeight = rows >= INT32_MAX ? INT32_MAX : static_cast<int>(std::max(rows, 0.0));
        }
    }
    if (m_fTextBox <= 0) m_runs.clear();
    m_nTextHeight = textHeight;
    m_measuredKey = CurrentKey();
    m_bMeasured = true;
    if (m_pScroll) {
        const BOOL show = textHeight > h;
        // Measuring runs while drawing: the bar is drawn right after the text in the same paint.
        if ((m_pScroll->GetShow() != FALSE) != (show != FALSE)) m_pScroll->SetVisible(show);
        if (m_pScroll->GetScrollMaxRange() != textHeight) m_pScroll->SetScrollMaxRange(textHeight);
    }
    m_nContentHeight = std::max(textHeight, h);
    return m_nContentHeight;
}

void COrvText::EnsureMeasured() {
    if (!m_bMeasured || !IsCurrent(m_measuredKey)) CalcTextHeight();
}

int COrvText::GetScrollOffset() const {
    const int h = m_rc.Height();
    if (!m_pScroll || m_nContentHeight <= h) return 0;
    const int range = m_pScroll->GetScrollMaxRange();
    if (range <= 0) return 0;
    const int pos = std::min(std::max(m_pScroll->GetScrollCurrentPos(), 0), range);
    return static_cast<int>(static_cast<int64_t>(m_nContentHeight - h) * pos / range);
}

// ---- rendering --------------------------------------------------------------------------------

void COrvText::DrawControl(CDC& dc, CRect) {
    const int w = m_rc.Width(), h = m_rc.Height();
    if (w <= 0 || h <= 0) return;
    EnsureMeasured();
    if (!m_render) {
        m_render.reset(new (std::nothrow) Rendering);
        if (!m_render) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: no memory for its drawing",
                                  m_strName.GetString());
            // The next paint tries again.
            m_bUpdate = FALSE;
            return;
        }
    }
    if (!m_bUpdate) {
        const BOOL composed = Compose(dc, GetScrollOffset());
        // The layers' DCs serve only while they are drawn into; between renderings each layer is
        // its image alone.
        m_render->glyphs.EndDrawing();
        m_render->markGlyphs.EndDrawing();
        m_render->view.EndDrawing();
        if (!composed) {
            // Stale: the next paint tries again.
            m_bUpdate = FALSE;
            return;
        }
        m_bUpdate = TRUE;
    }
    // The window's rows from m_nViewTop down, then those from the image's top.
    const int top = m_nViewTop < h ? m_nViewTop : 0;
    m_render->view.CopyTo(dc.GetSafeHdc(), m_rc.left, m_rc.top, w, h - top, 0, top);
    if (top > 0) m_render->view.CopyTo(dc.GetSafeHdc(), m_rc.left, m_rc.top + h - top, w, top, 0, 0);
}

BYTE* COrvText::ViewRow(int y) const {
    const int h = m_render->view.GetHeight();
    return m_render->view.GetBits() + static_cast<ptrdiff_t>((y + m_nViewTop) % h) * m_render->view.GetStride();
}

bool COrvText::ViewKey::operator==(const ViewKey& o) const {
    return rc == o.rc && state == o.state && hover == o.hover && shadow == o.shadow && back == o.back &&
           marked == o.marked && text == o.text && hoverColour == o.hoverColour && shadowColour == o.shadowColour &&
           markColour == o.markColour && backColour == o.backColour && bkTransparent == o.bkTransparent &&
           glyphGeneration == o.glyphGeneration;
}

COrvText::ViewKey COrvText::CurrentViewKey() const {
    ViewKey key;
    key.rc = m_rc;
    key.state = m_nTextState;
    key.hover = m_bHoverSet != FALSE;
    key.shadow = m_bShadowSet != FALSE;
    key.back = m_bBackSet;
    key.marked = m_bMarked;
    key.text = m_clrText.GetValue();
    key.hoverColour = m_clrHover.GetValue();
    key.shadowColour = m_clrShadow.GetValue();
    key.markColour = m_clrMark.GetValue();
    key.backColour = m_clrBack.GetValue();
    key.bkTransparent = m_nBkTransparent;
    key.glyphGeneration = m_nGlyphGeneration;
    return key;
}

BOOL COrvText::Compose(CDC& dc, int offset) {
    const int w = m_rc.Width(), h = m_rc.Height();
    if (m_bViewKept && m_render->view.IsReady() && m_render->view.GetWidth() == w && m_render->view.GetHeight() == h &&
        ScrollView(offset))
        return TRUE;
    m_bViewKept = false;
    m_nViewTop = 0;
    if (!m_render->view.Prepare(w, h)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: no %d x %d surface", m_strName.GetString(), w,
                              h);
        return FALSE;
    }
    CDC& view = m_render->view.GetDC();
    // Background of the shown window.
    if (m_bBackSet && m_clrBack.GetA() == 255) {
        view.FillSolidRect(0, 0, w, h, m_clrBack.ToCOLORREF());
    } else if (m_bBackSet) {
        // A see-through back colour lies over what is beneath the control.
        view.BitBlt(0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(view.GetSafeHdc());
        Gdiplus::SolidBrush brush(m_clrBack);
        graphics.FillRectangle(&brush, 0, 0, w, h);
    } else if (m_nBkTransparent <= 0) {
        view.BitBlt(0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
    } else {
        view.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        DrawVerticalFade(view, dc, CRect(0, 0, w, h), m_rc, m_nBkTransparent, m_nBkTransparent);
    }
    // The picture sits in the text's own coordinates, so it scrolls with the text.
    if (m_pImage) {
        const int pw = static_cast<int>(m_pImage->GetWidth()), ph = static_cast<int>(m_pImage->GetHeight());
        const int y = (h - ph) / 2 - offset;
        if (y < h && y + ph > 0) {
            Gdiplus::Graphics graphics(view.GetSafeHdc());
            graphics.DrawImage(m_pImage, Gdiplus::Rect(0, y, pw, ph), 0, 0, pw, ph, Gdiplus::UnitPixel);
        }
    }
    m_nComposedRows = h;
    if (m_strTitle.IsEmpty()) return TRUE;
    if (!EnsureGlyphs(std::max(offset - kShadowShift, 0), h + kShadowShift)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text control %s: its text could not be rendered",
                              m_strName.GetString());
        return TRUE;  // the background stands; nothing more will come of trying again
    }
    GdiFlush();
    // A background alike on every row, with no picture on it, moves with a scroll unchanged: the
    // rows still in view can then be shifted rather than blended again.
    bool alike = !m_pImage;
    const size_t rowBytes = static_cast<size_t>(m_render->view.GetStride());
    for (int y = 1; alike && y < h; ++y)
        alike =
            memcmp(m_render->view.GetBits(),
                   m_render->view.GetBits() + static_cast<ptrdiff_t>(y) * m_render->view.GetStride(), rowBytes) == 0;
    if (alike) {
        try {
            const uint32_t* first = reinterpret_cast<const uint32_t*>(m_render->view.GetBits());
            m_render->backRow.assign(first, first + w);
        } catch (const std::bad_alloc&) {
            alike = false;
        }
    }
    if (m_bShadowSet) {
        BlendLayer(m_render->glyphs, offset, kShadowShift, m_clrShadow, 0, h);
        if (m_bMarked) BlendLayer(m_render->markGlyphs, offset, kShadowShift, m_clrShadow, 0, h);
    }
    const bool hover = !m_bMarked && m_nTextState == STATE_HOVER && m_bHoverSet;
    BlendLayer(m_render->glyphs, offset, 0, hover ? m_clrHover : m_clrText, 0, h);
    if (m_bMarked) BlendLayer(m_render->markGlyphs, offset, 0, m_clrMark, 0, h);
    m_bViewKept = alike;
    m_render->viewKey = CurrentViewKey();
    m_nViewOffset = offset;
    return TRUE;
}

BOOL COrvText::ScrollView(int offset) {
    const int w = m_rc.Width(), h = m_rc.Height();
    const int moved = offset - m_nViewOffset;
    if (moved <= -h || moved >= h || m_strTitle.IsEmpty() || static_cast<int>(m_render->backRow.size()) != w)
        return FALSE;
    if (!(CurrentViewKey() == m_render->viewKey)) return FALSE;
    if (!EnsureGlyphs(std::max(offset - kShadowShift, 0), h + kShadowShift)) return FALSE;
    // Rendering the rows now in view may have made the layer anew.
    if (!(CurrentViewKey() == m_render->viewKey)) return FALSE;
    GdiFlush();
    // The rows kept stay where they are: the window's top moves round the image instead, and the
    // rows that came into view take the places of those that left it.
    int from = 0, to = 0;  // the rows that came into view
    if (moved > 0) {
        m_nViewTop = (m_nViewTop + moved) % h;
        from = h - moved;
        to = h;
    } else if (moved < 0) {
        m_nViewTop = (m_nViewTop + moved + h) % h;
        from = 0;
        to = -moved;
    }
    for (int y = from; y < to; ++y)
        memcpy(ViewRow(y), m_render->backRow.data(), static_cast<size_t>(w) * sizeof(uint32_t));
    if (m_bShadowSet) {
        BlendLayer(m_render->glyphs, offset, kShadowShift, m_clrShadow, from, to);
        if (m_bMarked) BlendLayer(m_render->markGlyphs, offset, kShadowShift, m_clrShadow, from, to);
    }
    const bool hover = !m_bMarked && m_nTextState == STATE_HOVER && m_bHoverSet;
    BlendLayer(m_render->glyphs, offset, 0, hover ? m_clrHover : m_clrText, from, to);
    if (m_bMarked) BlendLayer(m_render->markGlyphs, offset, 0, m_clrMark, from, to);
    m_nViewOffset = offset;
    m_nComposedRows = to - from;
    return TRUE;
}

BOOL COrvText::EnsureGlyphs(int first, int count) {
    const bool current = m_bGlyphsValid && IsCurrent(m_render->glyphKey);
    const int w = m_rc.Width();
    const int rows = std::max(m_nContentHeight, m_rc.Height()) + kShadowShift;
    // A text too tall to keep whole is rendered for the rows in view only, each time they move.
    const bool whole = static_cast<long long>(w) * rows * 4 <= kMaxGlyphBytes;
    const bool byRuns = !m_runs.empty() && FindMark(m_strTitle, m_strMark, m_nMarkStart) < 0;
    if (!byRuns) {
        if (current && first >= m_nGlyphTop && first + count <= m_nGlyphTop + m_render->glyphs.GetHeight()) return TRUE;
        m_bGlyphsValid = false;
        m_nRunsLeft = 0;
        ++m_nGlyphGeneration;
        const int top = whole ? 0 : first;
        if (!RenderGlyphs(top, whole ? rows : count)) return FALSE;
        m_render->glyphKey = CurrentKey();
        m_nGlyphTop = top;
        m_bGlyphsValid = true;
        return TRUE;
    }
    if (!current || (!whole && (first < m_nGlyphTop || first + count > m_nGlyphTop + m_render->glyphs.GetHeight()))) {
        // A new layer: whole, its runs rendered as they come into view, or the band in view.
        m_bGlyphsValid = false;
        m_bMarked = false;
        ++m_nGlyphGeneration;
        m_render->runFont.reset();
        m_render->markGlyphs.Release();
        if (!m_render->glyphs.Prepare(w, whole ? rows : count)) return FALSE;
        if (!m_render->glyphs.IsFresh()) m_render->glyphs.Clear();
        m_render->runDrawn.assign(m_runs.size(), 0);
        m_nRunsLeft = whole ? static_cast<int>(m_runs.size()) : 0;
        m_nGlyphTop = whole ? 0 : first;
        m_render->glyphKey = CurrentKey();
        m_bGlyphsValid = true;
    }
    // The runs whose rows meet first .. first + count, and among them each stretch not yet drawn.
    const int n = static_cast<int>(m_runs.size());
    const Gdiplus::REAL top = LinesTop();
    if (whole && !RunsDrawn(first, count)) {
        // Rendering a stretch pays for the runs beside it as well: a view's height more on either
        // side is rendered with it, so a scroll renders seldom and in few pieces.
        first = std::max(first - count, 0);
        count = std::min(count * 3, m_render->glyphs.GetHeight() - first);
    }
    int from = 0;
    while (from + 1 < n && top + m_runs[from + 1].y <= static_cast<Gdiplus::REAL>(first)) ++from;
    for (int i = from; i < n && top + m_runs[i].y < static_cast<Gdiplus::REAL>(first + count);) {
        if (m_render->runDrawn[i]) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && !m_render->runDrawn[last + 1] &&
               top + m_runs[last + 1].y < static_cast<Gdiplus::REAL>(first + count))
            ++last;
        if (!DrawRuns(i, last)) return FALSE;
        i = last + 1;
    }
    return TRUE;
}

BOOL COrvText::DrawRuns(int firstRun, int lastRun) {
    if (!RenderRuns(firstRun, lastRun)) {
        m_bGlyphsValid = false;
        m_nRunsLeft = 0;
        return FALSE;
    }
    for (int k = firstRun; k <= lastRun; ++k) m_render->runDrawn[k] = 1;
    // A layer made as a band counts none left; a whole one counts down to none.
    m_nRunsLeft = std::max(m_nRunsLeft - (lastRun - firstRun + 1), 0);
    return TRUE;
}

BOOL COrvText::OnControlTimer() {
    const int n = static_cast<int>(m_runs.size());
    if (!m_bIsVisible || m_nRunsLeft <= 0 || !m_render || !m_bGlyphsValid ||
        static_cast<int>(m_render->runDrawn.size()) != n || !m_render->glyphs.IsReady() ||
        !IsCurrent(m_render->glyphKey))
        return FALSE;
    // The run at the view's top and the one at its bottom; the nearest undrawn run below the view
    // comes first (the wheel mostly goes down), then the nearest above, at equal distance.
    const Gdiplus::REAL top = LinesTop();
    const int offset = GetScrollOffset(), h = m_rc.Height();
    auto runAt = [&](int row) {
        int lo = 0, hi = n - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (top + m_runs[mid].y <= static_cast<Gdiplus::REAL>(row))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    const int upper = runAt(offset), lower = runAt(offset + h);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::duration last = Clock::duration::zero();
    int d = 0;
    while (m_nRunsLeft > 0) {
        int next = -1;
        for (; d < n && next < 0; ++d) {
            const int below = lower + d, above = upper - d;
            if (below < n && !m_render->runDrawn[below])
                next = below;
            else if (above >= 0 && !m_render->runDrawn[above])
                next = above;
        }
        if (next < 0) {
            m_nRunsLeft = 0;
            break;
        }
        // The distance found may hold a run on the other side as well.
        --d;
        const Clock::time_point before = Clock::now();
        if (!DrawRuns(next, next)) break;
        const Clock::time_point after = Clock::now();
        last = after - before;
        if (after - start + last > kAheadBudget) break;
    }
    // What is shown is unchanged: the tick asks for no repaint.
    return FALSE;
}

bool COrvText::RunsDrawn(int first, int count) const {
    const Gdiplus::REAL top = LinesTop();
    const int n = static_cast<int>(m_runs.size());
    for (int i = 0; i < n && top + m_runs[i].y < static_cast<Gdiplus::REAL>(first + count); ++i) {
        const float next = i + 1 < n ? m_runs[i + 1].y : m_fTextBox;
        if (top + next > static_cast<Gdiplus::REAL>(first) && !m_render->runDrawn[i]) return false;
    }
    return true;
}

Gdiplus::REAL COrvText::LinesTop() const {
    const Gdiplus::REAL h = static_cast<Gdiplus::REAL>(m_rc.Height());
    if (m_uVAlignment == VALIGN_MIDDLE) return (h - m_fTextBox) / 2;
    if (m_uVAlignment == VALIGN_BOTTOM) return h - m_fTextBox;
    return 0;
}

BOOL COrvText::RenderRuns(int firstRun, int lastRun) {
    const int n = static_cast<int>(m_runs.size());
    // Made once per layer: a font costs GDI+ a look-up of its family, a good part of a small run.
    if (!m_render->runFont) m_render->runFont = CreateTitleFont();
    const Gdiplus::Font* font = m_render->runFont.get();
    if (!font) return FALSE;
    Gdiplus::StringFormat lines;
    SetTextFormat(lines, m_uAlignment, VALIGN_TOP);
    // A glyph may reach past its line into the next run's rows: the runs beside are drawn too, and
    // the clip keeps every row to the one drawing that also reaches it in the whole title.
    const int from = std::max(firstRun - 1, 0), to = std::min(lastRun + 1, n - 1);
    const int begin = m_runs[from].start;
    const int end = to + 1 < n ? m_runs[to + 1].start : m_strTitle.GetLength();
    const float bottom = to + 1 < n ? m_runs[to + 1].y : m_fTextBox;
    const Gdiplus::REAL top = LinesTop() - static_cast<Gdiplus::REAL>(m_nGlyphTop);
    auto edge = [&](int run) { return static_cast<int>(std::floor(top + m_runs[run].y)); };
    const int layerRows = m_render->glyphs.GetHeight();
    const int clipTop = firstRun == 0 ? 0 : std::max(edge(firstRun), 0);
    const int clipBottom = lastRun + 1 >= n ? layerRows : std::min(edge(lastRun + 1), layerRows);
    if (clipBottom <= clipTop) return TRUE;
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::Graphics graphics(m_render->glyphs.GetDC().GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetClip(Gdiplus::Rect(0, clipTop, m_render->glyphs.GetWidth(), clipBottom - clipTop));
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(PictureLeft()), top + m_runs[from].y,
                                static_cast<Gdiplus::REAL>(GetLayoutWidth()), bottom - m_runs[from].y + 1);
    if (graphics.DrawString(m_strTitle.GetString() + begin, end - begin, font, layout, &lines, &white) != Gdiplus::Ok)
        return FALSE;
    m_render->glyphs.FindInk(clipTop, clipBottom);
    return TRUE;
}

BOOL COrvText::RenderGlyphs(int top, int rows) {
    const int w = m_rc.Width();
    std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
    if (!font) return FALSE;
    Gdiplus::StringFormat format;
    SetTextFormat(format, m_uAlignment, m_uVAlignment);
    const int markAt = FindMark(m_strTitle, m_strMark, m_nMarkStart);
    m_bMarked = markAt >= 0;
    auto prepare = [&](CTextLayer& layer) {
        if (!layer.Prepare(w, rows)) return false;
        if (!layer.IsFresh()) layer.Clear();
        return true;
    };
    if (!prepare(m_render->glyphs)) return FALSE;
    if (m_bMarked ? !prepare(m_render->markGlyphs) : false) return FALSE;
    if (!m_bMarked) m_render->markGlyphs.Release();

    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    const Gdiplus::REAL x0 = static_cast<Gdiplus::REAL>(PictureLeft());
    const Gdiplus::REAL y0 = static_cast<Gdiplus::REAL>(-top);
    Gdiplus::Status status;
    {
        Gdiplus::Graphics graphics(m_render->glyphs.GetDC().GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        if (!m_bMarked) {
            // The text lies where a layout of the control's height places it, and none of it is cut
            // below: the lines are laid out in a box of their own height, placed by the vertical
            // alignment (some GDI+ builds drop the lines beyond a layout's height despite NoClip).
            Gdiplus::StringFormat lines;
            SetTextFormat(lines, m_uAlignment, VALIGN_TOP);
            const Gdiplus::REAL top = LinesTop();
            const Gdiplus::RectF layout(x0, y0 + top, static_cast<Gdiplus::REAL>(GetLayoutWidth()), m_fTextBox + 1);
            status =
                graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), font.get(), layout, &lines, &white);
        } else {
            // A marked title is drawn in three pieces from points, without wrapping.
            const CString left = m_strTitle.Left(markAt);
            const CString right = m_strTitle.Mid(markAt + m_strMark.GetLength());
            const int wL = GetTextBounds(*font, &format, left).Width;
            const int wM = GetTextBounds(*font, &format, m_strMark).Width;
            status = graphics.DrawString(left.GetString(), left.GetLength(), font.get(), Gdiplus::PointF(x0, y0),
                                         &format, &white);
            if (status == Gdiplus::Ok)
                status = graphics.DrawString(right.GetString(), right.GetLength(), font.get(),
                                             Gdiplus::PointF(x0 + wL + wM + 4, y0), &format, &white);
            if (status == Gdiplus::Ok) {
                Gdiplus::Graphics mark(m_render->markGlyphs.GetDC().GetSafeHdc());
                mark.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
                status = mark.DrawString(m_strMark.GetString(), m_strMark.GetLength(), font.get(),
                                         Gdiplus::PointF(x0 + wL + 2, y0), &format, &white);
            }
        }
    }
    if (status != Gdiplus::Ok) return FALSE;
    m_render->glyphs.FindInk(0, rows);
    if (m_bMarked) m_render->markGlyphs.FindInk(0, rows);
    return TRUE;
}

// Colour through the layer's per-channel coverage onto the shown window, the layer moved shift
// pixels right and down; offset is the text row at the window's top. Only the layer's inked spans
// are visited; within them a pixel of no coverage comes out as it went in.
void COrvText::BlendLayer(const CTextLayer& layer, int offset, int shift, const Gdiplus::Color& colour, int yFrom,
                          int yTo) {
    if (!layer.IsReady() || !m_render->view.IsReady()) return;
    const int w = std::min(m_render->view.GetWidth(), layer.GetWidth()), h = std::min(m_render->view.GetHeight(), yTo);
    const int opacity = colour.GetA();
    if (opacity == 0) return;
    const int ink[3] = {colour.GetB(), colour.GetG(), colour.GetR()};
    const int layerRows = layer.GetHeight();
    for (int y = std::max(yFrom, 0); y < h; ++y) {
        const int row = y + offset - shift - m_nGlyphTop;
        if (row < 0 || row >= layerRows) continue;
        int spans = 0;
        const int* span = layer.GetInkSpans(row, spans);
        if (spans == 0) continue;
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(layer.GetBits() + static_cast<ptrdiff_t>(row) * layer.GetStride());
        uint32_t* out = reinterpret_cast<uint32_t*>(ViewRow(y));
        for (int k = 0; k < spans; ++k, span += 2) {
            const int begin = std::max(span[0] + shift, shift), end = std::min(span[1] + shift, w);
            if (end > begin) BlendInk(in + (begin - shift), out + begin, end - begin, ink, opacity);
        }
    }
}
