// Names the controls of a dialog that the factory still makes as placeholders (CStandInControl):
// they draw nothing, so a paint figure of the dialog leaves out what they will cost once real.
#pragma once
#include "core/model/CStandInControl.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <vector>

namespace placeholdercontrols {

struct Found {
    CControlBase* control;
    CControlBase* parent;  // null at the top of the dialog
};

inline void Walk(const std::vector<CControlBase*>& list, CControlBase* parent, int& all, std::vector<Found>& out) {
    for (CControlBase* c : list) {
        if (!c) continue;
        ++all;
        if (dynamic_cast<CStandInControl*>(c)) out.push_back(Found{c, parent});
        Walk(c->GetAreaControls(), c, all, out);
        Walk(c->GetControls(), c, all, out);
    }
}

inline CString NameOf(CControlBase* c) { return c->GetName().IsEmpty() ? CString(L"(unnamed)") : c->GetName(); }

// Prints every placeholder of the dialog's tree (top-level and nested, body and frame) by name and
// kind, with its parent; returns how many there are.
inline int Print(CDlgBase* dlg, const wchar_t* dialogName) {
    int all = 0;
    std::vector<Found> found;
    for (auto* list : {&dlg->GetAreas(), &dlg->GetBaseAreas(), &dlg->GetControls(), &dlg->GetBaseControls()})
        Walk(*list, nullptr, all, found);
    std::printf(
        "%ls: %d of its %d controls are placeholders that draw nothing (their drawing is not in the "
        "figures)%s\n",
        dialogName, static_cast<int>(found.size()), all, found.empty() ? "" : ":");
    for (const Found& f : found) {
        std::printf("  %-22ls %-12ls in %ls\n", NameOf(f.control).GetString(), f.control->GetClassName(),
                    f.parent ? NameOf(f.parent).GetString() : L"the dialog");
    }
    return static_cast<int>(found.size());
}

}  // namespace placeholdercontrols
