// The native start-up yardstick: a plain Win32 program whose one 820 x 600 dialog holds, as native
// child windows built in code at start-up, what the demo's main window (dlg_main and its pages)
// holds: the same numbers of buttons, check and radio buttons, static texts, pictures and frames, a
// progress bar, a trackbar, a scroll bar, an edit, a tab control with nine pages, list views with
// the list's 36 rows and the grid's 300, a tree view with the same 22 nodes, a rich edit loading
// text\about.rtf and the system's web browser object navigating html\about.html (both files beside
// the program). Every page is built; the first one shows. It runs its loop until it is closed.
#include "bench/BaselineDialog.h"
#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <ole2.h>
#include <richedit.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sizes the page windows and the tab titles; the page numbers 0 to 8 in the item table index the
// same arrays.
const int kPages = 9;
// The pages' rectangle in the client area: below the tab strip, as the demo's pages lie.
const RECT kPageRect = {12, 70, 808, 588};
const COLORREF kBack = RGB(40, 96, 160);
// Used both for the page brush and as the background colour behind text, so that the two match.
const COLORREF kPageBack = RGB(244, 247, 250);
const wchar_t kPageClass[] = L"NativeDialogPage";

// Made in main before the dialog opens and deleted after its loop has ended, because the pages
// paint with it for as long as they exist.
HBRUSH g_pageBrush = nullptr;
HFONT g_font = nullptr;
// Filled while the dialog is being set up, before BuildControls runs, which looks up each
// control's parent here.
HWND g_pages[kPages] = {};
HWND g_tab = nullptr;
// The one right-aligned text of the table. The dialog's set-up uses it as the mark for where the
// tab strip and pages go in the stacking order.
HWND g_footer = nullptr;

// What a row of the table below makes.
enum Kind {
    kText,
    kTextRight,
    kPicture,
    kFrame,
    kBand,
    kButton,
    kCheck,
    kRadio,
    kProgress,
    kTrackbar,
    kScrollBar,
    kEdit,
    kRich,
    kList,
    kGrid,
    kTree,
    kBrowser,
    kPanel
};

// One control of the window. Coordinates are relative to the parent that the page number selects:
// the dialog, a page or the scrolling panel.
struct Item {
    int page;  // -1: the dialog itself; 0 to 8 a page; 100: the scrolling panel of page 3
    Kind kind;
    // Edges, not sizes: the window's width is right minus left and its height bottom minus top.
    int left, top, right, bottom;
    const wchar_t* text;
    // Bit 0 is not passed on as a style: it marks a check box or radio button as ticked. 1 |
    // WS_DISABLED therefore gives a ticked box that is greyed out.
    DWORD extra;  // added styles
};

const wchar_t kIntro[] =
    L"Every control in this window is a native window of its own. Move the pointer over a control for its hover "
    L"look and hold the left button down for its pressed look.";
const wchar_t kAbout[] =
    L"Kestamo shows what the framework draws without a native window for each control; this window is the "
    L"yardstick it is measured against, each control a window of the system's own.";

