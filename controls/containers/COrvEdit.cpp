// The edit control: attributes, side pictures, pointer and focus states, drawing and the native
// edit window that exists only while the user edits.
#include "controls/containers/COrvEdit.h"
#include "controls/containers/COrvPanel.h"
#include "controls/containers/CColorEdit.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace {
// The border width in pixels that DrawImageFrame gets for the frame picture.
const int kFrameEdge = 4;
// Font sizes beyond this are nobody's text; the height arithmetic stays far from overflowing.
const int kMaxFontSize = 2000;
// The colour handed to ParseColor for "crtext" and "crtip", and also the test in ShowEditWnd for
// whether a plain native edit will do.
const Gdiplus::ARGB kOpaqueBlack = Gdiplus::Color::MakeARGB(255, 0, 0, 0);
// The parent chain is short; a longer walk can only be a loop.
const int kMaxChainSteps = 256;

// COLORREF has no place for alpha, so transparency is lost here; ShowEditWnd passes a fully
// transparent back as a separate flag.
COLORREF ToColorRef(const Gdiplus::Color& c) { return RGB(c.GetR(), c.GetG(), c.GetB()); }

Gdiplus::Rect ToGdiRect(const CRect& rc) { return Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()); }

// Cell cell of a strip of count cells of size, drawn at dest; a cell past the strip shows cell 0.
void DrawCell(Gdiplus::Graphics& g, Gdiplus::Image* image, const CRect& dest, CSize size, int count, int cell) {
    if (!image || size.cx <= 0 || size.cy <= 0 || count <= 0) return;
    // In a strip of three cells 20 wide, cell 2 is read from x = 40 and cell 3 falls back to x =
    // 0. A state without a look of its own thus shows the normal cell.
    if (cell < 0 || cell >= count) cell = 0;
    g.DrawImage(image, ToGdiRect(dest), cell * size.cx, 0, size.cx, size.cy, Gdiplus::UnitPixel);
}
}  // namespace

COrvEdit::COrvEdit(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_bTabStop = TRUE;
    // The frame picture is a strip of four cells, which DrawControl picks by m_editState.
    SetImageCount(4);
}

// The native edit goes before anything it draws with; the text is not read back: nobody is left
// to read it.
COrvEdit::~COrvEdit() {
    m_pEdit.reset();
    m_editFont.DeleteObject();
    delete m_pLeftImage;
    m_pLeftImage = nullptr;
    delete m_pSmallImage;
    m_pSmallImage = nullptr;
}

BOOL COrvEdit::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"edit") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvEdit::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    // Copies are passed on, because both texts are still needed if the base class refuses the
    // name.
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    // Pairs each yes/no attribute with the member it sets, so another flag of this kind needs just
    // one more row.
    static const struct {
        LPCWSTR name;
        BOOL COrvEdit::*flag;
    } kFlags[] = {
        {L"password", &COrvEdit::m_bPassword},       {L"multiline", &COrvEdit::m_bMultiLine},
        {L"wantreturn", &COrvEdit::m_bWantReturn},   {L"autohscroll", &COrvEdit::m_bAutoHScroll},
        {L"autovscroll", &COrvEdit::m_bAutoVScroll}, {L"hscroll", &COrvEdit::m_bHScroll},
        {L"vscroll", &COrvEdit::m_bVScroll},         {L"number", &COrvEdit::m_bNumber},
        {L"readonly", &COrvEdit::m_bReadOnly},
    };
    // The flags that become window styles are read when the native edit is made; one changed
    // during editing shows from the next native edit on.
    for (const auto& f : kFlags) {
        if (name == f.name) {
            this->*f.flag = ParseBool(value);
            return 1;
        }
    }
    if (name == L"maxchar") {
        // 0 or less means no limit, as ShowEditWnd sets one only for a number above 0.
        m_nMaxChar = ParseDecimal(value);
        return 1;
    }
    if (name == L"left-image") return OnAttributeSideImage(std::move(value), bLoading, FALSE);
    if (name == L"small-image") return OnAttributeSideImage(std::move(value), bLoading, TRUE);
    if (name == L"crtext") {
        m_clrText = ParseColor(value, kOpaqueBlack);
        return 1;
    }
    if (name == L"crback") {
        if (value.IsEmpty()) return E_FAIL;
        m_clrBack = ParseColor(value, m_clrBack.GetValue());
        // Having a back colour is remembered apart from the colour itself: it turns on the fill in
        // DrawControl and the coloured native edit in ShowEditWnd.
        m_bBackColor = TRUE;
        return bLoading;
    }
    if (name == L"crtip") {
        m_clrTooltip = ParseColor(value, kOpaqueBlack);
        return 1;
    }
    return E_FAIL;
}

