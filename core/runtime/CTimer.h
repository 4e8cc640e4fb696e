// Periodic millisecond timers, all served by one scheduler thread, with ticks delivered on the
// owner's user-interface thread through a message posted to the owner's window.
#pragma once
#include "platform/Afx.h"
#include "core/runtime/TimerInfo.h"
#include <vector>

class CTimer {
public:
    // Posted to the owner window for a tick: wParam the timer id, lParam the owner's key.
    // The window procedure hands it to DispatchTimerMessage.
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
    // Both return the number of timers still running.
    int StopTimer(UINT timerId);
    int StopTimerByName(const CString& name);
    void StopAllTimers();
    BOOL HasTimer(UINT timerId) const;
    BOOL HasTimerName(const CString& name) const;
    BOOL GetTimerNotify(UINT timerId) const;
    CString GetTimerName(UINT timerId) const;
    int GetTimerCount() const;

    // Runs a posted tick on the user-interface thread: OnTimer, then OnNamedTimer when the
    // timer notifies by name. FALSE when the owner or the timer no longer exists.
    static BOOL DispatchTimerMessage(WPARAM wParam, LPARAM lParam);
    // Timer resolution for a device's period range.
    static UINT ChooseResolution(UINT periodMin, UINT periodMax);
    // Process-wide, for tests and benchmarks: times the scheduler thread woke, and ticks it posted.
    static void GetSchedulerCounts(ULONGLONG& wakeUps, ULONGLONG& ticksPosted);

protected:
    // Not virtual: a CTimer is destroyed as part of the object that derives it.
    ~CTimer();

private:
    struct Entry {
        TimerInfo info;
        UINT periodMs;
        ULONGLONG dueUs;  // clock microseconds of the next tick: the start plus a whole number of periods
        bool tickPending;
    };
    class Registry;
    friend class Registry;

    const Entry* FindEntry(UINT timerId) const;
    Entry* FindEntry(UINT timerId);
    // Stops the first listed timer whose info matches; answers the number still listed.
    template <class Match>
    int StopFirst(const Match& match);

    // Identifies this owner in the schedule and in posted ticks; never reused while alive.
    UINT key = 0;
    // Both guarded by the process-wide lock, since the scheduler thread reads them.
    HWND window = nullptr;
    std::vector<Entry> timers;
};