// dlg_main, control by control, in its order: positions are the demo's (pages' relative to the page).
const Item kItems[] = {
    {-1, kBand, 0, 0, 820, 32, L"", 0},
    {-1, kText, 12, 8, 692, 28, L"Kestamo 1.0", 0},
    {-1, kButton, 704, 2, 732, 24, L"S", 0},
    {-1, kButton, 732, 2, 760, 24, L"_", 0},
    {-1, kButton, 760, 2, 788, 24, L"O", 0},
    {-1, kButton, 788, 2, 816, 24, L"X", 0},
    {-1, kBand, 12, 70, 808, 588, L"", 0},
    {-1, kTextRight, 596, 562, 796, 580, L"Kestamo 1.0", 0},
    // Buttons
    {0, kText, 16, 12, 492, 30, L"Push buttons", 0},
    {0, kButton, 16, 36, 126, 64, L"Normal", 0},
    {0, kButton, 138, 36, 248, 64, L"Light", 0},
    {0, kButton, 260, 36, 370, 64, L"No picture", 0},
    {0, kButton, 382, 36, 492, 64, L"Disabled", WS_DISABLED},
    {0, kText, 16, 82, 492, 100, L"Image buttons with a hover fade", 0},
    {0, kButton, 16, 106, 126, 134, L"Fading", 0},
    {0, kButton, 138, 106, 248, 134, L"Slow fade", 0},
    {0, kButton, 260, 106, 370, 134, L"Disabled", WS_DISABLED},
    {0, kButton, 382, 106, 492, 158, L"With icon", 0},
    {0, kText, 16, 176, 492, 194, L"More", 0},
    {0, kButton, 16, 200, 146, 228, L"Sign in...", 0},
    {0, kButton, 158, 200, 268, 228, L"Menu...", 0},
    {0, kText, 16, 246, 492, 264, L"Text buttons and links", 0},
    {0, kButton, 16, 270, 124, 288, L"More options", BS_FLAT},
    {0, kButton, 136, 270, 300, 288, L"Project home page", BS_FLAT},
    {0, kButton, 312, 270, 492, 288, L"Write a line to the log", BS_FLAT},
    {0, kButton, 16, 296, 492, 314, L"Signed in as guest", BS_FLAT},
    {0, kText, 516, 12, 780, 30, L"Check boxes and radio buttons", 0},
    {0, kCheck, 516, 36, 736, 54, L"Start with Windows", 0},
    {0, kCheck, 516, 58, 736, 76, L"Play sounds", 1},
    {0, kCheck, 516, 80, 736, 98, L"Install updates (managed)", 1 | WS_DISABLED},
    {0, kRadio, 516, 116, 736, 134, L"Small text", WS_GROUP},
    {0, kRadio, 516, 138, 736, 156, L"Medium text", 1},
    {0, kRadio, 516, 160, 736, 178, L"Large text", 0},
    // Texts
    {1, kText, 16, 12, 780, 52, kIntro, 0},
    {1, kPicture, 16, 64, 64, 112, L"", 0},
    {1, kText, 76, 66, 780, 86, L"Kestamo 1.0", 0},
    {1, kText, 76, 92, 120, 112, L"Build", 0},
    {1, kText, 120, 92, 200, 112, L"2024", 0},
    {1, kFrame, 16, 124, 440, 330, L"", 0},
    {1, kText, 24, 132, 434, 322, kAbout, 0},
    {1, kText, 464, 124, 780, 142, L"An animated picture", 0},
    {1, kPicture, 464, 148, 488, 172, L"", 0},
    // Values
    {2, kText, 16, 12, 492, 30, L"Colour", 0},
    {2, kBand, 16, 36, 208, 76, L"", 0},
    {2, kText, 16, 94, 492, 112, L"Working", 0},
    {2, kProgress, 16, 116, 460, 132, L"", 0},
    {2, kPicture, 468, 112, 492, 136, L"", 0},
    {2, kText, 16, 150, 492, 168, L"Volume", 0},
    {2, kTrackbar, 16, 172, 280, 188, L"", 0},
    {2, kText, 16, 206, 492, 224, L"A scroll bar on its own: drag the thumb or click beside it", 0},
    {2, kScrollBar, 16, 230, 492, 240, L"", 0},
    // Layout: the split's two sides, then a panel larger inside than outside.
    {3, kText, 16, 12, 780, 30, L"A split layout: drag the bar between the two panels", 0},
    {3, kFrame, 16, 36, 780, 236, L"", 0},
    {3, kBand, 25, 45, 209, 49, L"", 0},
    {3, kText, 25, 57, 209, 77, L"Left panel", 0},
    {3, kText, 25, 81, 209, 157, L"Each side is a panel of its own; the bar keeps both at least 200 pixels wide.", 0},
    {3, kBand, 331, 45, 515, 49, L"", 0},
    {3, kText, 331, 57, 515, 77, L"Right panel", 0},
    {3, kText, 16, 252, 780, 270, L"A panel whose content is larger than itself", 0},
    {3, kFrame, 16, 276, 420, 500, L"", 0},
    {3, kPanel, 17, 277, 419, 499, L"", 0},
    {100, kBand, 8, 8, 592, 48, L"", 0},
    {100, kBand, 8, 56, 592, 96, L"", 0},
    {100, kBand, 8, 104, 592, 144, L"", 0},
    {100, kBand, 8, 152, 592, 192, L"", 0},
    {100, kBand, 8, 200, 592, 240, L"", 0},
    {100, kBand, 8, 248, 592, 288, L"", 0},
    {100, kBand, 8, 296, 592, 336, L"", 0},
    {100, kBand, 8, 344, 592, 384, L"", 0},
    {100, kBand, 8, 392, 592, 432, L"", 0},
    {100, kText, 8, 440, 592, 460, L"A panel whose content is larger than itself", 0},
    // Web
    {4, kText, 16, 12, 780, 30, L"A web page the program ships, in the system's browser control", 0},
    {4, kFrame, 16, 36, 780, 480, L"", 0},
    {4, kBrowser, 18, 38, 779, 479, L"", 0},
    // Editing
    {5, kText, 16, 12, 420, 30, L"Rich text, loaded from the skin", 0},
    {5, kFrame, 16, 36, 420, 300, L"", 0},
    {5, kRich, 17, 37, 419, 299, L"", 0},
    {5, kText, 440, 12, 780, 30, L"A multi-line edit field", 0},
    {5, kEdit, 440, 36, 780, 300, L"Type here.", 0},
    // List, Tree, Grid
    {6, kText, 16, 10, 780, 28, L"Messages: check rows, open them or follow their links", 0},
    {6, kFrame, 16, 34, 780, 480, L"", 0},
    {6, kList, 17, 35, 779, 479, L"", 0},
    {7, kText, 16, 12, 780, 30, L"A tree of folders: open and close nodes by their buttons, tick the boxes", 0},
    {7, kFrame, 16, 36, 420, 500, L"", 0},
    {7, kTree, 17, 37, 419, 499, L"", 0},
    {8, kText, 16, 12, 780, 30, L"A grid of 300 rows: click a column title to sort, drag a title edge to size a column",
     0},
    {8, kFrame, 16, 36, 780, 500, L"", 0},
    {8, kGrid, 17, 37, 779, 499, L"", 0},
};

