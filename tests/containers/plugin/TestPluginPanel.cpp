// A small UI plug-in for the panel tests: it fills its panel, marks where it was pressed, and reads
// strings through the host interface. Built three ways: a working plug-in, one whose CreateObject
// gives null, and one without CreateObject at all.
#include "controls/containers/IOrvHostWnd.h"
#include "controls/containers/IOrvPluginPanel.h"
#include "platform/CDC.h"
#include "tests/containers/plugin/TestPluginState.h"
#include <cwchar>

namespace {

// Plays the part of a real panel plug-in and leaves a trace of what its host does with it. The
// counted calls write their numbers and latest arguments into one module-wide g_state, which
// GetTestPluginState hands out by pointer, so the record outlives the plug-in object. OnInit keeps
// the host and the panel rectangle, a press stores its point and invalidates that rectangle, and
// the next DrawControl paints from the stored state. Objects made from the same module share the
// record, and nothing here resets it, so counts add up across them.
TestPluginState g_state = {};

// wcsncpy writes no terminator when the text fills the space, so the last element is set by hand:
// with size 64 at most 63 characters survive. The size must be at least 1, because size - 1 would
// wrap round at 0.
void CopyText(wchar_t* to, size_t size, const CString& text) {
    wcsncpy(to, text.GetString(), size - 1);
    to[size - 1] = L'\0';
}

class TestPlugin : public IOrvPluginPanel {
public:
    TestPlugin() { InterlockedIncrement(&g_state.created); }

    HRESULT __stdcall QueryInterface(REFIID, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG __stdcall AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG __stdcall Release() override {
        InterlockedIncrement(&g_state.released);
        // The result is kept in a local because m_ref no longer exists after "delete this". The
        // counter above counts Release calls, not destroyed objects.
        const LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    void __stdcall Unused() override {}
    void __stdcall OnInit(UINT templateId, HWND dialogWnd, LPCWSTR panelName, int left, int top, int right, int bottom,
                          IOrvHostWnd* host) override {
        InterlockedIncrement(&g_state.inits);
        g_state.templateId = templateId;
        g_state.dialogWnd = dialogWnd;
        g_state.rect = RECT{left, top, right, bottom};
        CopyText(g_state.panelName, 64, CString(panelName ? panelName : L""));
        // Kept as a plain pointer without a reference, so the host must stay alive for as long as
        // a press can lead to Repaint.
        m_host = host;
        if (host) {
            CopyText(g_state.appName, 64, host->GetAppName());
            CopyText(g_state.exePath, 260, host->GetExePath());
        }
    }
    void __stdcall SetRect(int left, int top, int right, int bottom) override {
        InterlockedIncrement(&g_state.setRects);
        g_state.rect = RECT{left, top, right, bottom};
    }
    void __stdcall SetVisible(BOOL) override {}
    BOOL __stdcall SetDisable(BOOL) override { return FALSE; }
    BOOL __stdcall OnFocus(BOOL) override { return FALSE; }
    void __stdcall DrawControl(CDC* dc, int, int, int, int) override {
        InterlockedIncrement(&g_state.draws);
        if (!dc || !dc->GetSafeHdc()) return;
        Fill(dc->GetSafeHdc(), g_state.rect, kPluginColour);
        if (m_pressed) {
            // A square of 10 x 10 pixels, as FillRect leaves out the right and bottom edges: a
            // press at (100, 50) covers x 95 to 104 and y 45 to 54.
            const RECT mark = {g_state.lastDown.x - 5, g_state.lastDown.y - 5, g_state.lastDown.x + 5,
                               g_state.lastDown.y + 5};
            Fill(dc->GetSafeHdc(), mark, kPluginPressColour);
        }
    }
    BOOL __stdcall OnTimer(UINT, LPCWSTR) override { return FALSE; }
    LRESULT __stdcall OnMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
    BOOL __stdcall TranslatePoint(POINT*) override { return FALSE; }
    BOOL __stdcall OnCheckMouseResponse(UINT, int, int) override { return TRUE; }
    BOOL __stdcall OnMouseMove(UINT, int, int) override {
        InterlockedIncrement(&g_state.mouseMoves);
        return FALSE;
    }
    BOOL __stdcall OnLButtonDown(UINT, int x, int y) override {
        InterlockedIncrement(&g_state.lButtonDowns);
        g_state.lastDown = POINT{x, y};
        m_pressed = true;
        // This only invalidates the panel; the mark appears in the next DrawControl, so the point
        // and the flag are set first. The flag is not cleared again, and a later press simply
        // moves the mark.
        Repaint();
        return TRUE;
    }
    BOOL __stdcall OnLButtonUp(UINT, int, int) override {
        InterlockedIncrement(&g_state.lButtonUps);
        return TRUE;
    }
    BOOL __stdcall OnScroll(BOOL, UINT, int, int) override { return FALSE; }
    BOOL __stdcall OnKeyDown(UINT, UINT, UINT) override { return FALSE; }
    BOOL __stdcall OnLButtonDblClk(UINT, int, int) override { return FALSE; }
    UINT __stdcall SetUpdate(BOOL, COLORREF) override { return 0; }
    BOOL __stdcall OnRButtonDown(UINT, int, int) override { return FALSE; }
    BOOL __stdcall OnRButtonUp(UINT, int, int) override { return FALSE; }
    BOOL __stdcall OnRButtonDblClk(UINT, int, int) override { return FALSE; }

private:
    // Private, so that code outside the class cannot delete the object and has to go through
    // Release.
    virtual ~TestPlugin() = default;

    static void Fill(HDC dc, const RECT& r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    void Repaint() {
        HWND owner = m_host ? m_host->GetOwnerHWnd() : nullptr;
        if (owner) InvalidateRect(owner, &g_state.rect, FALSE);
    }

    // Starts at 1: whoever called CreateObject already owns a reference, and a single Release
    // without AddRef destroys the object.
    LONG m_ref = 1;
    IOrvHostWnd* m_host = nullptr;
    bool m_pressed = false;
};

}  // namespace

extern "C" __declspec(dllexport) TestPluginState* __cdecl GetTestPluginState() { return &g_state; }

#if defined(ORV_TEST_PLUGIN_NULL)
extern "C" __declspec(dllexport) void* __cdecl CreateObject(LPCWSTR, int*, int) { return nullptr; }
#elif !defined(ORV_TEST_PLUGIN_NO_ENTRY)
extern "C" __declspec(dllexport) void* __cdecl CreateObject(LPCWSTR interfaceName, int* result, int) {
    if (result) *result = 0;
    if (!interfaceName || wcscmp(interfaceName, L"IOrvPluginPanel") != 0) return nullptr;
    // The cast comes before the conversion to void*, so the caller may turn the pointer back into
    // IOrvPluginPanel* and get the right address.
    return static_cast<IOrvPluginPanel*>(new TestPlugin());
}
#endif