void COrvEdit::MeasureSideImage(Gdiplus::Image* image, CSize& cell, int& count, BOOL& isButton) {
    // The results are reset first, so a missing or empty picture reports no cells and takes no
    // room.
    cell = CSize(0, 0);
    count = 0;
    isButton = FALSE;
    if (!image) return;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    if (w <= 0 || h <= 0) return;
    // Up to three times as wide as high it is a row of squares (60 x 20: three cells); wider, the
    // four looks of a button.
    if (w / h <= 3) {
        cell = CSize(h, h);
        // Whole-number division: 79 x 20 still counts as three squares with 19 columns unused,
        // while 80 x 20 is the first width taken as a button.
        count = w / h;
    } else {
        cell = CSize(w / 4, h);
        count = 4;
        // Decides whether a click on the small picture is a button press; the flag is not kept for
        // the left picture.
        isButton = TRUE;
    }
}

int COrvEdit::OnAttributeSideImage(CString value, BOOL bLoading, BOOL small) {
    if (value.IsEmpty()) return E_FAIL;
    Gdiplus::Image* image = nullptr;
    // Loaded into a local pointer, so a picture that cannot be loaded leaves the old one in place.
    if (!LoadImageValue(value, image)) return E_FAIL;
    CSize cell;
    int count = 0;
    BOOL isButton = FALSE;
    MeasureSideImage(image, cell, count, isButton);
    // Only logged: the picture still replaces the old one, and DrawCell draws nothing for a count
    // of 0.
    if (count == 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Edit %s: picture %s has no pixels", m_strName.GetString(),
                              value.GetString());
    if (small) {
        delete m_pSmallImage;
        m_pSmallImage = image;
        m_sizeSmallImage = cell;
        m_nSmallImageCount = count;
        m_bSmallImageIsButton = isButton;
    } else {
        delete m_pLeftImage;
        m_pLeftImage = image;
        m_sizeLeftImage = cell;
        m_nLeftImageCount = count;
    }
    // The text gives way to the side pictures, so a new cell width moves its edges.
    UpdateTextRect();
    UpdateControl(FALSE, FALSE);
    return bLoading;
}

// ---- layout -----------------------------------------------------------------------------------

void COrvEdit::UpdateTextRect() {
    // Without pictures their sizes are 0 and only the margins remain. A control of 200 x 30 at the
    // origin with two 20-pixel cells gets a text from 26 to 177 across and 4 to 26 down.
    m_rcText =
        CRect(m_rc.left + m_sizeLeftImage.cx + 6, m_rc.top + 4, m_rc.right - m_sizeSmallImage.cx - 3, m_rc.bottom - 4);
}

void COrvEdit::SetControlRect(CRect rc) {
    // Compared before the base class takes the new rectangle; afterwards the two would be equal.
    const bool moved = rc != m_rc;
    CControlBaseFont::SetControlRect(rc);
    UpdateTextRect();
    // The native edit is made again at the new place the next time.
    if (moved) DestroyEditWnd();
}

CRect COrvEdit::GetSmallImageRect() const {
    // Two pixels in from the right edge and centred in height: a 20 x 20 cell in a 200 x 30
    // control lies at 178, 5.
    const int left = m_rc.right - m_sizeSmallImage.cx - 2;
    const int top = m_rc.top + (m_rc.Height() - m_sizeSmallImage.cy) / 2;
    return CRect(left, top, left + m_sizeSmallImage.cx, top + m_sizeSmallImage.cy);
}

CRect COrvEdit::GetLeftImageRect() const {
    const int left = m_rc.left + 2;
    const int top = m_rc.top + (m_rc.Height() - m_sizeLeftImage.cy) / 2;
    return CRect(left, top, left + m_sizeLeftImage.cx, top + m_sizeLeftImage.cy);
}

