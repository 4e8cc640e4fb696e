// The tab control's strip: its drawing and render cache, the tab buttons, the page pictures and
// the slide between pages.
#include "controls/containers/COrvTabCtrl.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <vector>

namespace {
// Looks of the strip in the render cache: normal, hover and current, with the tab buttons, then
// the same three without them.
const int kLookCount = 6;

// The shared image's frame of one look at one tab size, made once for every tab that has it.
struct FramedTab {
    int look;
    CSize size;
    // Stays null when the frame could not be made. The entry is kept all the same, so the next tab
    // of that look and size goes straight to the nine pieces without another attempt.
    std::unique_ptr<Gdiplus::Bitmap> picture;
};

// Look's cell of the shared image, framed with the given edges over box: one draw of the frame
// made for the first tab of that size, or the nine pieces when it cannot be made.
void DrawTabFrame(Gdiplus::Graphics& graphics, std::vector<FramedTab>& framed, Gdiplus::Image* image, int look,
                  const CRect& box, CSize cell, const CRect& edges) {
    const CSize size = box.Size();
    // A plain search is enough, since tabs tend to share sizes: ten tabs of one size need three
    // entries, one per look.
    auto found = std::find_if(framed.begin(), framed.end(),
                              [&](const FramedTab& f) { return f.look == look && f.size == size; });
    if (found == framed.end()) {
        framed.push_back(
            FramedTab{look, size,
                      MakeImageFrameEdges(image, size.cx, size.cy, look * cell.cx, 0, cell.cx, cell.cy, edges.left,
                                          edges.top, edges.right, edges.bottom, graphics.GetInterpolationMode())});
        // The push may have moved the vector's storage, so the iterator is taken anew from the
        // end.
        found = framed.end() - 1;
    }
    if (found->picture)
        graphics.DrawImage(found->picture.get(), Gdiplus::Rect(box.left, box.top, size.cx, size.cy), 0, 0, size.cx,
                           size.cy, Gdiplus::UnitPixel);
    else
        DrawImageFrameEdges(graphics, image, box, look * cell.cx, 0, cell.cx, cell.cy, edges.left, edges.top,
                            edges.right, edges.bottom);
}
}  // namespace

// ---- slide step -------------------------------------------------------------------------------

