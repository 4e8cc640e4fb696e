// CEdit: the system edit control as a child window.
#pragma once
#include "platform/CWnd.h"

class CEdit : public CWnd {
public:
    CEdit() = default;
    // A child edit of parent with control id (WS_CHILD is added).
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
    void SetLimitText(UINT maxChars);
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    UINT GetLimitText() const;
    void SetPasswordChar(WCHAR ch);
    WCHAR GetPasswordChar() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    void Clear() { SendMessage(WM_CLEAR); }
};
