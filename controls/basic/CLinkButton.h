// The link button ("linkbtn"): the title in four colours, reacting only over its measured text,
// and opening its "href" with the shell's "open" verb when clicked.
#pragma once
#include "controls/basic/CTextCellButton.h"

class CLinkButton : public CTextCellButton {
public:
    // The shell call that opens a link, ShellExecuteW by default.
    typedef HINSTANCE(WINAPI* ShellOpenFn)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

    CLinkButton(HWND hWnd, COrvObject* pParent);
    CLinkButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, CString link, Gdiplus::Color normal,
                Gdiplus::Color hover, Gdiplus::Color pushed, Gdiplus::Color disabled, BOOL bVisible = TRUE,
                BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"linkbtn"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    int GetShownCell() const override;

    CString GetLink() const { return m_strLink; }
    // Where the text was last drawn, in window client coordinates; empty before the first render.
    CRect GetTextRect() const { return m_rcText; }
    // Replaces the shell call (tests watch it instead of starting a browser); returns the old one.
    static ShellOpenFn SetShellOpen(ShellOpenFn open);

protected:
    void RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                    int height) override;

    CString m_strLink;
    CRect m_rcText;

private:
    static ShellOpenFn s_shellOpen;
};
