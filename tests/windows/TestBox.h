// A plain test control ("testbox"): fills its rectangle with its "color", reports presses and
// releases like a button and records what reaches it.
#pragma once
#include "core/model/CControlBase.h"
#include <vector>

class TestBox : public CControlBase {
public:
    TestBox(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}
    ~TestBox() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"testbox"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlTimer() override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlDropFile(CPoint point, CString fileName) override;

    // Registers the "testbox" element with the control factory of the running service object.
    static void Register();
    // Bytes of this thread's stack in use at the call, and the most it can reserve.
    static size_t StackInUse();
    static size_t StackReserve();

    COLORREF colour = RGB(255, 0, 0);
    BOOL hovered = FALSE;
    int downs = 0;
    int ups = 0;
    int ticks = 0;
    DWORD tickThread = 0;
    BOOL takeDrops = FALSE;
    std::vector<UINT> scrolls;  // the downward flag of each wheel step taken
    std::vector<CString> drops;
    // Set to where the destructor writes whether the host window still existed then.
    int* windowAliveAtDelete = nullptr;
    // The most stack a draw or a press of this control found in use.
    size_t deepestStack = 0;
};