BOOL COrvTabCtrl::OnControlTimer() {
    // Answers FALSE when no slide is running, so a tick that belongs to something else is left
    // alone.
    if (!m_bRunTime || m_nOldItem == -1) return FALSE;
    const bool horizontal = m_nTabType == TAB_HORIZONTAL;
    const int extent = horizontal ? m_rc.Width() : m_rc.Height();
    // A reference, so the steps below move whichever offset belongs to the strip's direction and
    // leave the other one untouched.
    int& offset = horizontal ? m_nCurXPos : m_nCurYPos;
    // At least a pixel a step, so a count larger than the extent still ends.
    const int step = std::max(1, extent / std::max(1, m_nAnimateCount));
    // A control with no extent has nothing to slide over and finishes on its first tick.
    bool finished = extent <= 0;
    if (!finished) {
        // The sign of the offset carries the direction: positive when the new tab lies after the
        // old one, negative when it lies before. With an extent of 405 and a count of 10 the step
        // is 40, so ten ticks reach 400 and an eleventh is clamped to 405 and ends the slide.
        if (m_nOldItem < m_nDownItem) {
            offset = std::min(offset + step, extent);
            finished = offset >= extent;
        } else {
            offset = std::max(offset - step, -extent);
            finished = extent + offset <= 0;
        }
    }
    // Cleared before the update is requested, so the paint that follows takes the ordinary path in
    // DrawSubControls and not one more slide frame.
    if (finished) m_bRunTime = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- strip drawing ----------------------------------------------------------------------------

CSize COrvTabCtrl::StripSize() const {
    if (m_nTabType == TAB_VERTICAL) return CSize(m_nTabCtrlWidth, m_rc.Height());
    return CSize(m_rc.Width(), m_nTabCtrlHeight);
}

// Where a look starts in the cache: the copies lie below one another for a horizontal strip and
// side by side for a vertical one. With a strip of 300 x 30, look 2 starts at (0, 60) and the
// first copy without buttons, look 3, at (0, 90).
CPoint COrvTabCtrl::LookOrigin(int look) const {
    const CSize s = StripSize();
    return m_nTabType == TAB_VERTICAL ? CPoint(look * s.cx, 0) : CPoint(0, look * s.cy);
}

// Composes the strip from the cache: the whole normal look first, then the hover tab's rectangle
// from look 1 and the current tab's from look 2. A change of hover or current tab therefore needs
// only other copies, no new rendering.
void COrvTabCtrl::DrawControl(CDC& dc, CRect) {
    const CSize s = StripSize();
    if (s.cx <= 0 || s.cy <= 0) return;
    if (!m_bUpdate) RenderStrip(dc);
    if (!m_memDC.GetSafeHdc()) return;
    // Done after a possible RenderStrip, which marks the buttons stale, and before the first copy,
    // so that no strip is shown without them.
    if (m_pImageTabBtn && m_bButtonsStale) DrawTabButtons();
    CopyCache(dc, m_rc.left, m_rc.top, s.cx, s.cy, 0, 0);
    const CRect strip = GetStripRect();
    // The current tab comes last, so its look wins when the pointer is also over it.
    const int looks[2] = {m_nHoverItem, m_nDownItem};
    for (int k = 0; k < 2; ++k) {
        if (!ValidIndex(looks[k])) continue;
        CRect rc;
        // The clip to the strip also protects the source side: looks adjoin in the cache, and a
        // tab rectangle reaching past the strip would pick up pixels of the next look.
        if (!rc.IntersectRect(m_vecItemInfo[looks[k]].rc, strip)) continue;
        const CPoint o = LookOrigin(k + 1);
        // Tab rectangles are in window coordinates. Subtracting the control's corner gives the
        // place within a strip, and the look's origin then moves it to the right copy.
        CopyCache(dc, rc.left, rc.top, rc.Width(), rc.Height(), rc.left - m_rc.left + o.x, rc.top - m_rc.top + o.y);
    }
}

// Draws the three looks without buttons and copies them to places 3 to 5. DrawTabButtons later
// adds the buttons to places 0 to 2 only, and the second set stays as its clean source.
void COrvTabCtrl::RenderStrip(CDC& dc) {
    const CSize s = StripSize();
    const bool horizontal = m_nTabType == TAB_HORIZONTAL;
    UpdateMemDC(dc, horizontal ? s.cx : kLookCount * s.cx, horizontal ? kLookCount * s.cy : s.cy);
    if (!m_memDC.GetSafeHdc()) return;
    for (int look = 0; look < 3; ++look) {
        const CPoint o = LookOrigin(look);
        // Each look starts from what already lies under the control, so the transparent parts of
        // images and text blend with the real background.
        m_memDC.BitBlt(o.x, o.y, s.cx, s.cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
    }
    {
        // The block ends the GDI+ object's life before plain GDI touches the same surface again
        // further down.
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
        Gdiplus::StringFormat format;
        ApplyAlignment(format);
        const UINT h = GetAlignFlag(m_uAlignment), v = GetVAlignFlag(m_uVAlignment);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        const CSize frame = GetImageFrameSize();
        // Lives for one rendering only, so a changed image, edge width or tab size never meets an
        // old frame.
        std::vector<FramedTab> framed;
        for (int look = 0; look < 3; ++look) {
            // Each look carries its own caption colour: the hover and current tabs are copied from
            // their looks later, whichever tabs they are then.
            Gdiplus::Color colour = m_clrText;
            // A colour value of 0 means not set, which is the default of both members; the tab
            // then keeps the normal caption colour.
            if (look == 1 && m_clrTextHover.GetValue() != 0) colour = m_clrTextHover;
            if (look == 2 && m_clrTextDown.GetValue() != 0) colour = m_clrTextDown;
            Gdiplus::SolidBrush brush(colour);
            const CPoint o = LookOrigin(look);
            // The running position starts behind the padding and must arrive at the same places as
            // the tabs' own rectangles, because DrawControl cuts the hover and current tabs out of
            // the looks by those rectangles.
            int x = o.x + m_nTabLeftPading;
            int y = o.y + m_nTabTopPading;
            for (size_t i = 0; i < m_vecItemInfo.size(); ++i) {
                TabItemInfo& t = m_vecItemInfo[i];
                // A hidden tab takes no room: neither its size nor a separator is added to the
                // position.
                if (!t.bVisible) continue;
                const int tw = t.rc.Width(), th = t.rc.Height();
                const int cw = t.sizeImage.cx, ch = t.sizeImage.cy;
                const int boxW = horizontal ? tw : m_nTabCtrlWidth;
                const int boxH = horizontal ? m_nTabCtrlHeight : th;
                CPoint d = GetAlignOffset(boxW, boxH, cw, ch, h, v);
                // With a caption the image moves to the near edge, the top in a horizontal strip
                // and the left in a vertical one, to leave the rest to the text. The alignment
                // across the other direction stays.
                if (!t.strText.IsEmpty()) (horizontal ? d.y : d.x) = 0;
                if (t.pImage && cw > 0 && ch > 0) {
                    // An image with fewer cells than looks repeats its last one: with two cells,
                    // hover and current both show cell 1. A count of 1 or less, including -1, uses
                    // cell 0 throughout.
                    const int cell = t.nImageCount <= 1 ? 0 : std::min(look, t.nImageCount - 1);
                    graphics.DrawImage(t.pImage, Gdiplus::Rect(x + d.x, y + d.y, cw, ch), cell * cw, 0, cw, ch,
                                       Gdiplus::UnitPixel);
                } else if (m_pImage && t.nImageIndex >= 0) {
                    // In normal mode the tab's index picks the cell, so index 3 with 16 pixel
                    // cells reads from x = 48 in every look. In the framed mode below the look
                    // picks the cell, and the index only has to be 0 or more.
                    if (m_nTabImgMode == TABIMG_NORMAL && cw > 0 && ch > 0) {
                        graphics.DrawImage(m_pImage, Gdiplus::Rect(x + d.x, y + d.y, cw, ch), t.nImageIndex * cw, 0, cw,
                                           ch, Gdiplus::UnitPixel);
                    } else if (m_nTabImgMode == TABIMG_MID && frame.cx > 0 && frame.cy > 0) {
                        DrawTabFrame(graphics, framed, m_pImage, look, CRect(x, y, x + boxW, y + boxH), frame,
                                     CRect(m_nWLT, m_nHLT, m_nWRB, m_nHRB));
                    }
                }
                // The hover image has a cell for each of the two marked looks: cell 0 for hover,
                // cell 1 for current. It is centred along the strip, so 60 pixels on an 80 pixel
                // tab start 10 in; a wider image starts at the tab's edge.
                if (look > 0 && m_pImageHover && m_sizeHover.cx > 0) {
                    const int hw = m_sizeHover.cx, hh = m_sizeHover.cy;
                    const int hx = horizontal ? x + std::max(0, (tw - hw) / 2) : x;
                    const int hy = horizontal ? y : y + std::max(0, (th - hh) / 2);
                    graphics.DrawImage(m_pImageHover, Gdiplus::Rect(hx, hy, hw, hh), (look - 1) * hw, 0, hw, hh,
                                       Gdiplus::UnitPixel);
                }
                if (!t.strText.IsEmpty() && font) {
                    Gdiplus::RectF box;
                    if (horizontal) {
                        // The caption gets what the image and the tab button leave: in a strip 50
                        // high with an image 24 high it starts 25 down and is 25 high.
                        box = Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y + ch + 1),
                                             static_cast<float>(tw - (m_pImageTabBtn ? m_sizeTabBtn.cx : 0)),
                                             static_cast<float>(m_nTabCtrlHeight - ch - 1));
                        // An image that fills the strip leaves no room below it, so the caption is
                        // laid over the full height instead. The vertical branch does the same
                        // with the width.
                        if (ch >= m_nTabCtrlHeight) {
                            box.Y = static_cast<float>(y);
                            box.Height = static_cast<float>(m_nTabCtrlHeight);
                        }
                    } else {
                        box = Gdiplus::RectF(static_cast<float>(x + cw + 1), static_cast<float>(y),
                                             static_cast<float>(m_nTabCtrlWidth - cw - 1),
                                             static_cast<float>(th - (m_pImageTabBtn ? m_sizeTabBtn.cy : 0)));
                        if (cw >= m_nTabCtrlWidth) {
                            box.X = static_cast<float>(x);
                            box.Width = static_cast<float>(m_nTabCtrlWidth);
                        }
                    }
                    // Box and font are the same in all three looks, so one measurement is enough
                    // to tell whether the caption is cut off and needs a tooltip.
                    if (look == 0) t.bNeedTip = box.Width < static_cast<float>(GetTextSize(*font, t.strText).Width);
                    graphics.DrawString(t.strText.GetString(), t.strText.GetLength(), font.get(), box, &format, &brush);
                }
                if (horizontal)
                    x += tw;
                else
                    y += th;
                if (i + 1 < m_vecItemInfo.size() && m_pImageSeperator) {
                    const int sw = static_cast<int>(m_pImageSeperator->GetWidth());
                    const int sh = static_cast<int>(m_pImageSeperator->GetHeight());
                    if (horizontal) {
                        // The whole separator image is stretched to the set separator size and the
                        // tab's extent across the strip.
                        graphics.DrawImage(m_pImageSeperator, Gdiplus::Rect(x, y, m_sizeSeperator.cx, th), 0, 0, sw, sh,
                                           Gdiplus::UnitPixel);
                        x += m_sizeSeperator.cx;
                    } else {
                        graphics.DrawImage(m_pImageSeperator, Gdiplus::Rect(x, y, tw, m_sizeSeperator.cy), 0, 0, sw, sh,
                                           Gdiplus::UnitPixel);
                        y += m_sizeSeperator.cy;
                    }
                }
            }
        }
        // GDI+ may still hold drawing back; the copy below reads the surface through GDI and would
        // miss it.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    // The three looks again, kept without tab buttons.
    const CPoint copy = LookOrigin(3);
    // The three looks adjoin, so a single copy moves them all.
    m_memDC.BitBlt(copy.x, copy.y, horizontal ? s.cx : 3 * s.cx, horizontal ? 3 * s.cy : s.cy, &m_memDC, 0, 0, SRCCOPY);
    m_bButtonsStale = TRUE;
}

void COrvTabCtrl::DrawTabButtons() {
    // The buttons may go stale while the rest of the strip is valid.
    m_cache.Select();
    const CSize s = StripSize();
    const bool horizontal = m_nTabType == TAB_HORIZONTAL;
    const CPoint plain = LookOrigin(3);
    // Going back to the looks without buttons wipes the old button states, so a new state needs no
    // rendering of images and captions.
    m_memDC.BitBlt(0, 0, horizontal ? s.cx : 3 * s.cx, horizontal ? 3 * s.cy : s.cy, &m_memDC, plain.x, plain.y,
                   SRCCOPY);
    const int bw = m_sizeTabBtn.cx, bh = m_sizeTabBtn.cy;
    if (bw > 0 && bh > 0) {
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        for (int look = 0; look < 3; ++look) {
            const CPoint o = LookOrigin(look);
            for (const TabItemInfo& t : m_vecItemInfo) {
                if (!t.bVisible || t.rcButton.IsRectEmpty()) continue;
                // Any state outside 0 to 3 is brought to the nearest of the four cells, so the
                // source never leaves the image's button cells.
                const int cell = std::min(std::max(t.buttonState, 0), 3);
                // Unlike the tab's own rectangle, the button's is relative to the strip, so only
                // the look's origin is added.
                graphics.DrawImage(m_pImageTabBtn, Gdiplus::Rect(t.rcButton.left + o.x, t.rcButton.top + o.y, bw, bh),
                                   cell * bw, 0, bw, bh, Gdiplus::UnitPixel);
            }
        }
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    m_bButtonsStale = FALSE;
}

// ---- pages and the slide ----------------------------------------------------------------------

BOOL COrvTabCtrl::PreparePicture(PagePicture& picture, CDC& like) {
    // The surface reaches from the window's origin to the control's far corner, so page and
    // picture share the same coordinates without any offset. A control from (100, 50) to (500,
    // 350) needs 500 x 350.
    const CSize size(std::max(1L, static_cast<long>(m_rc.right)), std::max(1L, static_cast<long>(m_rc.bottom)));
    // With an unchanged size the pixels and the tab number stay valid, which KeepPagePicture
    // relies on for its partial copies.
    if (picture.dc.GetSafeHdc() && picture.size == size) return TRUE;
    ReleasePicture(picture);
    // The bitmap is made from the given device context and not from the new one: a fresh memory
    // context holds a monochrome bitmap and would yield another.
    if (!picture.dc.CreateCompatibleDC(&like) || !picture.bitmap.CreateCompatibleBitmap(&like, size.cx, size.cy)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: no %d x %d surface for the slide",
                              m_strName.GetString(), size.cx, size.cy);
        ReleasePicture(picture);
        return FALSE;
    }
    picture.oldBitmap = picture.dc.SelectObject(picture.bitmap.GetSafeHandle());
    picture.size = size;
    return TRUE;
}

void COrvTabCtrl::ReleasePicture(PagePicture& picture) {
    // The bitmap has to leave the context before it is deleted, as GDI does not delete a selected
    // one.
    if (picture.dc.GetSafeHdc() && picture.oldBitmap) picture.dc.SelectObject(picture.oldBitmap);
    picture.oldBitmap = nullptr;
    picture.dc.DeleteDC();
    picture.bitmap.DeleteObject();
    picture.size = CSize(0, 0);
    // No page is shown any more, so a slide will not use this picture and the next keeping copies
    // the full area.
    picture.tab = -1;
}

// The part of the control that slides: from the page's near edge, or from the strip's end when the
// tab has no page, to the control's far edge. The edge is clamped into the control, so the area
// never gets a negative size.
CRect COrvTabCtrl::PageArea(int tab) const {
    CRect area = m_rc;
    const CControlBase* page = ValidIndex(tab) ? m_vecItemInfo[tab].pControl : nullptr;
    const CRect strip = GetStripRect();
    if (m_nTabType == TAB_VERTICAL) {
        int left = page ? const_cast<CControlBase*>(page)->GetRect().left : strip.right;
        area.left = std::min(std::max(left, static_cast<int>(m_rc.left)), static_cast<int>(m_rc.right));
    } else {
        int top = page ? const_cast<CControlBase*>(page)->GetRect().top : strip.bottom;
        area.top = std::min(std::max(top, static_cast<int>(m_rc.top)), static_cast<int>(m_rc.bottom));
    }
    return area;
}

BOOL COrvTabCtrl::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (m_bRunTime) return DrawSlide(dc, rcUpdate);
    const BOOL result = CControlBaseFont::DrawSubControls(dc, rcUpdate);
    // Taken after the base class has drawn, when the context holds the finished page. Without
    // animation the memory and the copies are spared.
    if (m_nAnimate) KeepPagePicture(dc, rcUpdate);
    return result;
}

