// The split layout ("layout"): divisions stacked top to bottom or side by side, each a scrolling
// panel, with a split bar after every division but the last that the user drags to resize.
#pragma once
#include "core/model/CControlBaseFont.h"
#include "controls/containers/LayoutDivInfo.h"
#include <vector>

class COrvLayout : public CControlBaseFont {
public:
    enum { LAYOUT_HORIZONTAL = 0, LAYOUT_VERTICAL = 1 };
    enum { SPLIT_NORMAL = 0, SPLIT_THUMB = 1, SPLIT_DRAG = 2 };

    COrvLayout(HWND hWnd, COrvObject* pParent);
    COrvLayout(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE, BOOL bDisable = FALSE);
    ~COrvLayout() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"layout"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;

    void SetControlRect(CRect rc) override;
    UINT UpdatePosition() override;
    void SetVisible(BOOL bVisible) override;
    void SetControlWndVisible(BOOL bVisible) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

    LayoutDivInfo* GetDiv(int index);
    int GetDivCount() const { return static_cast<int>(m_vecDivInfo.size()); }
    int GetDivSize(LayoutDivInfo* div);
    int SetDivPos(int index, int size);
    int SetDivPosFromPoint(int index, CPoint point);

    BOOL SetSplitImageResource(UINT resourceId, CString resourceType);
    BOOL SetSplitImageFile(CString file);
    BOOL SetThumbImageResource(UINT resourceId, CString resourceType);
    BOOL SetThumbImageFile(CString file);

    int GetLayoutType() const { return m_nLayoutType; }
    int GetSplitState() const { return m_nSplitState; }
    BOOL IsOverSplit() const { return m_bHoverSplit; }
    int GetDraggedDiv() const { return m_nHoverSplitIndex; }
    int GetSplitWidth() const { return m_nSplitWidth; }
    BOOL GetSplitImm() const { return m_bSplitImm; }

protected:
    // The extent divisions share: the height of a horizontal layout, the width of a vertical one.
    int Extent() const;
    // Index of the division whose bar (or thumb) holds the point, -1 when none.
    int SplitAt(CPoint point, BOOL* onThumb) const;
    int OnAttributeSplitImage(CString value, BOOL bLoading, BOOL thumb);
    BOOL LoadPicture(Gdiplus::Image*& picture, CSize& size, Gdiplus::Image* loaded);

    int m_nLayoutType = LAYOUT_HORIZONTAL;
    std::vector<LayoutDivInfo> m_vecDivInfo;
    int m_nSplitState = SPLIT_NORMAL;
    BOOL m_bHoverSplit = FALSE;
    int m_nHoverSplitIndex = -1;
    int m_nSplitWidth = 0;
    BOOL m_bSplitImm = TRUE;
    Gdiplus::Image* m_pImageSplit = nullptr;
    CSize m_sizeSplit;
    Gdiplus::Image* m_pImageThumb = nullptr;
    CSize m_sizeThumb;
};