// The position in this array is both the tab's index and the page's number, which lets a tab
// selection go straight to ShowPage.
const wchar_t* const kTabs[kPages] = {L"Buttons", L"Texts", L"Values", L"Layout", L"Web",
                                      L"Editing", L"List",  L"Tree",   L"Grid"};

// Gives the program's folder with its trailing separator, so that file names can be appended
// directly: "C:\demo\app.exe" becomes "C:\demo\". Without a separator find_last_of returns npos,
// npos + 1 is 0, and the result is empty.
std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// The web browser object's container: client site, in-place site and frame in one, all but the
// few calls in-place activation needs answered "not implemented".
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    // The host window is only borrowed; the site neither creates nor destroys it.
    explicit BrowserSite(HWND host) : m_host(host) {}

    // Creates the object in place in the host window and sends it to the file; false when it fails.
    bool Open(const std::wstring& file) {
        // Asks for IOleObject at once. The reference is kept in m_object until Close gives it
        // back.
        if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_object))))
            return false;
        // The site has to be known before activation, because the object calls back through it for
        // its window, frame and rectangles.
        m_object->SetClientSite(this);
        RECT rc;
        GetClientRect(m_host, &rc);
        // Activation calls back into this class before it returns, GetWindowContext among others.
        // The rectangle is the host's whole client area, so the page fills it.
        m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_host, &rc);
        IWebBrowser2* browser = nullptr;
        // On failure m_object stays set, so a later Close still shuts the object down and releases
        // it.
        if (FAILED(m_object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return false;
        // Automation calls take a BSTR, not a plain wide string. It stays the caller's and is
        // freed once Navigate has returned.
        BSTR url = SysAllocString(file.c_str());
        // An empty variant stands for each of Navigate's four optional arguments.
        VARIANT empty;
        VariantInit(&empty);
        const HRESULT hr = browser->Navigate(url, &empty, &empty, &empty, &empty);
        SysFreeString(url);
        browser->Release();
        // Success means that the navigation was accepted; the page itself loads later, while the
        // message loop runs.
        return SUCCEEDED(hr);
    }
    // Shuts the object down, then takes the site away from it so that it drops its references to
    // this class, and releases it last. Clearing the pointer makes a second call do nothing, as
    // does a call when the object was never created.
    void Close() {
        if (!m_object) return;
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        m_object->Release();
        m_object = nullptr;
    }

    // IUnknown: the site lives as long as the dialog; counts are kept for the object's sake only.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        // Each of the three bases brings its own IUnknown, so a plain cast would be ambiguous.
        // Going through IOleClientSite every time also returns the same IUnknown pointer on each
        // request, as COM's identity rule demands.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else {
            *out = nullptr;
            // The out pointer is cleared before this return, as COM requires of a failed query.
            return E_NOINTERFACE;
        }
        // The pointer handed out carries a reference that the caller will release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Reaching zero frees nothing. The site is deleted in main, after the dialog's loop has ended.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // There is no container to offer, so the out pointer is cleared and the interface refused.
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, for the in-place site and the frame alike
    STDMETHODIMP GetWindow(HWND* out) override {
        *out = m_host;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    // The in-place notifications only need agreement, since the site keeps no state about whether
    // the object is active.
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        // The frame pointer just stored is a counted reference for the object, so it needs this
        // increase. The document window is left null, which tells the object that frame and
        // document window are the same.
        AddRef();
        *doc = nullptr;
        // Position and clipping rectangle are both the host's full client area, so no part of the
        // object is cut off.
        GetClientRect(m_host, pos);
        *clip = *pos;
        info->fMDIApp = FALSE;
        // The frame is the top-level window, although the object sits in a static control on a
        // page two levels below it.
        info->hwndFrame = GetAncestor(m_host, GA_ROOT);
        info->haccel = nullptr;
        // No accelerator table is offered, so the handle is null and the count zero.
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    // Accepted without moving anything: the object keeps the rectangle it was activated with.
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
    // Refusing border space keeps the object from placing toolbars of its own in the frame.
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the object that the frame did not use the keystroke.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND m_host;
    IOleObject* m_object = nullptr;
    // Starts at one for the creator's own reference, the one that the delete in main ends.
    ULONG m_refs = 1;
};

