// The text control ("text"): its title as wrapped GDI+ text with an optional picture, shadow,
// hover colour, back colour or lightened background and a marked part, scrolled by its own
// vertical bar (child id 1) and the mouse wheel when the wrapped text is taller than the control.
#pragma once
#include "controls/basic/CTextLayer.h"
#include "core/model/CControlBaseFont.h"
#include <cstdint>
#include <memory>
#include <vector>

class COrvScroll;

class COrvText : public CControlBaseFont {
    friend class COrvTextTestApi;

public:
    enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };

    COrvText(HWND hWnd, COrvObject* pParent);
    COrvText(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, Gdiplus::Color clrText,
             BOOL bVisible = TRUE, BOOL bDisable = FALSE, BOOL bResponse = TRUE, CString fontFace = CString(),
             int fontSize = 12, int fontStyle = 0);
    ~COrvText() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"text"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    void SetTitle(CString title) override;
    void SetFont(CString face, int size, int style) override;
    void SetControlRect(CRect rc) override;
    // Marking the control stale from outside says what lies beneath it may have changed.
    UINT SetUpdate(BOOL bUpdate, COLORREF clr) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    // Renders ahead of the scroll: the runs nearest the view that are not rendered yet, nearest
    // first, for at most a few milliseconds (and at least one run) a tick.
    BOOL OnControlTimer() override;
    BOOL SetImageFile(CString file) override;
    BOOL SetImageResource(UINT resourceId, CString resourceType) override;

    void SetMarkText(CString title, CString markText, Gdiplus::Color markColor, int markStart);
    void SetMarkText(CString markText, Gdiplus::Color markColor, int markStart);
    void SetMarkText(CString title, CString markText);
    void SetMarkText(CString markText);
    // Measures the wrapped text, shows or hides the bar and gives it the text height as its range;
    // the larger of the text height and the control height.
    int CalcTextHeight();

    COrvScroll* GetScrollBar() const { return m_pScroll; }
    BOOL IsScrollLaidOut() const { return m_bScrollLaidOut; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    int GetTextState() const { return m_nTextState; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetBkTransparent() const { return m_nBkTransparent; }
    // Pixel offset of the shown window into the text, by the scroll offset rule.
    int GetScrollOffset() const;
    // The width the text wraps in, for measuring and drawing alike.
    int GetLayoutWidth() const;
    // Runs of lines whose glyphs are still to be rendered into the kept layer; 0 once a wheel step
    // anywhere only composes (or when the layer is not kept whole).
    int GetRunsToRender() const { return m_nRunsLeft; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetMarkColor() const { return m_clrMark; }
    CString GetMarkText() const { return m_strMark; }

protected:
    // What the measurement and the glyphs were made from.
    struct LayoutKey {
        unsigned titleVersion = 0;
        CString face;
        int size = 0;
        int style = 0;
        UINT align = 0;
        UINT valign = 0;
        int x0 = 0;
        int layoutWidth = 0;
        int height = 0;
        unsigned markVersion = 0;
    };
    LayoutKey CurrentKey() const;
    // Compared in place, so a repaint copies no string.
    bool IsCurrent(const LayoutKey& key) const;
    // The measurement again only when the key changed.
    void EnsureMeasured();
    // Background, picture and the shown rows of the glyphs into the shown window.
    BOOL Compose(CDC& dc, int offset);
    // The shown window moved to offset by shifting the rows it keeps and composing only the rows
    // that came into view; FALSE when it has to be composed whole.
    BOOL ScrollView(int offset);
    // Cuts the title into runs and returns the height of all its lines.
    float MeasureRuns(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format);
    // The glyph layers hold rows first .. first + count of the text for the current key.
    BOOL EnsureGlyphs(int first, int count);
    BOOL RenderGlyphs(int top, int rows);
    // The unmarked title's runs firstRun .. lastRun into the layer rows they cover.
    BOOL RenderRuns(int firstRun, int lastRun);
    // Runs firstRun .. lastRun, none of them drawn yet, into the layer and counted as drawn.
    BOOL DrawRuns(int firstRun, int lastRun);
    // Every run meeting rows first .. first + count has its glyphs in the whole layer.
    bool RunsDrawn(int first, int count) const;
    // Where the wrapped lines lie below the control's top, by the vertical alignment.
    Gdiplus::REAL LinesTop() const;
    // Rows yFrom .. yTo of the shown window.
    void BlendLayer(const CTextLayer& layer, int offset, int shift, const Gdiplus::Color& colour, int yFrom, int yTo);
    // The repaint request of the control's own scroll, which leaves what lies beneath it as it was.
    void RequestScrollRepaint();
    int PictureLeft() const;
    void TitleChanged() { ++m_nTitleVersion; }

    COrvScroll* m_pScroll = nullptr;
    BOOL m_bScrollLaidOut = FALSE;
    int m_nScrollWidth = 8;
    BOOL m_bHoverSet = FALSE;
    BOOL m_bShadowSet = FALSE;
    bool m_bBackSet = false;
    Gdiplus::Color m_clrBack = Gdiplus::Color(255, 0, 128, 0);
    Gdiplus::Color m_clrText = Gdiplus::Color(254, 0, 0, 0);
    Gdiplus::Color m_clrHover = Gdiplus::Color(255, 128, 80, 80);
    Gdiplus::Color m_clrShadow = Gdiplus::Color(255, 80, 80, 80);
    Gdiplus::Color m_clrMark = Gdiplus::Color(255, 237, 128, 27);
    CString m_strMark;
    int m_nMarkStart = 0;
    int m_nTextState = STATE_NORMAL;
    int m_nContentHeight = 0;
    int m_nBkTransparent = 0;

private:
    void Init();
    int OnAttributeImgScroll(CString value, BOOL bLoading);

    unsigned m_nTitleVersion = 0;
    unsigned m_nMarkVersion = 0;
    int m_nTextHeight = 0;
    float m_fTextBox = 0;  // the measured height, unrounded
    // The wrapped title cut at line starts into runs of a few lines each: where each run begins in
    // the title and how far below the first line it lies. A run laid out on its own breaks into the
    // same lines as it does inside the whole title, so a shown band draws only the runs it covers.
    struct TextRun {
        int start = 0;
        float y = 0;
    };
    std::vector<TextRun> m_runs;
    // Runs whose glyphs are not in the layer yet (whole-layer mode only).
    int m_nRunsLeft = 0;
    bool m_bMeasured = false;
    LayoutKey m_measuredKey;
    bool m_bGlyphsValid = false;
    bool m_bMarked = false;
    int m_nGlyphTop = 0;
    // Row 0 of the shown window lies at this row of its image, and the rows below it follow round
    // the image's bottom edge to its top.
    int m_nViewTop = 0;
    BYTE* ViewRow(int y) const;
    // What the shown window was composed from, but for the scroll offset: while none of it changes
    // and nothing beneath the control was marked changed, a scroll keeps the rows still in view.
    struct ViewKey {
        CRect rc;
        int state = 0;
        bool hover = false, shadow = false, back = false, marked = false;
        Gdiplus::ARGB text = 0, hoverColour = 0, shadowColour = 0, markColour = 0, backColour = 0;
        int bkTransparent = 0;
        unsigned glyphGeneration = 0;
        bool operator==(const ViewKey& o) const;
    };
    ViewKey CurrentViewKey() const;
    bool m_bViewKept = false;
    bool m_bScrollRequest = false;
    int m_nViewOffset = 0;
    // A new glyph layer (or a band of it) was made: its rows may not be the ones composed before.
    unsigned m_nGlyphGeneration = 0;
    // Rows of the shown window the last composition blended (the whole height, or the rows a
    // scroll brought into view).
    int m_nComposedRows = 0;
    // What drawing keeps between paints: made at the control's first drawing, so a text that is
    // never drawn carries none of it.
    struct Rendering {
        // Coverage of the title (or of its unmarked pieces) and of the marked piece, white on
        // black, for text rows m_nGlyphTop onward; the colours are applied when the window is
        // composed.
        CTextLayer glyphs{CTextLayer::SMALL_IN_MEMORY};
        CTextLayer markGlyphs{CTextLayer::SMALL_IN_MEMORY};
        // The title's font for the runs of the layer, made when the first of them is rendered.
        std::unique_ptr<Gdiplus::Font> runFont;
        // Per run: its glyphs are in the layer (whole-layer mode only).
        std::vector<char> runDrawn;
        LayoutKey glyphKey;
        // The shown window, w x h: the render cache that every repaint copies.
        CTextLayer view;
        ViewKey viewKey;
        // One row of the background the shown window was composed on, the same on every row.
        std::vector<uint32_t> backRow;
    };
    std::unique_ptr<Rendering> m_render;
};
