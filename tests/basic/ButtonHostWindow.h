// A bare top-level window that hosts one control tree the way a dialog does: it paints the tree
// double-buffered, routes mouse messages and a 30 ms timer to it, and records control messages.
#pragma once
#include "tests/basic/RecordingParent.h"
#include "tests/support/MessagePump.h"
#include <memory>

class ButtonHostWindow : public RecordingParent {
public:
    ButtonHostWindow(int width, int height, COLORREF background);
    ~ButtonHostWindow() override;

    HWND Hwnd() const { return m_hwnd; }
    // Takes the control, which must have been made with this object as parent.
    void SetControl(CControlBase* control);
    CControlBase* Control() const { return m_control.get(); }
    // Pumps until no message is waiting and the window has painted.
    void Settle();
    // The shared pump, straight to the windows: this host is no dialog.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
        return testpump::PumpUntil(done, timeoutMs, testpump::Route::Direct);
    }
    // The colour on screen at a client point, read back from the window's DC.
    COLORREF ScreenPixel(int x, int y);
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    int Paints() const { return m_paints; }

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnPaint();

    HWND m_hwnd = nullptr;
    int m_width;
    int m_height;
    COLORREF m_background;
    std::unique_ptr<CControlBase> m_control;
    int m_paints = 0;
    BOOL m_captured = FALSE;
};
