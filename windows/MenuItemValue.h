// A change to a named menu item queued before the menu is built (title, visibility, disabled
// state or check state); the other fields keep their "leave it" defaults.
#pragma once
#include "platform/CString.h"

struct MenuItemValue {
    CString name;
    CString title;    // empty: left as it is
    int visible = 1;  // 0 hides the item
    int disable = 0;  // non-zero disables it
    int check = -1;   // -1 leaves the check state
};