void COrvTabCtrl::KeepPagePicture(CDC& dc, CRect rcUpdate) {
    if (!ValidIndex(m_nDownItem)) return;
    // The page now on show is the one that will leave in the next slide, so it goes into the
    // leaving picture.
    PagePicture& picture = m_pictures[m_nOldPicture];
    if (!PreparePicture(picture, dc)) return;
    // The order of the two tests matters. For another tab the intersection is skipped and the
    // whole page area is copied; for the same tab the area shrinks to the repainted part, and if
    // that is empty nothing is done.
    CRect area = PageArea(m_nDownItem);
    // What is still in the picture from the last paints needs no copy again.
    if (picture.tab == m_nDownItem && !area.IntersectRect(area, rcUpdate)) return;
    picture.dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &dc, area.left, area.top, SRCCOPY);
    picture.tab = m_nDownItem;
}

BOOL COrvTabCtrl::DrawSlide(CDC& dc, CRect rcUpdate) {
    if (!ValidIndex(m_nOldItem) || !ValidIndex(m_nDownItem)) return FALSE;
    PagePicture& leaving = m_pictures[m_nOldPicture];
    PagePicture& coming = m_pictures[1 - m_nOldPicture];
    // Without a surface the new page is simply drawn in place, so the user loses the movement but
    // not the page.
    if (!PreparePicture(coming, dc)) return CControlBaseFont::DrawSubControls(dc, rcUpdate);
    // The new page on what lies under the control; the old one as it was last shown.
    const CRect in = PageArea(m_nDownItem);
    coming.dc.BitBlt(in.left, in.top, in.Width(), in.Height(), &dc, in.left, in.top, SRCCOPY);
    // Drawn with the control's full rectangle as update area, since the picture must be complete
    // whatever part of the window is being painted. A tab without a page shows only the background
    // copied above.
    if (CControlBase* page = m_vecItemInfo[m_nDownItem].pControl) page->Draw(coming.dc, m_rc);
    coming.tab = m_nDownItem;
    // The old picture counts only if it shows the tab being left, at the present size. Otherwise
    // its share of the frame keeps the background.
    const BOOL haveOld = leaving.tab == m_nOldItem && leaving.size == coming.size;
    const CRect out = PageArea(m_nOldItem);
    const int L = m_rc.left, T = m_rc.top;
    if (m_nTabType == TAB_HORIZONTAL) {
        const int W = m_rc.Width();
        const int f = std::min(std::max(m_nCurXPos, -W), W);
        // A negative offset pushes the old page to the right. With W = 400 and f = -100 the old
        // page's first 300 columns land 100 further right, and the new page's last 100 columns
        // fill the left.
        if (f <= 0) {
            if (haveOld) dc.BitBlt(L - f, out.top, W + f, out.Height(), &leaving.dc, L, out.top, SRCCOPY);
            dc.BitBlt(L, in.top, -f, in.Height(), &coming.dc, L + W + f, in.top, SRCCOPY);
        } else {
            // The mirror case: with f = 100 the old page's last 300 columns move to the left edge
            // and the new page's first 100 columns follow them.
            if (haveOld) dc.BitBlt(L, out.top, W - f, out.Height(), &leaving.dc, L + f, out.top, SRCCOPY);
            dc.BitBlt(L + W - f, in.top, f, in.Height(), &coming.dc, L, in.top, SRCCOPY);
        }
    } else {
        const int H = m_rc.Height();
        const int f = std::min(std::max(m_nCurYPos, -H), H);
        // The same split along the height: a negative offset brings the new page in from the top,
        // a positive one from the bottom.
        if (f <= 0) {
            if (haveOld) dc.BitBlt(out.left, T - f, out.Width(), H + f, &leaving.dc, out.left, T, SRCCOPY);
            dc.BitBlt(in.left, T, in.Width(), -f, &coming.dc, in.left, T + H + f, SRCCOPY);
        } else {
            if (haveOld) dc.BitBlt(out.left, T, out.Width(), H - f, &leaving.dc, out.left, T + f, SRCCOPY);
            dc.BitBlt(in.left, T + H - f, in.Width(), f, &coming.dc, in.left, T, SRCCOPY);
        }
    }
    return TRUE;
}
