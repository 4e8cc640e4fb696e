// The scroll-bar model shared by both directions: maximum, position, page and row step, the thumb
// that shows them between two arrow buttons, and the geometry, mouse handling and drawing that the
// vertical and horizontal kinds run along their own axis.
#pragma once
#include "controls/basic/CTextLayer.h"
#include "core/model/CControlBaseFont.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CImageButton;

class COrvScroll : public CControlBaseFont {
public:
    enum { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_PRESSED = 2 };
    // Thickness of an arrow button once it has a picture.
    static const int kArrowLength = 20;

    COrvScroll(HWND hWnd, COrvObject* pParent);
    // The form a control uses for a bar of its own: such a bar reports to that control alone.
    COrvScroll(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE);

    // The owner's layout left for later, run before every read or move of the range or position.
    void SetOwnerCatchUp(std::function<void()> catchUp) { m_catchUp = std::move(catchUp); }

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scroll"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL OnAttributesLoaded() override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    void SetControlRect(CRect rc) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    virtual int MoveThumb(int delta);
    virtual int CalcThumbRect();

    // The range and the position of a control's own bar follow the control's layout: what it left
    // for later is done before either is read or the position is moved.
    int GetScrollMaxRange() const {
        CatchUpOwner();
        return m_nMaxRange;
    }
    int GetScrollCurrentPos() const {
        CatchUpOwner();
        return m_nCurrentPos;
    }
    BOOL SetScrollMaxRange(int range);
    BOOL SetScrollCurrentPos(int pos);
    // What the position shows of content longer than the view: the view's offset into it, and the
    // position that shows content top .. bottom whole with the least move, both by ScrollMapping.
    int64_t ViewOffset(int64_t content, int64_t view) const;
    int PositionShowing(int64_t content, int64_t view, int64_t top, int64_t bottom) const;
    BOOL ScrollRow(int rows);
    BOOL SetScrollInfo(int maximum, int position, int page, int rowStep);
    BOOL SetScrollSize(int page, int rowStep);

    int GetPageRange() const { return m_nPageRange; }
    int GetRowRange() const { return m_nRowRange; }
    int GetThumbState() const { return m_nThumbState; }
    BOOL IsThumbShown() const { return m_bShowThumb; }
    BOOL IsBarHover() const { return m_bHover; }
    int GetArrowLength() const { return m_nArrowLength; }
    CRect GetThumbRect() const { return m_rcThumb; }
    CImageButton* GetBackArrow() const { return m_pBackArrow; }
    CImageButton* GetForwardArrow() const { return m_pForwardArrow; }

protected:
    // The kinds' forms: the arrows take the ids of their direction.
    COrvScroll(HWND hWnd, COrvObject* pParent, UINT backId, UINT forwardId);
    COrvScroll(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, UINT backId, UINT forwardId);

    // The geometry and input of one axis; the kinds call these with their own direction.
    int CalcThumbAlong(bool vertical);
    int MoveThumbAlong(int delta, bool vertical);
    BOOL MouseMoveAlong(CPoint point, bool vertical);
    BOOL LButtonDownAlong(CPoint point, bool vertical);
    BOOL LButtonUpAlong(CPoint point);
    void DrawAlong(CDC& dc, bool vertical);
    // The bar's strip cut into columns x rows cells; FALSE when nothing loads.
    BOOL LoadStripFile(CString file, int columns, int rows);
    BOOL LoadStripResource(UINT resourceId, CString resourceType, int columns, int rows);
    // An arrow picture by the image grammar; the arrow length becomes 20 once it loads.
    int OnAttributeArrowImage(CImageButton* arrow, CString value, BOOL bLoading);

    int m_nThumbState = THUMB_NORMAL;
    BOOL m_bHover = FALSE;
    BOOL m_bShowThumb = FALSE;
    int m_nArrowLength = 0;
    int m_nMaxRange = 400;
    int m_nCurrentPos = 0;
    int m_nPageRange = 0;
    int m_nRowRange = 10;
    CRect m_rcThumb;
    BOOL m_bAutoPage = FALSE;
    CImageButton* m_pBackArrow = nullptr;
    CImageButton* m_pForwardArrow = nullptr;
    int m_nDragAnchor = -1;
    // Made by a control for itself (not placed by a skin): its moves are the control's business.
    BOOL m_bOwnBar = FALSE;
    // What the owner runs before the bar reads or moves its range or position: layout it left for
    // later, so that no answer is stale (empty: nothing is owed).
    std::function<void()> m_catchUp;

private:
    void CatchUpOwner() const {
        if (m_catchUp) m_catchUp();
    }
    void MakeArrows(UINT backId, UINT forwardId, CRect rc);
    void CutStrip(int columns, int rows);
    // Thumb length along a track of the given length for the current page and maximum.
    int ThumbLength(int track) const;
    int ClampPosition(int pos) const;
    // A maximum or page from outside: below 0 is logged and taken as 0.
    int SafeRange(int value, LPCWSTR what) const;
    // What the kept bar was drawn from: the same look over the same pixels beneath is not drawn again.
    struct DrawnLook {
        CRect thumb;
        int state = -1;
        BOOL hover = FALSE;
        BOOL showThumb = FALSE;
        int width = 0, height = 0;
        Gdiplus::Image* image = nullptr;
        CSize cell;
        int arrow = 0;
        HBITMAP surface = nullptr;
        bool operator==(const DrawnLook& o) const {
            return thumb == o.thumb && state == o.state && hover == o.hover && showThumb == o.showThumb &&
                   width == o.width && height == o.height && image == o.image && cell == o.cell && arrow == o.arrow &&
                   surface == o.surface;
        }
    };
    // The kept look, what lay beneath when the bar was drawn, the copy taken to compare with it, and
    // where each slice of the strip is drawn before it is blended onto the bar: made at the bar's
    // first drawing, so a bar that never draws carries none of it.
    struct KeptBar {
        DrawnLook look;
        bool kept = false;
        CTextLayer drawnOver;
        CTextLayer beneath;
        CTextLayer slices;
    };
    std::unique_ptr<KeptBar> m_kept;
};
