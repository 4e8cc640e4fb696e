// The host interface a scrolling panel offers to a UI plug-in (fixed operation order, stdcall).
// Its CString results and arguments are this framework's own class: a plug-in is built with the same
// compiler and against the same platform/ layer as the program (see IOrvPluginPanel.h).
#pragma once
#include "platform/Afx.h"

struct IOrvHostWnd {
    virtual HRESULT __stdcall QueryInterface(REFIID riid, void** out) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    virtual ULONG __stdcall Release() = 0;
    virtual CString __stdcall GetAppName() = 0;
    virtual CString __stdcall GetExePath() = 0;
    virtual CString __stdcall GetAppVersion() = 0;
    virtual LANGID __stdcall GetLanguageID() = 0;
    virtual CString __stdcall GetAppRegistry() = 0;
    virtual CString __stdcall GetAppCopyright() = 0;
    virtual CString __stdcall GetAppUrlHome() = 0;
    virtual CString __stdcall GetAppUrlDownload() = 0;
    virtual int __stdcall ReservedA(UINT a, UINT b) = 0;
    virtual int __stdcall ReservedB(UINT a, UINT b) = 0;
    virtual int __stdcall ReservedC(UINT a, UINT b, UINT c, UINT d) = 0;
    virtual int __stdcall ReservedD(UINT a, UINT b, UINT c) = 0;
    virtual UINT __stdcall GetAppID() = 0;
    virtual BOOL __stdcall GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file) = 0;
    virtual BOOL __stdcall SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, LPCWSTR file) = 0;
    virtual void __stdcall ClientToScreen(POINT* point) = 0;
    virtual HWND __stdcall GetOwnerHWnd() = 0;
    virtual void __stdcall SetTooltip(UINT id, LPCWSTR text, int left, int top, int right, int bottom,
                                      int maxWidth) = 0;
    virtual void __stdcall ClearTooltip() = 0;
    virtual void __stdcall SetTooltipCtrlID(UINT id) = 0;
    virtual UINT __stdcall GetTooltipCtrlID() = 0;

protected:
    ~IOrvHostWnd() = default;
};
