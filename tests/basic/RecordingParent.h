// A stand-in parent object that records the control messages and repaint requests it receives
// and, like a window, marks a control stale when its picture changed.
#pragma once
#include "core/model/CControlBase.h"
#include <vector>

class RecordingParent : public COrvObject {
public:
    struct Message {
        UINT id;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };

    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({uID, uMsg, wParam, lParam});
        return 0;
    }
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* pControl) override {
        ++updates;
        if (bUpdate) ++staleUpdates;
        if (bUpdate && pControl) pControl->SetUpdate(FALSE, 0);
        return 0;
    }

    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Message& m : messages) out.push_back(m.msg);
        return out;
    }
    void Clear() {
        messages.clear();
        updates = staleUpdates = 0;
    }

    std::vector<Message> messages;
    int updates = 0;
    int staleUpdates = 0;
};