// Made in BuildControls, closed when the dialog gets WM_DESTROY and deleted in main. It stays null
// if the browser's host window could not be created.
BrowserSite* g_browser = nullptr;

// The rich edit calls this again and again while it loads. The cookie is the open file handle, and
// each call hands over the next piece of at most size bytes. At the end of the file ReadFile
// succeeds with 0 bytes, and that count ends the loading.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    DWORD got = 0;
    const BOOL ok = ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(size), &got, nullptr);
    *done = static_cast<LONG>(got);
    // Any value other than zero makes the rich edit stop reading.
    return ok ? 0 : 1;
}

// Fills the rich edit from a file through ReadRtf. If the file cannot be opened, the control stays
// empty and nothing is reported.
void LoadRtf(HWND rich, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(file), 0, ReadRtf};
    // SendMessageW returns only when the whole text has been read, so the stream structure may
    // live on the stack and the file can be closed on the next line.
    SendMessageW(rich, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    CloseHandle(file);
}

// Both lists call this before adding rows, since the texts of the further columns need those
// columns to exist.
void AddColumns(HWND list, const wchar_t* const* titles, const int* widths, int count) {
    for (int c = 0; c < count; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = widths[c];
        // The structure wants a writable pointer because it also serves for reading texts back; an
        // insertion only reads it.
        column.pszText = const_cast<wchar_t*>(titles[c]);
        column.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
}

// One row: its texts by column, its picture (-1 none) and check box.
void AddRow(HWND list, int row, const std::wstring* texts, int count, int image, bool checked) {
    LVITEMW item = {};
    // With a picture of -1 the image flag is left out and the list view ignores iImage.
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = row;
    item.iImage = image;
    // The first column's text goes in with the row itself, so count has to be at least 1.
    item.pszText = const_cast<wchar_t*>(texts[0].c_str());
    // The index the list view returns is used from here on, rather than the one asked for.
    const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int c = 1; c < count; ++c) {
        LVITEMW sub = {};
        sub.iSubItem = c;
        sub.pszText = const_cast<wchar_t*>(texts[c].c_str());
        // For this message the row travels in wParam; the structure supplies only the column and
        // the text.
        SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
    }
    // Works through the check box pictures that LVS_EX_CHECKBOXES brings, which is why both fill
    // functions set that style before they add rows.
    ListView_SetCheckState(list, at, checked);
}

