// The object a UI plug-in DLL hands a scrolling panel: the panel forwards its drawing, most of its
// input and its state changes to it. The operation order, argument lists and stdcall convention are
// a fixed contract with DLLs built apart from the program; points and rectangles travel as plain
// 32-bit integers so the layout of a structure passed by value never depends on the target.
//
// Across the boundary travel CString results (IOrvHostWnd) and the CDC of DrawControl, which are
// this framework's own classes: a plug-in is built with the same compiler (MinGW-w64, the same
// target and runtime) and against the same platform/ layer as the program that loads it.
//
// The DLL exports, with the C calling convention:
//   void* CreateObject(LPCWSTR interfaceName, int* result, int reserved);
// called with L"IOrvPluginPanel"; a null result means failure.
#pragma once
#include "platform/Afx.h"

class CDC;
struct IOrvHostWnd;

struct IOrvPluginPanel {
    virtual HRESULT __stdcall QueryInterface(REFIID riid, void** out) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    // Called once, from the panel's destructor; the host interface is gone afterwards.
    virtual ULONG __stdcall Release() = 0;
    // Kept for its place in the table; the host never calls it.
    virtual void __stdcall Unused() = 0;
    // Once, right after creation; the host interface is not AddRef'ed for the plug-in.
    virtual void __stdcall OnInit(UINT templateId, HWND dialogWnd, LPCWSTR panelName, int left, int top, int right,
                                  int bottom, IOrvHostWnd* host) = 0;
    virtual void __stdcall SetRect(int left, int top, int right, int bottom) = 0;
    virtual void __stdcall SetVisible(BOOL visible) = 0;
    virtual BOOL __stdcall SetDisable(BOOL disable) = 0;
    virtual BOOL __stdcall OnFocus(BOOL focus) = 0;
    // dc is the window's memory image; the update rectangle is in window client coordinates.
    virtual void __stdcall DrawControl(CDC* dc, int left, int top, int right, int bottom) = 0;
    // Comes with the window's animation tick (the panel passes 0 and "").
    virtual BOOL __stdcall OnTimer(UINT id, LPCWSTR name) = 0;
    virtual LRESULT __stdcall OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) = 0;
    // Converts the point in place; the mouse operations below get the converted point.
    virtual BOOL __stdcall TranslatePoint(POINT* point) = 0;
    virtual BOOL __stdcall OnCheckMouseResponse(UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnMouseMove(UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnLButtonDown(UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnLButtonUp(UINT flags, int x, int y) = 0;
    // flags 1: the wheel turned towards the user.
    virtual BOOL __stdcall OnScroll(BOOL vertical, UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;
    virtual BOOL __stdcall OnLButtonDblClk(UINT flags, int x, int y) = 0;
    virtual UINT __stdcall SetUpdate(BOOL current, COLORREF colour) = 0;
    virtual BOOL __stdcall OnRButtonDown(UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnRButtonUp(UINT flags, int x, int y) = 0;
    virtual BOOL __stdcall OnRButtonDblClk(UINT flags, int x, int y) = 0;

protected:
    ~IOrvPluginPanel() = default;
};
