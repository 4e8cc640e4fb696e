// A weak reference to a popup: it answers the popup while the popup lives and null once it is
// gone, so an opener never holds a pointer that can dangle (a popup deletes itself with its window).
#pragma once
#include "platform/Afx.h"

class CDlgPopup;

class CPopupRef {
public:
    CPopupRef() = default;
    explicit CPopupRef(CDlgPopup* popup) { Set(popup); }

    void Set(CDlgPopup* popup);
    void Reset() { m_serial = 0; }
    // The popup while it lives, else null.
    CDlgPopup* Get() const;
    // The popup's window while the popup lives, else null.
    HWND GetHwnd() const;
    BOOL IsSet() const { return m_serial != 0; }

private:
    unsigned long long m_serial = 0;
};
