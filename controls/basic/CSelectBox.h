// The select box ("selectbox"): a grid of colour or picture cells with grid lines, a hover look
// and a selection frame; a click on a cell reports it to the parent as MSG_BUTTON_DOWN with the
// address of a SelectBoxSelectInfo.
#pragma once
#include "core/model/CControlBase.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "core/drawing/OrvGdiplus.h"
#include <vector>

class CSelectBox : public CControlBase {
public:
    CSelectBox(HWND hWnd, COrvObject* pParent);
    CSelectBox(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int columns, int rows, BOOL bImage,
               Gdiplus::Color grid, Gdiplus::Color hover, Gdiplus::Color select, BOOL bVisible = TRUE);
    ~CSelectBox() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"selectbox"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;

    BOOL SetColor(Gdiplus::Color colour, int index);
    BOOL SetColors(const Gdiplus::Color* colours, int count);
    BOOL SetItemImage(UINT resourceId, CString resourceType, int index);
    BOOL SetItemImage(CString file, int index);

    BOOL IsImageMode() const { return m_bImage; }
    int GetColumns() const { return m_nXCount; }
    int GetRows() const { return m_nYCount; }
    int GetColorCount() const { return static_cast<int>(m_vecColor.size()); }
    int GetImageCount() const { return static_cast<int>(m_vecImage.size()); }
    CPoint GetHoverCell() const { return CPoint(m_nXHover, m_nYHover); }
    CPoint GetSelectedCell() const { return CPoint(m_nXSelect, m_nYSelect); }
    int GetSelectedImage() const { return m_nSelectImage; }
    Gdiplus::Color GetSelectedColor() const { return m_clrSelect; }

protected:
    struct Geometry {
        int cellWidth, cellHeight, marginX, marginY;
        BOOL Usable() const { return cellWidth > 0 && cellHeight > 0; }
    };
    Geometry GetGeometry() const;
    int CellCapacity() const;
    // The number of items that have a cell in the grid in force.
    int ShownItems() const;
    void SetGridCount(int& field, int count, LPCTSTR what);
    BOOL PlaceImage(Gdiplus::Image* image, int index);
    void RenderLayers(CDC& dc, int width, int height);

    BOOL m_bImage = FALSE;
    std::vector<Gdiplus::Image*> m_vecImage;
    std::vector<Gdiplus::Size> m_vecImageSize;
    std::vector<Gdiplus::Color> m_vecColor;
    int m_nXCount = 1;
    int m_nYCount = 1;
    Gdiplus::Color m_clrFrame = Gdiplus::Color(254, 0, 0, 0);
    Gdiplus::Color m_clrHover = Gdiplus::Color(128, 0, 0, 0);
    Gdiplus::Color m_clrSelectFrame = Gdiplus::Color(254, 255, 255, 255);
    int m_nXHover = -1;
    int m_nYHover = -1;
    int m_nXSelect = -1;
    int m_nYSelect = -1;
    int m_nSelectImage = -1;
    Gdiplus::Color m_clrSelect = Gdiplus::Color(0);
    // Each layer of the cache is one pixel taller and wider than the control, so the closing right
    // and bottom grid lines have a place of their own.
    int m_nLayerHeight = 0;
};