// ---- drawing ----------------------------------------------------------------------------------

CString COrvEdit::GetShownText() const {
    if (!m_bPassword) return m_strTitle;
    // Masks only what is drawn, one asterisk per character; m_strTitle keeps the real text.
    return CString(L'*', m_strTitle.GetLength());
}

void COrvEdit::DrawControl(CDC& dc, CRect) {
    if (!dc.GetSafeHdc()) return;
    Gdiplus::Graphics g(dc.GetSafeHdc());
    if (m_pImage && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) {
        // Held within the cells the picture has: state 3 on a picture of two cells shows cell 1.
        // This differs from the side pictures, which fall back to cell 0.
        const int cell = std::min(std::max(m_editState, 0), std::max(m_nImagePicCount, 1) - 1);
        DrawImageFrame(g, m_pImage, m_rc, cell * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy, kFrameEdge);
    }
    if (m_bBackColor) {
        // Filled after the frame picture and two pixels inside it, so the frame's outer edge stays
        // visible.
        CRect inner = m_rc;
        inner.DeflateRect(2, 2);
        if (inner.Width() > 0 && inner.Height() > 0) {
            Gdiplus::SolidBrush back(m_clrBack);
            g.FillRectangle(&back, ToGdiRect(inner));
        }
    }
    // Both side pictures follow the button state, whereas the frame follows m_editState.
    DrawCell(g, m_pLeftImage, GetLeftImageRect(), m_sizeLeftImage, m_nLeftImageCount, m_buttonState);
    DrawCell(g, m_pSmallImage, GetSmallImageRect(), m_sizeSmallImage, m_nSmallImageCount, m_buttonState);

    // An empty title shows the tooltip text as a hint, in its own colour and unmasked even for a
    // password.
    const BOOL hint = m_strTitle.IsEmpty();
    const CString text = hint ? m_strTooltip : GetShownText();
    // The layout below gives up two pixels of height, so a text area no higher than that has
    // nothing left to draw in.
    if (text.IsEmpty() || m_rcText.Width() <= 0 || m_rcText.Height() <= 2) return;
    // The font is kept between paints and made again only when its face, size or style differs
    // from the one it was made for, or when the last attempt gave none.
    if (!m_pDrawFont || m_strDrawFontFace != m_strFont || m_nDrawFontSize != m_nFontWidth ||
        m_nDrawFontStyle != m_fontStyle) {
        m_pDrawFont = CreateTitleFont();
        m_strDrawFontFace = m_strFont;
        m_nDrawFontSize = m_nFontWidth;
        m_nDrawFontStyle = m_fontStyle;
    }
    if (!m_pDrawFont) return;
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    // Several lines wrap and start at the top; a single line is centred in height and does not
    // wrap.
    if (m_bMultiLine) {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    } else {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    // The top moves down two pixels and the height shrinks by the same two, so the lower edge
    // stays that of m_rcText.
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_rcText.left), static_cast<Gdiplus::REAL>(m_rcText.top + 2),
                                static_cast<Gdiplus::REAL>(m_rcText.Width()),
                                static_cast<Gdiplus::REAL>(m_rcText.Height() - 2));
    Gdiplus::SolidBrush brush(hint ? m_clrTooltip : m_clrText);
    g.DrawString(text.GetString(), text.GetLength(), m_pDrawFont.get(), layout, &format, &brush);
}

// ---- states -----------------------------------------------------------------------------------

