// CWndShadow: a soft drop shadow around a top-level window, drawn in a layered click-through window
// of its own that the parent owns and that follows the parent through its window procedure.
#pragma once
#include "platform/AfxWin.h"
#include <memory>
#include <vector>

namespace Gdiplus {
class Image;
}

class CWndShadow {
public:
    CWndShadow() = default;
    // Takes the shadow window down and gives the parent its procedure back when the parent outlives
    // the object.
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // FALSE when already done, or when the system cannot push layered images (then no shadow is
    // ever made).
    static BOOL Initialize(HINSTANCE instance);
    void Create(HWND parent);

    BOOL SetSize(int size);
    BOOL SetSharpness(unsigned int sharpness);
    BOOL SetDarkness(unsigned int darkness);
    BOOL SetPosition(int x, int y);
    BOOL SetColor(COLORREF colour);
    // Picture mode: the image drawn in four-edge nine parts around the parent. Shared: the shadow keeps
    // the image it draws from alive while the dialog replaces or drops its own (null: size mode).
    BOOL SetShadowImage(std::shared_ptr<Gdiplus::Image> image, int left, int top, int right, int bottom);
    Gdiplus::Image* GetShadowImage() const { return m_pImage.get(); }

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsShown() const { return (m_Status & SS_VISABLE) != 0; }
    // Times the shadow's picture was made (moves never make it again).
    int GetComputeCount() const { return m_nComputeCount; }

    // The shadow's screen rectangle for a parent window rectangle.
    CRect ShadowRect(const CRect& parentWindow) const;
    // The computed picture for a parent of size width x height whose rows run from left[y] to
    // right[y] (right <= left: an empty row), top-down, premultiplied BGRA, into pixels of the shadow
    // rectangle's size.
    void MakeShadow(std::vector<DWORD>& pixels, int width, int height, const std::vector<int>& left,
                    const std::vector<int>& right) const;
    // Alpha of the blur kernel at distance sqrt(dist2) from its centre, for radius r, solid radius t,
    // sharpness h and darkness d.
    static BYTE KernelAlpha(int dist2, int r, int t, int h, int d);
    static DWORD PreMultiply(COLORREF colour, BYTE alpha);

private:
    enum : BYTE { SS_ENABLED = 1, SS_VISABLE = 2, SS_PARENTVISIBLE = 4 };

    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Update(HWND parent);
    void Detach();

    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    WNDPROC m_OriParentProc = nullptr;
    BYTE m_Status = 0;
    unsigned char m_nDarkness = 150;
    unsigned char m_nSharpness = 5;
    signed char m_nSize = 0;
    signed char m_nxOffset = 5;
    signed char m_nyOffset = 5;
    LPARAM m_WndSize = 0;
    bool m_bUpdate = false;
    COLORREF m_Color = RGB(0, 0, 0);
    std::shared_ptr<Gdiplus::Image> m_pImage;
    int m_nImageLeft = 0;
    int m_nImageTop = 0;
    int m_nImageRight = 0;
    int m_nImageBottom = 0;
    int m_nComputeCount = 0;
    // What the last picture was made for: an interactive move that ends at the same size keeps it.
    CSize m_drawnSize;
    bool m_bDirty = true;
};