// The list page's 36 messages, with the five pictures they cycle through.
void FillMessages(HWND list) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 0);
    // The order matters: a row's picture number, i % 5, is the index into the image list built
    // from this array.
    const LPCWSTR icons[] = {IDI_INFORMATION, IDI_QUESTION, IDI_WARNING, IDI_ERROR, IDI_APPLICATION};
    for (LPCWSTR icon : icons) ImageList_AddIcon(images, LoadIconW(nullptr, icon));
    // The list view was created without LVS_SHAREIMAGELISTS, so it owns the image list from here
    // and destroys it with itself.
    ListView_SetImageList(list, images, LVSIL_SMALL);
    const wchar_t* const titles[] = {L"Message", L"Content", L"Time"};
    const int widths[] = {240, 420, 80};
    AddColumns(list, titles, widths, 3);
    const wchar_t* const subjects[] = {L"Quarterly report",      L"Team meeting notes", L"Server maintenance window",
                                       L"Invoice 2291",          L"Holiday schedule",   L"New skin pictures",
                                       L"Build machine upgrade", L"Customer feedback",  L"Release checklist",
                                       L"Office move",           L"Travel booking",     L"Security review"};
    const wchar_t* const senders[] = {L"Anna", L"Bruno", L"Chen", L"Dana", L"Emil", L"Farah"};
    // The texts come from the row number alone, so every start shows the same rows. Row i = 3
    // reads "Invoice 2291 (4)" from Dana with the time 09:39 (8 + 21 % 10 and 39 % 60), has
    // picture 3 and is checked.
    for (int i = 0; i < 36; ++i) {
        wchar_t title[64], content[128], time[16];
        _snwprintf(title, 64, L"%ls (%d)", subjects[i % 12], i + 1);
        _snwprintf(content, 128, L"From %ls: a short second line that tells more about the message", senders[i % 6]);
        _snwprintf(time, 16, L"%02d:%02d", 8 + (i * 7) % 10, (i * 13) % 60);
        const std::wstring texts[] = {title, content, time};
        AddRow(list, i, texts, 3, i % 5, i % 3 == 0);
    }
}

// The grid page's 300 people in five columns.
void FillGrid(HWND list) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* const titles[] = {L"No.", L"Name", L"Team", L"Score", L"Status"};
    const int widths[] = {80, 250, 150, 100, 160};
    AddColumns(list, titles, widths, 5);
    const wchar_t* const teams[] = {L"Harbour", L"Orchard", L"Summit", L"Delta", L"Meadow"};
    const wchar_t* const states[] = {L"Active", L"Away", L"On leave"};
    // Row i = 28 gets the number 029, team Delta, score 036 (28 * 37 = 1036, modulo 1000) and
    // status Away, and is checked because 28 is even. Numbers and scores are padded to three
    // digits, so their order as text is also their order as numbers.
    for (int i = 0; i < 300; ++i) {
        wchar_t number[16], name[64], score[16];
        _snwprintf(number, 16, L"%03d", i + 1);
        _snwprintf(name, 64, L"Person %d (person.%d@example.org)", i + 1, i + 1);
        _snwprintf(score, 16, L"%03d", (i * 37) % 1000);
        const std::wstring texts[] = {number, name, teams[i % 5], score, states[i % 3]};
        AddRow(list, i, texts, 5, -1, i % 2 == 0);
    }
}

