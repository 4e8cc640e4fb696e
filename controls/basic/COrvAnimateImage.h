// The animated image ("animateimg"): frames from an animated GIF, which the control walks and
// cuts into single-frame GIFs itself, or from a picture strip of equal frames; one frame per cell
// of its render cache, stepped on the host's animation tick.
#pragma once
#include "core/model/CControlBaseFont.h"
#include "controls/basic/GifFrameInfo.h"
#include <vector>

class COrvAnimateImage : public CControlBaseFont {
public:
    COrvAnimateImage(HWND hWnd, COrvObject* pParent);
    COrvAnimateImage(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, UINT unused1 = 0, UINT unused2 = 0,
                     BOOL bVisible = TRUE, BOOL bDisable = FALSE);
    ~COrvAnimateImage() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"animateimg"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

    // Disabled: FALSE and nothing changes. An index outside the frames keeps the current one.
    BOOL SetRun(BOOL bRun, int index = -1);
    BOOL LoadGif(CString file);

    // Ticks a frame with this delay (1/100 s) stays: 1 for 1 or less, else a third rounded up.
    static int TicksForDelay(int delay);

    int GetCurrentFrame() const { return m_nIndex; }
    int GetFrameCount() const { return m_nMaxIndex; }
    int GetTicksPerFrame() const { return m_nTimerCount; }
    BOOL IsGif() const { return m_bIsGif; }
    BOOL IsRunning() const { return m_bRunTime; }
    const std::vector<GifFrameInfo>& GetFrames() const { return m_vecFrame; }
    // Frames the render cache holds (the frame count, unless the cache had to be cut short; the
    // frames past them are drawn from their pictures when shown).
    int GetCachedCells() const { return m_nCachedCells; }

protected:
    void ClearFrames();
    void SetFrameCount(int count);
    // Frame frameIndex over the background already in cache cell cell.
    void RenderCell(Gdiplus::Graphics& graphics, int frameIndex, int cell, int width, int height, CPoint offset);
    int OnAttributeGif(CString value, BOOL bLoading);
    int OnAttributeMaxIndex(CString value, BOOL bLoading);

    int m_nIndex = 0;
    int m_nMaxIndex = 10;
    int m_nCount = 0;
    int m_nTimerCount = 5;
    BOOL m_bIsGif = FALSE;
    BOOL m_bRunTime = FALSE;
    std::vector<GifFrameInfo> m_vecFrame;
    int m_nCachedCells = 0;
};
