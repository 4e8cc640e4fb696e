// The windowless text host: answers the RichEdit text services for one rich edit control, which
// owns no window. Every window operation goes to the dialog window the control lives on; repaints,
// focus requests and notifications go back to the control.
#pragma once
#include "platform/Afx.h"
#include <richedit.h>
#include <textserv.h>

class COrvRichEdit;

// The layouts the text services read through the host; the same on 32-bit and 64-bit builds.
static_assert(sizeof(CHARFORMAT2W) == 116, "CHARFORMAT2W is 116 bytes");
static_assert(sizeof(PARAFORMAT2) == 188, "PARAFORMAT2 is 188 bytes");

// The text-services library, loaded once for the process by the first host and kept until the
// framework ends. Only the user-interface thread calls these.
BOOL LoadRichEditDll();
// S_FALSE when no library or entry point is known.
HRESULT CreateTextServicesProxy(IUnknown* outer, ITextHost* host, IUnknown** out);
void UnloadRichEditDll();
// The module loaded, or null.
HMODULE GetRichEditModule();

// The published interface ids.
extern const IID kIidTextServices;
extern const IID kIidTextHost;

// The ITextHost methods other than those of IUnknown carry no calling convention in the system's
// header, so on 32-bit builds they are member calls with the object in a register, which is how the
// text services call them. The overrides below keep that default on purpose: giving them
// __stdcall would move the object onto the stack and corrupt it on every call from the library.
class CTxtWinHost : public ITextHost {
    friend class CTxtWinHostTestApi;

public:
    enum {
        FLAG_AUTOWORDSEL = 0x1,
        FLAG_WORDWRAP = 0x2,
        FLAG_ALLOWBEEP = 0x4,
        FLAG_RICHTEXT = 0x8,
        FLAG_SAVESELECTION = 0x10,
        FLAG_INPLACEACTIVE = 0x20,
        FLAG_TRANSPARENT = 0x40,
        FLAG_TIMER = 0x80,
        FLAG_CAPTURE = 0x100,
    };

    CTxtWinHost();
    virtual ~CTxtWinHost();

    // A new host with one reference in host, or null in host when the text services cannot be made.
    // Always 1; the caller tests host.
    static HRESULT CreateTextHost(COrvRichEdit* owner, const CREATESTRUCTW* create, CTxtWinHost** host);
    BOOL Init(COrvRichEdit* owner, const CREATESTRUCTW* create);

    ITextServices* GetTextServices() const { return m_pServices; }
    LONG GetRefCount() const { return m_nRef; }
    // Forgets the owner: the control is going, nothing may call back into it.
    void DetachOwner() { m_pOwner = nullptr; }

    void SetClientRect(const RECT& rc);
    void GetControlRect(RECT& rc) const { rc = m_rcClient; }
    void SetColor(COLORREF colour);
    void SetFont(HFONT font);
    void SetDisabled(BOOL disabled);
    void SetReadOnly(BOOL readOnly);
    void SetRichTextFlag(BOOL rich);
    void SetTransparent(BOOL transparent);
    void SetWordWrap(BOOL wrap);
    void SetAllowBeep(BOOL beep);
    void SetSaveSelection(BOOL save);
    void SetMaxLength(LONG length);
    LONG SetSelBarWidth(LONG width);
    WCHAR SetPasswordChar(WCHAR ch);
    void SetAccelPos(LONG pos);
    void SetParaOffset(LONG offset);
    void SetParaAlignment(WORD alignment);
    void SetExtent(SIZEL extent);
    void SetCharFormat(const CHARFORMAT2W& cf) { m_cf = cf; }
    void SetParaFormat(const PARAFORMAT2& pf) { m_pf = pf; }
    BOOL InPlaceActivate(const RECT* rc);
    BOOL InPlaceDeactivate();
    BOOL SetCursorAt(const RECT* rc, POINT pt);

    BOOL GetRichTextFlag() const { return (m_dwFlags & FLAG_RICHTEXT) != 0; }
    BOOL GetAllowBeep() const { return (m_dwFlags & FLAG_ALLOWBEEP) != 0; }
    BOOL GetReadOnly() const { return (m_dwStyle & ES_READONLY) != 0; }
    BOOL GetCapture() const { return (m_dwFlags & FLAG_CAPTURE) != 0; }
    BOOL GetTimerRequested() const { return (m_dwFlags & FLAG_TIMER) != 0; }
    LONG GetParaOffset() const { return m_pf.dxOffset; }
    WORD GetParaAlignment() const { return m_pf.wAlignment; }
    SIZEL GetExtent() const { return m_sizeExtent; }
    LONG GetMaxLength() const { return m_nMaxLength; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetFlags() const { return m_dwFlags; }
    const CHARFORMAT2W& GetCharFormat() const { return m_cf; }
    const PARAFORMAT2& GetParaFormat() const { return m_pf; }

    // IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost, in the interface's order.
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT flags, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rc, WINBOOL mode) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                          UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT pt) override;
    WINBOOL TxClientToScreen(LPPOINT pt) override;
    HRESULT TxActivate(LONG* oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rc) override;
    HRESULT TxGetViewInset(LPRECT rc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** cf) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** pf) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(TCHAR* ch) override;
    HRESULT TxGetAcceleratorPos(LONG* pos) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* cf) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* pf) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC himc) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

private:
    void InitCharFormat();
    void InitParaFormat();
    void FillCharFormatFromFont(const LOGFONTW& lf);
    HWND HostWnd() const;
    void PropertyChange(DWORD mask, DWORD bits);

    COrvRichEdit* m_pOwner = nullptr;
    LONG m_nRef = 0;
    ITextServices* m_pServices = nullptr;
    DWORD m_dwStyle = ES_MULTILINE;
    DWORD m_dwFlags = 0;
    LONG m_nSelBarWidth = 0;
    LONG m_nMaxLength = 0x7FFF;
    RECT m_rcClient = {0, 0, 0, 0};
    SIZEL m_sizeExtent = {0, 0};
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    LONG m_nAccelPos = -1;
    WCHAR m_chPassword = 0;
};