// The tree page's folders: depth, title, checked, collapsed, in document order.
void FillTree(HWND tree) {
    struct Node {
        int depth;
        const wchar_t* title;
        bool checked, collapsed;
    };
    // A node may be at most one level deeper than the one before it, as its parent is looked up
    // from the nodes already inserted.
    const Node nodes[] = {{0, L"Documents", true, false},    {1, L"Letters", false, false},
                          {2, L"To the bank", true, false},  {2, L"To the landlord", false, false},
                          {1, L"Reports", true, false},      {2, L"Quarter one", true, false},
                          {3, L"Draft", false, false},       {3, L"Final", true, false},
                          {2, L"Quarter two", false, false}, {0, L"Pictures", false, false},
                          {1, L"Holidays", false, false},    {2, L"Coast", false, false},
                          {2, L"Mountains", false, false},   {3, L"Summit", false, false},
                          {1, L"Family", true, false},       {0, L"Music", false, true},
                          {1, L"Albums", false, false},      {1, L"Playlists", false, false},
                          {0, L"Programs", true, false},     {1, L"Kestamo", true, false},
                          {2, L"Skins", true, false},        {2, L"Logs", false, false}};
    // parents[d] holds the node under which an item of depth d goes. "Letters" (depth 1) goes
    // under parents[1], "Documents", and becomes parents[2] for the two letters after it;
    // "Reports" then replaces it there. The deepest node has depth 3 and writes parents[4], the
    // last slot, so a deeper tree needs a larger array.
    HTREEITEM parents[5] = {TVI_ROOT};
    HTREEITEM collapse = nullptr;
    for (const Node& n : nodes) {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parents[n.depth];
        // Adds each node after its siblings, which keeps the order of the table.
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(n.title);
        HTREEITEM item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        // The check box's state once the item stands: the tree view makes its state pictures then.
        TVITEMW check = {};
        check.mask = TVIF_STATE;
        check.hItem = item;
        check.stateMask = TVIS_STATEIMAGEMASK;
        // The tree view's state picture 1 is the empty box and 2 the ticked one; the macro moves
        // that index into the state bits, so 2 becomes 0x2000.
        check.state = INDEXTOSTATEIMAGEMASK(n.checked ? 2 : 1);
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&check));
        parents[n.depth + 1] = item;
        // The parent is opened only now because a node without children cannot be expanded. Doing
        // it again for each further child changes nothing.
        if (n.depth > 0) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parents[n.depth]));
        if (n.collapsed) collapse = item;
    }
    // Closed after the loop, since every child inserted under the node opens it again: "Albums"
    // and "Playlists" would undo an earlier collapse of "Music". One handle is kept, which is
    // enough for the single collapsed node of the table.
    if (collapse) SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(collapse));
}

