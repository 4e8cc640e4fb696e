// The dialog fixture of the edit and combo box tests.
#include "tests/containers/EditDialogFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/RealInput.h"

// Builds a dialog from XML, drives it with real pointer and key input, and reads back its pixels.
// Open sets the dialog and hwnd that the click, key and pixel helpers use, so it has to run first.
// Clicks and keys pump messages briefly afterwards to let the controls react; slower effects are
// awaited with Until.
void EditDialogFixture::Open(const CString& body, const std::vector<Preset>& presets) {
    dialog = new CDlgBase(102, nullptr);
    CString xml = L"<dlg width='320' height='260' crbk='FFFFFF'><body>";
    xml += body;
    xml += L"</body></dlg>";
    dialog->SetXmlContent(xml);
    for (const Preset& p : presets) dialog->SetControlValue(p.control, p.attribute, p.value);
    // On failure this returns from Open alone; the calling test runs on with hwnd unset.
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    hwnd = dialog->GetSafeHwnd();
    dialog->SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    testpump::Pump(100);
}

void EditDialogFixture::TearDown() {
    // A test that deletes the dialog itself must null the pointer, which makes this delete
    // harmless.
    delete dialog;
    dialog = nullptr;
    testpump::Pump(30);
}

void EditDialogFixture::CloseWindow() {
    if (dialog && dialog->GetSafeHwnd()) dialog->DestroyWindow();
    testpump::Pump(20);
}

void EditDialogFixture::Settle() {
    testpump::PumpUntil([this] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
}

void EditDialogFixture::ClickAt(int x, int y, HWND window) {
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::Click(window ? window : hwnd, POINT{x, y}, how);
    testpump::Pump(80);
}

void EditDialogFixture::Press(WORD vk) {
    realinput::Key(vk, false);
    realinput::Key(vk, true);
    testpump::Pump(40);
}

void EditDialogFixture::Type(LPCWSTR text) {
    for (const wchar_t* p = text; *p; ++p) {
        // Letter keys carry the upper-case code: 'k' (0x6B) is sent as 0x4B. Digits equal their
        // key codes; other characters do not, '.' (0x2E) being VK_DELETE.
        const WORD vk = (*p >= L'a' && *p <= L'z') ? static_cast<WORD>(*p - L'a' + L'A') : static_cast<WORD>(*p);
        Press(vk);
    }
}

bool EditDialogFixture::Until(const std::function<bool()>& done, DWORD ms) { return testpump::PumpUntil(done, ms); }

int EditDialogFixture::CountPixels(const CRect& rc, const std::function<bool(COLORREF)>& test) {
    UpdateWindow(hwnd);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = rc.Width();
    // Negative height stores rows top-down; 32-bit rows have no padding, so one pointer can walk
    // them all.
    bi.bmiHeader.biHeight = -rc.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC window = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, rc.Width(), rc.Height(), window, rc.left, rc.top, SRCCOPY);
    // Batched GDI drawing must finish before the bits are read directly.
    GdiFlush();
    int n = 0;
    const BYTE* p = static_cast<const BYTE*>(bits);
    for (int i = 0; p && i < rc.Width() * rc.Height(); ++i, p += 4)
        if (test(RGB(p[2], p[1], p[0]))) ++n;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(hwnd, window);
    return n;
}

namespace {
BOOL CALLBACK CountOne(HWND, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    return TRUE;
}
BOOL CALLBACK CountWithChildren(HWND w, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    // EnumChildWindows already descends to grandchildren, so CountOne must not recurse or they
    // would count twice.
    EnumChildWindows(w, &CountOne, p);
    return TRUE;
}
}  // namespace

int EditDialogFixture::ThreadWindowCount() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWithChildren, reinterpret_cast<LPARAM>(&n));
    return n;
}

size_t EditDialogFixture::PrivateBytes() { return processcounters::PrivateBytes(); }
