// The rectangle: attributes and its rendering, fill, border and the background faded back in.
#include "controls/basic/CRectangle.h"
#include "controls/basic/CArea.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
const LPCTSTR kDashWords[] = {L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom"};
// Wider than any window: a bigger border only covers the whole control anyway.
const int kMaxFrameWidth = 0x4000;
}  // namespace

CRectangle::CRectangle(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}

CRectangle::CRectangle(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, Gdiplus::Color fill, BOOL bVisible)
    : CControlBase(hWnd, pParent, id, rc, bVisible), m_clr(fill) {}

BOOL CRectangle::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"rect") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

int CRectangle::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBase::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"color") {
        m_clr = ParseColor(value, m_clr.GetValue());
    } else if (name == L"crframe") {
        m_clrFrame = ParseColor(value, m_clrFrame.GetValue());
    } else if (name == L"dashstyle") {
        const LPCTSTR* end = kDashWords + sizeof(kDashWords) / sizeof(kDashWords[0]);
        const LPCTSTR* word = std::find_if(kDashWords, end, [&](LPCTSTR w) { return value == w; });
        if (word == end) return E_FAIL;
        m_nDashStyle = static_cast<int>(word - kDashWords);
    } else if (name == L"frame-width") {
        const int width = ParseDecimal(value);
        m_nFrameWidth = std::min(std::max(width, 0), kMaxFrameWidth);
        if (m_nFrameWidth != width)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Rect %s: frame-width %d taken as %d", m_strName.GetString(),
                                  width, m_nFrameWidth);
    } else if (name == L"transparent-type") {
        const int direction = CArea::ParseFadeDirection(value);
        if (direction < 0) return E_FAIL;
        m_nTransparentType = direction;
    } else if (name == L"begin-transparent") {
        m_nBeginTransparent = CArea::ClampPercent(ParseDecimal(value), m_strName);
    } else if (name == L"end-transparent") {
        m_nEndTransparent = CArea::ClampPercent(ParseDecimal(value), m_strName);
    } else {
        return E_FAIL;
    }
    m_bUpdate = FALSE;
    return 1;
}

void CRectangle::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        if (!m_bUpdate) return;
        m_memDC.SetBkMode(TRANSPARENT);
        const int fw = m_nFrameWidth;
        {
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.Clear(m_clr);
            // A pen of width 0 would still draw a hairline; no border is meant there. The pen's
            // band covers whole pixels and lies as far in from every side (half the frame width,
            // rounded up): a stroke along whole coordinates would fall half a pixel off the
            // pixel grid and round to one pixel further in at the left and top than at the right
            // and bottom.
            const int gap = (fw + 1) / 2;
            if (fw > 0 && width - 2 * gap - fw > 0 && height - 2 * gap - fw > 0) {
                Gdiplus::Pen pen(m_clrFrame, static_cast<Gdiplus::REAL>(fw));
                pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
                const Gdiplus::REAL corner = gap + fw / 2.0f - 0.5f;
                graphics.DrawRectangle(&pen, corner, corner, static_cast<Gdiplus::REAL>(width - 2 * gap - fw),
                                       static_cast<Gdiplus::REAL>(height - 2 * gap - fw));
            }
            graphics.Flush(Gdiplus::FlushIntentionSync);
        }
        // The background comes back in from under the same pixels it covers; at 100 percent at
        // both ends nothing of it shows, so the blend is left out.
        const bool opaque = m_nBeginTransparent == 100 && m_nEndTransparent == 100;
        if (!opaque && fw < width && fw < height) {
            const CRect inner(fw, fw, width, height);
            const CRect source(m_rc.left + fw, m_rc.top + fw, m_rc.right, m_rc.bottom);
            if (m_nTransparentType == CArea::FADE_HORIZONTAL)
                DrawHorizontalFade(m_memDC, dc, inner, source, m_nBeginTransparent, m_nEndTransparent);
            else if (m_nTransparentType == CArea::FADE_VERTICAL)
                DrawVerticalFade(m_memDC, dc, inner, source, m_nBeginTransparent, m_nEndTransparent);
        }
    }
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, 0);
}
