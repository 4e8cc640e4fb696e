// The picture control ("img"): one picture at its natural size, tiled, stretched, or as a
// nine-part frame with one edge size or four margins. The dialog also uses one for its frame.
#pragma once
#include "core/model/CControlBaseFont.h"

class COrvPicture : public CControlBaseFont {
public:
    enum { MODE_NORMAL = 0, MODE_TILE = 1, MODE_EXTRUDE = 2, MODE_FRAME = 3, MODE_MID = 4 };

    COrvPicture(HWND hWnd, COrvObject* pParent);
    COrvPicture(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible = TRUE);
    ~COrvPicture() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"img"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // A current cache is copied whole over the rectangle.
    BOOL DrawsOpaqueCache() const override { return HasCurrentCache(); }

    // FALSE when nothing changes (for the frame mode the edge size counts as a change).
    BOOL SetShowMode(int mode, int frameSize);
    BOOL SetShowModeMID(int left, int top, int right, int bottom);

    int GetShowMode() const { return m_nShowMode; }
    int GetFrameSize() const { return m_nFrameSize; }

protected:
    void RenderPicture(Gdiplus::Graphics& graphics, int width, int height);
    void RenderTiles(Gdiplus::Graphics& graphics, int width, int height, int frameWidth, int frameHeight);

    int m_nShowMode = MODE_NORMAL;
    int m_nFrameSize = 3;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
};