BOOL COrvEdit::SetStates(int button, int frame) {
    // Repaints only on a real change, and the result tells the caller whether there was one.
    // Pointer moves within the same area therefore cost no drawing.
    if (button == m_buttonState && frame == m_editState) return FALSE;
    m_buttonState = button;
    m_editState = frame;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvEdit::IsEditing() const {
    const HWND h = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    // Tests the edit's own visible style rather than whether it can be seen, so a hidden host
    // window does not count as the end of editing.
    return h && ::IsWindow(h) && (::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
}

// While the user edits, or the control has the focus, the frame shows the focused look.
int COrvEdit::FrameStateFor(BOOL inside) const {
    // The answer depends on m_bActive and on the native edit, so callers must bring both up to
    // date before they ask.
    if (m_bActive || IsEditing()) return STATE_PRESSED;
    return inside ? STATE_HOVER : STATE_NORMAL;
}

BOOL COrvEdit::OverSmallImage(CPoint point) const {
    // A picture without cells draws nothing and so cannot be hit either.
    return m_pSmallImage && m_nSmallImageCount > 0 && GetSmallImageRect().PtInRect(point);
}

BOOL COrvEdit::OnCheckHoverChange(CPoint point) {
    // A pressed button keeps its look wherever the pointer goes, so there is no hover change to
    // report.
    if (m_buttonState == STATE_PRESSED) return FALSE;
    const BOOL over = OverSmallImage(point);
    // True only when the shown state and the pointer disagree: over the picture while normal, or
    // off it while not normal. Nothing is changed here.
    return (over && m_buttonState == STATE_NORMAL) || (!over && m_buttonState != STATE_NORMAL);
}

BOOL COrvEdit::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (m_rc.PtInRect(point)) {
        int button = m_buttonState;
        // A pressed button is not turned into a hovering one by a move.
        if (button != STATE_PRESSED) button = OverSmallImage(point) ? STATE_HOVER : STATE_NORMAL;
        return SetStates(button, FrameStateFor(TRUE));
    }
    if (m_buttonState == STATE_PRESSED) return FALSE;
    return SetStates(STATE_NORMAL, FrameStateFor(FALSE));
}

// Every report comes last: a handler may delete the control.
BOOL COrvEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    // A press elsewhere only takes back the looks; the active flag and the native edit are left
    // alone.
    if (!m_rc.PtInRect(point)) return SetStates(STATE_NORMAL, FrameStateFor(FALSE));
    if (OverSmallImage(point)) {
        // A picture that is a row of squares is decoration: a click on it neither opens the native
        // edit nor is reported.
        if (!m_bSmallImageIsButton) return FALSE;
        // Each press on the button switches it: the first makes it active, the next releases it.
        m_bActive = !m_bActive;
        // Ends editing before the frame state is worked out, so that FrameStateFor goes by
        // m_bActive alone.
        HideEditWnd();
        SetStates(m_bActive ? STATE_PRESSED : STATE_HOVER, FrameStateFor(TRUE));
        SendMessageToParent(MSG_CONTROL_BUTTON, PART_SMALL_BUTTON, BUTTON_PRESS);
        return TRUE;
    }
    // A click on the text releases an active button, because the click now means editing.
    if (m_bActive) {
        m_bActive = FALSE;
        m_buttonState = STATE_HOVER;
    }
    // Must come before the states are set: FrameStateFor asks whether the native edit is there.
    ShowEditWnd();
    m_editState = -1;  // always repainted: the frame follows the new editing state
    SetStates(m_buttonState, FrameStateFor(TRUE));
    SendMessageToParent(MSG_CONTROL_BUTTON, PART_TEXT, BUTTON_PRESS);
    return TRUE;
}

BOOL COrvEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (!m_rc.PtInRect(point)) {
        // Letting go outside does not release an active control; it keeps its pressed look.
        if (m_bActive) return FALSE;
        return SetStates(STATE_NORMAL, FrameStateFor(FALSE));
    }
    if (OverSmallImage(point)) {
        // For a decorative picture only the frame is brought up to date, and no release is
        // reported.
        if (!m_bSmallImageIsButton) return SetStates(m_buttonState, FrameStateFor(TRUE));
        SetStates(m_bActive ? STATE_PRESSED : STATE_HOVER, FrameStateFor(TRUE));
        SendMessageToParent(MSG_CONTROL_BUTTON, PART_SMALL_BUTTON, BUTTON_RELEASE);
        return TRUE;
    }
    SetStates(m_bActive ? STATE_PRESSED : STATE_NORMAL, FrameStateFor(TRUE));
    SendMessageToParent(MSG_CONTROL_BUTTON, PART_TEXT, BUTTON_RELEASE);
    return TRUE;
}

