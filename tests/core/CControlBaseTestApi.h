// Test access to private control state, and a parent object that records what its children report.
#pragma once
#include "core/model/CControlBase.h"
#include <vector>

// Reads and writes a control's internal fields directly, so tests can set up or check state
// without the side effects of the public calls. The second class replaces a dialog as parent
// object: a control reports to it through OnMessage and OnControlUpdate, and each report is
// appended to a vector in order of arrival. Tests then compare the number, order and content of
// the entries.
class CControlBaseTestApi {
public:
    static void SetControlCounter(UINT value) { CControlBase::s_controlCounter = value; }
    static CControlBase* CurrentChild(CControlBase* c) { return c->m_pControl; }
    // Stores the pointer as given, without checking that the child is in the control's list.
    static void SetCurrentChild(CControlBase* c, CControlBase* child) { c->m_pControl = child; }
    static BOOL Event(CControlBase* c, int index) { return c->m_bEvent[index]; }
    static UINT ShortcutKey(CControlBase* c) { return c->m_nShortcutKey; }
    static UINT ShortcutModifier(CControlBase* c) { return c->m_nShortcutFlag; }
    static HCURSOR Cursor(CControlBase* c) { return c->m_hCursor; }
    static int FixedWidth(CControlBase* c) { return c->m_nWidth; }
    static int TaskMsg(CControlBase* c) { return c->m_nTaskMsg; }
    static int TipWidth(CControlBase* c) { return c->m_nTipWidth; }
    static BOOL Drag(CControlBase* c) { return c->m_bDragEnable; }
    static BOOL Ecm(CControlBase* c) { return c->m_bImageUseECM; }
    static int MenuPosCount(CControlBase* c) { return c->m_pMenuPos ? c->m_pMenuPos->count : 0; }
    // Without menu positions this returns a shared empty item, so the reference is still valid.
    // With them the index is not checked and must stay below MenuPosCount.
    static const PosItem& MenuPos(CControlBase* c, int i) {
        static const PosItem none;
        return c->m_pMenuPos ? c->m_pMenuPos->items[i] : none;
    }
    static void SetDblClk(CControlBase* c, BOOL on) { c->m_bDblClk = on; }
    static BOOL PressedInside(CControlBase* c) { return c->m_bMouseDown; }
    static BOOL MouseOutside(CControlBase* c) { return c->m_bMouseOutside; }
    static CSize CacheSize(CControlBase* c) { return CSize(c->m_nDCWidth, c->m_nDCHeight); }
    static HBITMAP CacheBitmap(CControlBase* c) { return c->m_cache.GetBitmap(); }
    static HDC CacheDC(CControlBase* c) { return c->m_memDC.GetSafeHdc(); }
};

class CRecordingParent : public COrvObject {
public:
    struct Message {
        UINT id, msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Update {
        CRect rc;
        BOOL bUpdate;
        CControlBase* control;
    };

    explicit CRecordingParent(CRect rc = CRect(0, 0, 0, 0)) { SetRect(rc); }
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({uID, uMsg, wParam, lParam});
        return 0;
    }
    LRESULT OnControlUpdate(CRect rc, BOOL bUpdate, CControlBase* control) override {
        // The control pointer is kept but not owned, so once that control is gone it may only be
        // compared, not followed.
        updates.push_back({rc, bUpdate, control});
        return 0;
    }

    std::vector<Message> messages;
    std::vector<Update> updates;
};
