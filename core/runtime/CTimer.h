// Periodic millisecond timers, all served by one scheduler thread, with ticks delivered on the
// owner's user-interface thread through the owner's window.
//
// The scheduler thread puts each due timer, at most once, on a first-in first-out list of its
// window, and posts the window one WM_TIMER_TICK only when none is pending for it. The window
// procedure hands that message to DispatchTimerMessage, which runs the listed ticks one at a time
// and, once it finds other work waiting on the thread, leaves the rest for later, behind that work:
// ticks come after other messages and input, as the system's own WM_TIMER does. Every lookup is by
// a hash on the timer id or the list's key, so start, stop and a tick cost the same for ten timers
// or ten thousand. The thread runs only while timers run: it leaves by itself when none has run
// for a short while, and holds a reference on its module until it has left, so a DLL that links
// the framework unloads cleanly and nothing ever waits for the thread.
#pragma once
#include "platform/Afx.h"
#include "core/runtime/TimerInfo.h"
#include <list>

class CTimer {
public:
    // Posted to the owner window when ticks are due there: wParam the key of the window's list of
    // due ticks, lParam 0. The window procedure hands it to DispatchTimerMessage.
    static constexpr UINT WM_TIMER_TICK = WM_APP + 0x100;

    CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    virtual void OnNamedTimer(UINT timerId, CString timerName);
    virtual void OnTimer(UINT timerId);

    // Window whose procedure receives this owner's ticks; without one ticks are dropped.
    void SetTimerWindow(HWND window);
    HWND GetTimerWindow() const;

    // Starts a periodic timer and answers its id (0: not started); with notifyByName its ticks also
    // reach OnNamedTimer (a dialog passes them to every handler's OnTimer).
    UINT StartTimer(UINT elapseMs, const CString& name = CString(), BOOL notifyByName = FALSE);
    // Both return the number of timers still running. No tick of a stopped timer runs after.
    int StopTimer(UINT timerId);
    int StopTimerByName(const CString& name);
    void StopAllTimers();
    BOOL HasTimer(UINT timerId) const;
    BOOL HasTimerName(const CString& name) const;
    BOOL GetTimerNotify(UINT timerId) const;
    CString GetTimerName(UINT timerId) const;
    int GetTimerCount() const;

    // Runs the ticks due on the window that a WM_TIMER_TICK came to, on its user-interface thread:
    // for each, OnTimer, then OnNamedTimer when the timer notifies by name. TRUE when it ran one at
    // least; FALSE for a message left from a window, owner or timer that is gone.
    static BOOL DispatchTimerMessage(WPARAM wParam, LPARAM lParam);
    // Timer resolution for a device's period range.
    static UINT ChooseResolution(UINT periodMin, UINT periodMax);
    // Process-wide, for tests and benchmarks: times the scheduler thread woke to serve timers, and
    // ticks it handed to windows.
    static void GetSchedulerCounts(ULONGLONG& wakeUps, ULONGLONG& ticksPosted);

protected:
    // Not virtual: a CTimer is destroyed as part of the object that derives it.
    ~CTimer();

private:
    struct Entry {
        TimerInfo info;
        UINT periodMs;
        ULONGLONG dueUs;  // clock microseconds of the next tick: the start plus a whole number of periods
        UINT listedIn;    // key of the window list that holds its next tick; 0 when none does
        // Its listed tick waits a period or more: it sleeps, scheduled at parkedUntilUs, when the
        // window's wake counts as lost, until the dispatch of that tick puts it back at its next
        // slot, so an unserved timer costs the scheduler a look in a second at the most.
        bool parked;
        ULONGLONG parkedUntilUs;
    };
    class Registry;
    friend class Registry;

    const Entry* FindEntry(UINT timerId) const;
    // Stops the listed timer; answers the number still listed. Caller holds the registry's lock.
    int Stop(std::list<Entry>::iterator it);

    // All guarded by the process-wide lock, since the scheduler thread reads them.
    HWND window = nullptr;
    UINT windowKey = 0;  // the key of the window's list of due ticks; 0 without a window
    // In the order started, so that a stop by name takes the first of twins; the registry finds
    // a running one by its id.
    std::list<Entry> timers;
};