BOOL COrvEdit::OnFocus(BOOL bFocus) {
    CControlBaseFont::OnFocus(bFocus);
    if (m_bDisable) return FALSE;
    if (bFocus) {
        // Set before ShowEditWnd, which does nothing for a read-only control: such a control still
        // gets the pressed look of the focus.
        m_bActive = TRUE;
        SetStates(STATE_PRESSED, STATE_PRESSED);
        ShowEditWnd();
    } else {
        m_bActive = FALSE;
        // Reads the typed text back into the title before the native edit goes, so the repaint
        // shows what was typed.
        HideEditWnd();
        SetStates(STATE_NORMAL, STATE_NORMAL);
    }
    // SetStates paints nothing when both states already had these values, so the repaint is asked
    // for here as well.
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

void COrvEdit::SetDisable(BOOL bDisable) {
    // Compares truth rather than numbers, since a BOOL of 2 and one of 1 both mean disabled.
    if ((bDisable != FALSE) == (m_bDisable != FALSE)) return;
    CControlBaseFont::SetDisable(bDisable);
    if (bDisable) {
        m_buttonState = m_editState = STATE_DISABLED;
        DestroyEditWnd();
    } else {
        // m_bActive is not cleared by disabling, so a control that was active comes back with its
        // pressed look.
        m_buttonState = m_editState = m_bActive ? STATE_PRESSED : STATE_NORMAL;
    }
    UpdateControl(FALSE, FALSE);
}

void COrvEdit::SetVisible(BOOL bVisible) {
    CControlBaseFont::SetVisible(bVisible);
    // A hidden control leaves no native edit on screen.
    if (!bVisible) HideEditWnd();
}

// A container that hides its content ends editing; showing it again shows no native edit until
// the next click or focus, as anywhere else.
void COrvEdit::SetControlWndVisible(BOOL bVisible) {
    if (!bVisible) HideEditWnd();
}

BOOL COrvEdit::OnControlKeyDown(UINT nChar, UINT, UINT) {
    // Enter matters only while the native edit is open; other keys and other times are left to the
    // caller.
    if (nChar != VK_RETURN || !IsEditing()) return FALSE;
    // Read before EndEditing, which may set off a focus change in the dialog, so no member is
    // needed after it.
    const BOOL take = m_bWantReturn;
    if (m_bMultiLine) {
        ::SendMessageW(m_pEdit->GetSafeHwnd(), WM_CHAR, VK_RETURN, 0);
        // The native edit has been handed the Enter as a character; "wantreturn" decides only
        // whether the key counts as used up.
        return take;
    }
    EndEditing();
    return take;
}

void COrvEdit::EndEditing() {
    CDlgBase* dialog = GetParentDialog(FALSE);
    // When the dialog counts this control as focused, the focus is given up there and nothing more
    // is touched here. Otherwise the flag, the native edit and the looks are reset directly.
    if (dialog && dialog->GetFocusControl() == this) {
        dialog->SetFocusControl(nullptr);
        return;
    }
    m_bActive = FALSE;
    HideEditWnd();
    SetStates(STATE_NORMAL, STATE_NORMAL);
}

void COrvEdit::OnHostWindowDestroy() {
    // Done before the base class handles the event, while the native edit's text can still be read
    // back.
    DestroyEditWnd();
    CControlBaseFont::OnHostWindowDestroy();
}

// ---- title ------------------------------------------------------------------------------------

void COrvEdit::SetTitle(CString title) {
    CControlBaseFont::SetTitle(std::move(title));
    const HWND h = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    if (!h || !::IsWindow(h)) return;
    ::SetWindowTextW(h, m_strTitle.GetString());
    // Setting the text moves the caret to the start, so it is put behind the last character and
    // scrolled into view.
    const int length = ::GetWindowTextLengthW(h);
    ::SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    ::SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

CString COrvEdit::GetTitle() {
    // While the user edits, the native edit holds the newer text, so asking for the title also
    // updates m_strTitle.
    ReadBackText();
    return m_strTitle;
}

void COrvEdit::ReadBackText() {
    const HWND h = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    // Without a living window m_strTitle is already the latest text and stays as it is.
    if (!h || !::IsWindow(h)) return;
    const int length = std::max(::GetWindowTextLengthW(h), 0);
    // One place more than the text for the closing zero, which GetWindowTextW counts in the size
    // it is given.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    int got = ::GetWindowTextW(h, &buffer[0], length + 1);
    // The reported length may be larger than the text copied, so the count actually received is
    // used, kept between 0 and length.
    got = std::min(std::max(got, 0), length);
    m_strTitle = CString(buffer.c_str(), got);
}

// ---- the native edit --------------------------------------------------------------------------

int COrvEdit::EditFontHeight(int fontSize) {
    const int size = std::min(std::max(fontSize, 0), kMaxFontSize);
    // Multiplied before dividing, so little is lost to rounding: size 12 gives 18, and size 14
    // gives 21, which the next line lowers to 19.
    const int scaled = size * 18 / 12;
    return size < 13 ? scaled : scaled - 2;
}

void COrvEdit::CreateEditFont() {
    if (m_editFont.GetSafeHandle()) return;
    // GDI+ keeps the styles as bits of one number, while CreateFont wants each as its own
    // argument.
    const BYTE italic = (m_fontStyle & Gdiplus::FontStyleItalic) ? TRUE : FALSE;
    const BYTE underline = (m_fontStyle & Gdiplus::FontStyleUnderline) ? TRUE : FALSE;
    const BYTE strike = (m_fontStyle & Gdiplus::FontStyleStrikeout) ? TRUE : FALSE;
    // The character set of the face itself, so the text of any language keeps its glyphs.
    if (!m_editFont.CreateFont(EditFontHeight(m_nFontWidth), 0, 0, 0,
                               (m_fontStyle & Gdiplus::FontStyleBold) ? FW_BOLD : FW_NORMAL, italic, underline, strike,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                               m_strFont.GetString()))
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Edit %s: no font %s", m_strName.GetString(),
                              m_strFont.GetString());
}

HWND COrvEdit::GetHostWindow() { return m_hWnd ? m_hWnd : GetOwnerHWnd(); }

// A scrolling panel shows its content moved: each one up the chain moves the rectangle back by
// what its translation adds to a point of its own view.
CRect COrvEdit::ContentToWindow(CRect rc) {
    COrvObject* p = m_pParent;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        // The walk ends at the first parent that is not a control, as only controls can translate
        // a point.
        if (!c) break;
        const CPoint corner = c->GetRect().TopLeft();
        // The container's own corner serves as the probe: with its corner at 10, 10 and the
        // content scrolled down by 50, it translates to 10, 60, and the rectangle moves up by 50.
        CPoint moved = corner;
        if (c->TranslatePoint(moved) && c->GetRect().PtInRect(corner))
            rc.OffsetRect(corner.x - moved.x, corner.y - moved.y);
        p = c->GetParent();
    }
    return rc;
}

