// Test control that records every hook the routers call, the messages its children report, and its
// renders; it fills its render cache with one colour.
#pragma once
#include "core/model/CControlBase.h"
#include <string>
#include <vector>

class CProbeControl : public CControlBase {
public:
    // For the key hooks the point does not hold a position: x is the key code and y the flags.
    struct Call {
        CProbeControl* control;
        std::string hook;
        CPoint point;
    };
    struct Message {
        UINT id, msg;
        WPARAM wParam;
        LPARAM lParam;
        CPoint point;
        CString text;
    };

    // Made with the factory form, placed at rc and appended to a control parent's children.
    CProbeControl(COrvObject* parent, CRect rc, std::vector<Call>* journal = nullptr)
        : CControlBase(nullptr, parent), m_journal(journal) {
        // The rectangle is set before the control is added, so the parent receives a child that is
        // already placed. A parent that is null or no CControlBase makes the cast give null, and
        // the control is then not added to a child list.
        SetControlRect(rc);
        if (CControlBase* p = dynamic_cast<CControlBase*>(parent)) p->AddControl(this);
    }

    LPCTSTR GetClassName() override { return L"probe"; }
    BOOL IsClass(LPCTSTR name) override { return (name && wcscmp(name, L"probe") == 0) || CControlBase::IsClass(name); }

    // Hooks: each records itself; a move inside answers TRUE (a hover change), the others answer takes.
    BOOL OnControlMouseMove(UINT, CPoint p) override { return Note("move", p), m_rc.PtInRect(p); }
    // The comma makes the hook record itself first and then return the switch, so a refused event
    // still shows up in the journal.
    BOOL OnControlLButtonDown(UINT, CPoint p) override { return Note("ldown", p), takes; }
    BOOL OnControlLButtonUp(UINT, CPoint p) override { return Note("lup", p), takes; }
    BOOL OnControlLButtonDblClk(UINT, CPoint p) override { return Note("ldbl", p), takes; }
    BOOL OnControlRButtonDown(UINT, CPoint p) override { return Note("rdown", p), takes; }
    BOOL OnControlRButtonUp(UINT, CPoint p) override { return Note("rup", p), takes; }
    BOOL OnControlRButtonDblClk(UINT, CPoint p) override { return Note("rdbl", p), takes; }
    BOOL OnControlScroll(BOOL, UINT, CPoint p) override { return Note("scroll", p), takesScroll; }
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        Note("keydown", CPoint(static_cast<int>(nChar), static_cast<int>(nFlags)));
        // With takesKey off the key goes on to the base class and its answer is returned.
        // OnControlKeyUp does not do this and answers with the switch alone.
        return takesKey || CControlBase::OnControlKeyDown(nChar, nRepCnt, nFlags);
    }
    BOOL OnControlKeyUp(UINT nChar, UINT, UINT nFlags) override {
        Note("keyup", CPoint(static_cast<int>(nChar), static_cast<int>(nFlags)));
        return takesKey;
    }
    BOOL OnControlTimer() override { return Note("tick", CPoint()), ticks; }
    // Shifts the point in place and answers TRUE when an offset is set. With the default offset of
    // 0,0 the point stays untouched and the answer is FALSE.
    BOOL TranslatePoint(CPoint& p) override {
        if (offset.x == 0 && offset.y == 0) return FALSE;
        p += offset;
        return TRUE;
    }

    // Children report here; pointer arguments are read while they are valid.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        Message m{uID, uMsg, wParam, lParam, CPoint(), CString()};
        // The range test treats the codes from MSG_MOUSE_MOVE to MSG_MOUSE_RUP as one block whose
        // lParam points to a CPoint. A new code placed inside that block must carry one too. A
        // dropped file differs: its point comes in wParam and its text in lParam.
        if (uMsg >= MSG_MOUSE_MOVE && uMsg <= MSG_MOUSE_RUP) m.point = *reinterpret_cast<CPoint*>(lParam);
        if (uMsg == MSG_BUTTON_DBLCLK || uMsg == MSG_MOUSE_RDBLCLK) m.point = *reinterpret_cast<CPoint*>(lParam);
        if (uMsg == MSG_DROP_FILE) {
            m.point = *reinterpret_cast<CPoint*>(wParam);
            m.text = *reinterpret_cast<CString*>(lParam);
        }
        messages.push_back(m);
        return 0;
    }

    void DrawControl(CDC& dc, CRect) override {
        const int w = m_rc.Width(), h = m_rc.Height();
        // The cache is filled again when m_bUpdate is off; otherwise the old picture is copied.
        // Comparing renders with copies tells a test whether a paint reused the cache.
        if (!m_bUpdate) {
            UpdateMemDC(dc, w, h);
            ++renders;
            RECT all = {0, 0, w, h};
            HBRUSH brush = CreateSolidBrush(color);
            ::FillRect(m_memDC.GetSafeHdc(), &all, brush);
            // FillRect does not take over the brush, so it is deleted here or every render would
            // leave a GDI object behind.
            DeleteObject(brush);
        }
        ++copies;
        CopyCache(dc, m_rc.left, m_rc.top, w, h, 0, 0);
    }

    int Count(const char* hook) const {
        int n = 0;
        for (const Call& c : calls) n += c.hook == hook;
        return n;
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Message& m : messages) out.push_back(m.msg);
        return out;
    }

    BOOL takes = TRUE;
    BOOL takesScroll = FALSE;
    BOOL takesKey = FALSE;
    BOOL ticks = FALSE;
    CPoint offset;
    COLORREF color = RGB(200, 0, 0);
    int renders = 0;
    int copies = 0;
    std::vector<Call> calls;
    std::vector<Message> messages;

private:
    // The control's own list shows what it received; the journal can be shared by several controls
    // and then shows the order between them. The journal belongs to the test and has to outlive
    // the control.
    void Note(const char* hook, CPoint p) {
        calls.push_back({this, hook, p});
        if (m_journal) m_journal->push_back({this, hook, p});
    }
    std::vector<Call>* m_journal;
};
