// The links of a list row, their actions and where they were last drawn. Few rows carry links, so
// they are kept apart from the row: a list of a hundred thousand plain rows does not carry room for
// them in every record.
#pragma once
#include "platform/Afx.h"

struct ListRowLinks {
    CString strLink1;
    CString strLinkAction1;
    // With y counted from the row's own top; empty until drawn.
    CRect rcLink1;
    CString strLink2;
    CString strLinkAction2;
    CRect rcLink2;
};
