// Periodic millisecond timers, all served by one multimedia timer, with ticks delivered on the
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

    // Callback of the shared multimedia timer (timer thread): only posts a tick for each timer
    // that is due to its owner's window.
    static void CALLBACK TimerProc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    // Runs a posted tick on the user-interface thread: OnTimer, then OnNamedTimer when the
    // timer notifies by name. FALSE when the owner or the timer no longer exists.
    static BOOL DispatchTimerMessage(WPARAM wParam, LPARAM lParam);
    // Timer resolution for a device's period range.
    static UINT ChooseResolution(UINT periodMin, UINT periodMax);

protected:
    // Not virtual: a CTimer is destroyed as part of the object that derives it.
    ~CTimer();

private:
    struct Entry {
        TimerInfo info;
        UINT periodMs;
        DWORD due;  // timeGetTime of the next tick
        bool tickPending;
    };
    class Registry;
    friend class Registry;

    const Entry* FindEntry(UINT timerId) const;
    Entry* FindEntry(UINT timerId);

    // Identifies this owner in the callback and in posted ticks; never reused while alive.
    UINT key = 0;
    // Both guarded by the process-wide lock, since the timer thread reads them.
    HWND window = nullptr;
    std::vector<Entry> timers;
};