// The window class and styles of each kind, in the order of Kind.
struct KindClass {
    const wchar_t* cls;
    DWORD style, exStyle;
};
// Some kinds share a class: list and grid are both report list views, and the browser's host is a
// plain static control. The panel uses the page class with scroll bars, so it gets the page's
// colours from the same procedure.
const KindClass kKinds[] = {
    {L"STATIC", SS_LEFT, 0},
    {L"STATIC", SS_RIGHT, 0},
    {L"STATIC", SS_ICON | SS_CENTERIMAGE, 0},
    {L"STATIC", SS_ETCHEDFRAME, 0},
    {L"STATIC", SS_GRAYRECT, 0},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0},
    {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {PROGRESS_CLASSW, 0, 0},
    {TRACKBAR_CLASSW, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 0},
    {L"SCROLLBAR", SBS_HORZ, 0},
    {L"EDIT", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {RICHEDIT_CLASSW, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 0},
    {WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 0},
    {WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 0},
    {WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS | WS_TABSTOP,
     0},
    {L"STATIC", 0, 0},
    {kPageClass, WS_VSCROLL | WS_HSCROLL, 0},
};
// This compares the number of rows only; that they follow the order of Kind has to be kept by
// hand.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kPanel + 1, "one class a kind");

// Each child as the table gives it, then what its kind holds. Returns the dialog's own children in
// the table's order.
std::vector<HWND> BuildControls(HWND dialog) {
    std::vector<HWND> own;
    const std::wstring folder = OwnFolder();
    // Set when the loop meets the kPanel row, so that row has to come before the rows of page 100,
    // whose parent it is.
    HWND panel = nullptr;
    // A shared system icon, used by every picture control and never destroyed here.
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    for (const Item& it : kItems) {
        HWND parent = it.page < 0 ? dialog : it.page == 100 ? panel : g_pages[it.page];
        const KindClass& kind = kKinds[it.kind];
        // WS_CLIPSIBLINGS keeps overlapping controls, such as a frame and the text inside it, from
        // painting over each other. Bit 0 of extra is masked out: "Play sounds" has extra 1, which
        // adds no style and only ticks the box further down.
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style | (it.extra & ~1u);
        HWND wnd = CreateWindowExW(kind.exStyle, kind.cls, it.text, style, it.left, it.top, it.right - it.left,
                                   it.bottom - it.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A control that could not be created is left out and the rest are still built.
        if (!wnd) continue;
        SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
        // Each over the ones before it, as the demo draws them.
        SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (it.page < 0) own.push_back(wnd);
        if (it.kind == kTextRight) g_footer = wnd;
        const bool checked = (it.extra & 1) != 0;
        switch (it.kind) {
            case kPicture:
                SendMessageW(wnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
                break;
            case kCheck:
            case kRadio:
                // Every box gets its state explicitly. Among the radio buttons the table marks
                // just "Medium text", and WS_GROUP on "Small text" starts their group.
                SendMessageW(wnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case kProgress:
                // The range goes in before the position, because a position is held within the
                // range in force; the bar then stands at 40 of 100.
                SendMessageW(wnd, PBM_SETRANGE32, 0, 100), SendMessageW(wnd, PBM_SETPOS, 40, 0);
                break;
            case kTrackbar:
                SendMessageW(wnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
                SendMessageW(wnd, TBM_SETPOS, TRUE, 40);
                break;
            case kScrollBar: {
                // Range 0 to 1000 with a page of 100: the thumb takes about a tenth of the track,
                // and the furthest position is 1000 - 100 + 1 = 901.
                SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1000, 100, 0, 0};
                SetScrollInfo(wnd, SB_CTL, &info, FALSE);
                break;
            }
            case kRich:
                LoadRtf(wnd, folder + L"text\\about.rtf");
                break;
            case kList:
                FillMessages(wnd);
                break;
            case kGrid:
                FillGrid(wnd);
                break;
            case kTree:
                FillTree(wnd);
                break;
            case kBrowser:
                // Stored before it is opened, so that the dialog's WM_DESTROY can close an object
                // that was created but failed to open fully.
                g_browser = new BrowserSite(wnd);
                if (!g_browser->Open(folder + L"html\\about.html"))
                    std::fprintf(stderr, "native_dialog: the web browser object did not open\n");
                break;
            case kPanel: {
                // From here on the rows of page 100 find their parent.
                panel = wnd;
                // Content 600 x 468 in a 402 x 222 view, as the demo's panel holds.
                SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 468, 222, 0, 0};
                SetScrollInfo(wnd, SB_VERT, &info, FALSE);
                // The same structure serves the horizontal bar, with only range and page changed.
                // The furthest positions are 600 - 402 + 1 = 199 across and 468 - 222 + 1 = 247
                // down.
                info.nMax = 600;
                info.nPage = 402;
                SetScrollInfo(wnd, SB_HORZ, &info, FALSE);
                break;
            }
            default:
                break;
        }
    }
    return own;
}

// Shows one page and hides the other eight; a number outside 0 to 8, such as -1 for no selected
// tab, hides them all.
void ShowPage(int shown) {
    for (int p = 0; p < kPages; ++p) ShowWindow(g_pages[p], p == shown ? SW_SHOW : SW_HIDE);
}

// A page and the scrolling panel: the light page colour behind every static and button on them.
LRESULT CALLBACK PageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Parents receive the colour requests of their children, so the controls on a page or on the
    // panel are coloured here and not in the dialog's procedure.
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(wnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, g_pageBrush);
            // Tells the system that the background is done; the class has no brush of its own to
            // fill it with.
            return 1;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // The colour is used behind the letters, the returned brush for the rest of the
            // control, so both have to be the same shade.
            SetBkColor(reinterpret_cast<HDC>(wParam), kPageBack);
            return reinterpret_cast<LRESULT>(g_pageBrush);
        default:
            return DefWindowProcW(wnd, msg, wParam, lParam);
    }
}

// Set-up and notifications end here with TRUE; everything else, WM_DESTROY included, goes on to
// the shared handler with the dialog's background colour.
INT_PTR CALLBACK NativeDialogProc(HWND wnd, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            baselinedialog::Place(wnd);
            // The tab control and the pages are siblings under the dialog, so only their stacking
            // order puts the pages over the tab's body. Its lower edge, 40 + 548 = 588, is that of
            // the pages.
            g_tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 12,
                                    40, 796, 548, wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
            SendMessageW(g_tab, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
            for (int p = 0; p < kPages; ++p) {
                TCITEMW item = {};
                item.mask = TCIF_TEXT;
                item.pszText = const_cast<wchar_t*>(kTabs[p]);
                SendMessageW(g_tab, TCM_INSERTITEMW, p, reinterpret_cast<LPARAM>(&item));
                // Created without WS_VISIBLE: the pages stay hidden while they are filled, until
                // ShowPage picks one.
                g_pages[p] =
                    CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, kPageRect.left,
                                    kPageRect.top, kPageRect.right - kPageRect.left, kPageRect.bottom - kPageRect.top,
                                    wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
            }
            // Stacked as the demo draws them, in the table's order with the tab strip and its pages
            // after the panel under them and before the footer drawn over the pages' corner.
            const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
            // BuildControls has finished before the first pass of this loop, so g_footer is
            // already set. It returns only the dialog's own children; those on the pages move with
            // their page.
            for (HWND child : BuildControls(wnd)) {
                // Raising every child in turn leaves the last one on top. From bottom to top this
                // gives the title bar's parts, the panel, the tab strip, the pages and the footer.
                if (child == g_footer) {
                    SetWindowPos(g_tab, HWND_TOP, 0, 0, 0, 0, keep);
                    for (HWND page : g_pages) SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, keep);
                }
                SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, keep);
            }
            ShowPage(0);
            // TRUE leaves it to the dialog manager to place the initial focus.
            return TRUE;
        }
        case WM_NOTIFY:
            // The sender is compared as well as the code. The lists and the tree notify their
            // pages rather than the dialog, so their messages do not arrive here.
            if (reinterpret_cast<NMHDR*>(lParam)->hwndFrom == g_tab &&
                reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE)
                ShowPage(static_cast<int>(SendMessageW(g_tab, TCM_GETCURSEL, 0, 0)));
            return TRUE;
        case WM_DESTROY:
            // A window gets WM_DESTROY before its children are destroyed, so the browser object is
            // closed while its host window still exists.
            if (g_browser) g_browser->Close();
            break;
        default:
            break;
    }
    return baselinedialog::Handle(wnd, msg, kBack) ? TRUE : FALSE;
}

}  // namespace

int main() {
    // Creating and activating the browser object needs OLE on this thread, so this comes before
    // the dialog, and the matching call comes after everything that uses it.
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                                   ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    // Loading this library registers the rich edit's window class; without it that control could
    // not be created.
    LoadLibraryW(L"riched20.dll");
    g_pageBrush = CreateSolidBrush(kPageBack);
    // A negative height asks for characters 13 pixels high, not counting the internal leading.
    g_font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    // The class has to be registered before Run, since the dialog creates its pages during set-up.
    // It has no background brush because PageProc erases the background itself.
    WNDCLASSW page = {};
    page.lpfnWndProc = PageProc;
    page.hInstance = GetModuleHandleW(nullptr);
    page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    page.lpszClassName = kPageClass;
    RegisterClassW(&page);

    // Returns once the dialog is closed; its WM_DESTROY has closed the browser object by then, so
    // the site can be deleted next.
    const int rc = baselinedialog::Run(NativeDialogProc, L"Native dialog", WS_CLIPCHILDREN);
    delete g_browser;
    // Deleted only after the dialog has gone, because its controls hold this font without owning
    // it, and the pages likewise use the brush.
    DeleteObject(g_font);
    DeleteObject(g_pageBrush);
    OleUninitialize();
    return rc;
}
