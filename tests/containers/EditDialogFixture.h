// A dialog from XML under the display server for the edit and combo box tests, with real pointer
// and key input, pixels read back and a count of the thread's windows.
#pragma once
#include <gtest/gtest.h>
#include "core/system/COrvHandler.h"
#include "platform/Afx.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <vector>

// Every message a control reports, in order.
class EditRecordingHandler : public COrvHandler {
public:
    struct Seen {
        UINT id, msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({id, msg, wParam, lParam});
        return 0;
    }
    bool Saw(UINT msg, WPARAM wParam, LPARAM lParam) const {
        for (const Seen& s : seen)
            if (s.msg == msg && s.wParam == wParam && s.lParam == lParam) return true;
        return false;
    }
    std::vector<Seen> seen;
};

class EditDialogFixture : public ::testing::Test {
protected:
    struct Preset {
        LPCWSTR control, attribute, value;
    };
    // A 320 x 260 white dialog with body as its content, shown and in the foreground.
    void Open(const CString& body, const std::vector<Preset>& presets = {});
    void TearDown() override;
    // The dialog window goes; the object stays until TearDown.
    void CloseWindow();
    template <class T>
    T* Control(LPCWSTR name) {
        return dynamic_cast<T*>(dialog->GetControl(CString(name)));
    }

    void Settle();
    // A click at a client point of window (the dialog's when null), after the pointer got there.
    void ClickAt(int x, int y, HWND window = nullptr);
    void Press(WORD vk);
    // Lower-case letters and digits, as keys.
    void Type(LPCWSTR text);
    bool Until(const std::function<bool()>& done, DWORD ms = 3000);
    // The pixels of a client rectangle of the dialog that satisfy test, read in one copy.
    int CountPixels(const CRect& rc, const std::function<bool(COLORREF)>& test);
    // Top-level windows of this thread and all their descendants.
    static int ThreadWindowCount();
    static size_t PrivateBytes();

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
};

inline bool IsReddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }
inline bool IsBluish(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 110 && GetGValue(c) < 110; }