CRect COrvEdit::NativeEditRect() const {
    CRect rc = m_rcText;
    if (m_bMultiLine) {
        // The same two pixels that DrawControl leaves above the text, so several lines start at
        // the same height while editing.
        rc.top += 2;
    } else {
        // A single line is placed as if it were 24 pixels high: a control 40 high starts the edit
        // 8 below its top, or 7 with a font size above 12. The bottom remains that of m_rcText.
        rc.top = m_rc.top + (m_rc.Height() - 24) / 2;
        if (m_nFontWidth > 12) rc.top -= 1;
    }
    // In a very low control the top can pass the bottom; one pixel of height keeps the rectangle
    // valid.
    if (rc.bottom <= rc.top) rc.bottom = rc.top + 1;
    return rc;
}

void COrvEdit::OnViewMoved() {
    const HWND h = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    if (!h || !::IsWindow(h)) return;
    // The native edit goes along with the content it edits, cut to the panels' views; scrolled out
    // of sight, editing ends (a hidden edit would keep the keys).
    if (!COrvPanel::PlaceChildWindow(h, this, NativeEditRect())) DestroyEditWnd();
}

void COrvEdit::ShowEditWnd() {
    TestMainThread();
    if (m_bReadOnly || m_bDisable) return;
    // The host window went and took the native edit with it: only the object is left.
    if (m_pEdit && !::IsWindow(m_pEdit->GetSafeHwnd())) m_pEdit.reset();
    // Met when editing is asked for again while it is under way, for example by a click into the
    // text: the window and what was typed in it are kept.
    if (m_pEdit) {
        m_pEdit->ShowWindow(SW_SHOWNORMAL);
        // Editing goes on after the text, as when the edit was made.
        const int length = m_pEdit->GetWindowTextLength();
        m_pEdit->SendMessage(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    } else {
        const HWND host = GetHostWindow();
        // Without a host the control stays as it is, and IsEditing goes on answering no.
        if (!host || !::IsWindow(host)) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Edit %s: no window to edit in", m_strName.GetString());
            return;
        }
        // The native edit is a child of the host window, so its place has to allow for any
        // scrolled panels in between.
        const CRect rc = ContentToWindow(NativeEditRect());
        std::unique_ptr<CEdit> edit;
        // The coloured edit is needed for any back colour and for any text other than opaque
        // black. A back colour whose alpha is 0 asks for a transparent back.
        if (m_bBackColor || m_clrText.GetValue() != kOpaqueBlack)
            edit.reset(new (std::nothrow) CColorEdit(ToColorRef(m_clrBack), ToColorRef(m_clrText),
                                                     m_bBackColor && m_clrBack.GetA() == 0));
        else
            edit.reset(new (std::nothrow) CEdit());
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        if (m_bMultiLine) style |= ES_MULTILINE;
        if (m_bWantReturn) style |= ES_WANTRETURN;
        if (m_bAutoHScroll) style |= ES_AUTOHSCROLL;
        if (m_bAutoVScroll) style |= ES_AUTOVSCROLL;
        if (m_bNumber) style |= ES_NUMBER;
        if (m_bPassword) style |= ES_PASSWORD;
        // The new edit is still held by the local pointer, so a failure frees it and leaves
        // m_pEdit null for the next try.
        if (!edit || !edit->Create(style, rc, CWnd::FromHandle(host), m_uID)) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Edit %s: the native edit could not be made",
                                  m_strName.GetString());
            return;
        }
        CreateEditFont();
        // If no font could be made the edit still opens, only without this font.
        if (m_editFont.GetSafeHandle()) edit->SetFont(m_editFont.GetSafeHandle(), FALSE);
        edit->SetWindowText(m_strTitle.GetString());
        if (m_bPassword) edit->SetPasswordChar(L'*');
        // The limit holds for what the user types; a longer title set above is not cut.
        if (m_nMaxChar > 0) edit->SetLimitText(static_cast<UINT>(m_nMaxChar));
        const int length = edit->GetWindowTextLength();
        // From the end of the text to -1, which means its end: nothing is selected and the caret
        // stands after the last character.
        edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(-1));
        edit->SendMessage(EM_SCROLLCARET);
        // Handed over only once the edit is fully set up, so IsEditing cannot report a half-made
        // one.
        m_pEdit = std::move(edit);
    }
    // From here on a new and a reused edit are treated alike: scroll bars and state first, the
    // keyboard focus last.
    const HWND h = m_pEdit->GetSafeHwnd();
    ::ShowScrollBar(h, SB_VERT, m_bVScroll);
    ::ShowScrollBar(h, SB_HORZ, m_bHScroll);
    ::EnableWindow(h, !m_bDisable);
    ::SendMessageW(h, EM_SETREADONLY, m_bReadOnly, 0);
    ::SetFocus(h);
}

// Editing ends with the native edit gone rather than hidden: a hidden child keeps being handed the
// keyboard focus back by the dialog window, and keys typed there would vanish.
void COrvEdit::HideEditWnd() { DestroyEditWnd(); }

void COrvEdit::DestroyEditWnd() {
    if (!m_pEdit) return;
    TestMainThread();
    // The text must be fetched while the window exists; afterwards m_strTitle is its only holder.
    ReadBackText();
    const HWND h = m_pEdit->GetSafeHwnd();
    // The host is looked up before the window goes, and only if the native edit has the keyboard
    // focus; otherwise the focus is not this control's to move.
    const HWND host = (h && ::IsWindow(h) && ::GetFocus() == h) ? ::GetParent(h) : nullptr;
    // The object destroys a window that still exists.
    m_pEdit.reset();
    // The keys go back to the host, not to nowhere.
    if (host && ::IsWindow(host) && !::GetFocus()) ::SetFocus(host);
    // DrawControl shows the text again from here on, so the place of the native edit needs
    // painting.
    UpdateControl(FALSE, FALSE);
}
