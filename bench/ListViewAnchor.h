// The system list view (comctl32 "SysListView32", report view) as the yardstick of the item
// benchmarks: it appends, repaints and scrolls the same rows the framework's controls are given.
#pragma once
#include "bench/BenchClock.h"
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <cstdio>

// The text every side of an item benchmark shows in a row's cell.
inline void BenchRowText(int row, int column, wchar_t* buffer, int capacity) {
    if (column == 0)
        _snwprintf(buffer, capacity, L"Row %06d", row);
    else
        _snwprintf(buffer, capacity, L"Value %d.%d", (row * 7919) % 100000, column);
    buffer[capacity - 1] = 0;
}

// Bytes the process holds privately: what a load adds is its memory, heap and GDI alike.
inline size_t BenchPrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters)))
        return 0;
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

class ListViewAnchor {
public:
    // A visible top-level window of the given client size holding a report view that fills it, with
    // the given number of columns (each 120 pixels wide).
    ListViewAnchor(int width, int height, int columns) : m_columns(columns) {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        RECT frame = {0, 0, width, height};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        m_frame = CreateWindowExW(0, L"STATIC", L"list view anchor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        m_list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                 width, height, m_frame, nullptr, GetModuleHandleW(nullptr), nullptr);
        for (int c = 0; c < columns; ++c) {
            wchar_t title[32];
            _snwprintf(title, 32, L"Column %d", c);
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.cx = 120;
            column.pszText = title;
            column.iSubItem = c;
            SendMessageW(m_list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        }
        Pump();
    }
    ~ListViewAnchor() {
        if (m_frame) DestroyWindow(m_frame);
        Pump();
    }
    ListViewAnchor(const ListViewAnchor&) = delete;
    ListViewAnchor& operator=(const ListViewAnchor&) = delete;

    HWND List() const { return m_list; }

    // Appends rows one at a time at the end (LVM_INSERTITEM, then LVM_SETITEMTEXT for the other
    // columns) with redrawing off, as a program fills a list view, then redraws it once; seconds.
    // The texts are BenchRowText's.
    double AppendRows(int rows) {
        const double start = BenchSeconds();
        SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
        const int base = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        wchar_t text[64];
        for (int i = 0; i < rows; ++i) {
            BenchRowText(base + i, 0, text, 64);
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.iItem = base + i;
            item.pszText = text;
            const int at = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            for (int c = 1; c < m_columns; ++c) {
                BenchRowText(base + i, c, text, 64);
                LVITEMW sub = {};
                sub.iSubItem = c;
                sub.pszText = text;
                SendMessageW(m_list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
            }
        }
        SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(m_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return BenchSeconds() - start;
    }

    void Clear() {
        SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
        Pump();
    }

    // The whole list invalidated and painted at once; seconds.
    double Repaint() {
        const double start = BenchSeconds();
        RedrawWindow(m_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return BenchSeconds() - start;
    }

    // One wheel notch down (or up), with the repaint it causes; seconds.
    double WheelStep(bool down) {
        POINT centre = {60, 60};
        ClientToScreen(m_list, &centre);
        const double start = BenchSeconds();
        SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA),
                     MAKELPARAM(centre.x, centre.y));
        UpdateWindow(m_list);
        return BenchSeconds() - start;
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

private:
    HWND m_frame = nullptr;
    HWND m_list = nullptr;
    int m_columns = 1;
};
