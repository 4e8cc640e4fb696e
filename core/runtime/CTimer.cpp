// Multimedia timers whose ticks run on the owner's user-interface thread.
#include "core/runtime/CTimer.h"
#include <mmsystem.h>
#include <algorithm>

// Process-wide state: the live owners, the key counter and the timer period. One lock guards
// the owners and their timer lists; the timer thread holds it only to look up and post.
class CTimer::Registry {
public:
    static Registry& Get() {
        // Never destroyed, so owners with static storage can outlive the rest of the program.
        static Registry* registry = new Registry;
        return *registry;
    }

    CRITICAL_SECTION lock;
    std::vector<CTimer*> live;
    UINT lastKey = 0;

    // Period state, touched by owner threads only (never by the timer thread).
    CRITICAL_SECTION periodLock;
    UINT resolution = 1;
    BOOL periodBegun = FALSE;

    CTimer* Find(UINT key) const {
        for (CTimer* owner : live) {
            if (owner->key == key) return owner;
        }
        return nullptr;
    }

    UINT NewKey() {
        do {
            ++lastKey;
        } while (lastKey == 0 || Find(lastKey));
        return lastKey;
    }

private:
    Registry() {
        InitializeCriticalSection(&lock);
        InitializeCriticalSection(&periodLock);
    }
};

namespace {

class RegistryLock {
public:
    explicit RegistryLock(CRITICAL_SECTION& cs) : cs(cs) { EnterCriticalSection(&cs); }
    ~RegistryLock() { LeaveCriticalSection(&cs); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    CRITICAL_SECTION& cs;
};

}  // namespace

CTimer::CTimer() {
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    key = r.NewKey();
    r.live.push_back(this);
}

CTimer::~CTimer() {
    StopAllTimers();
    Registry& r = Registry::Get();
    bool last;
    {
        RegistryLock hold(r.lock);
        r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
        last = r.live.empty();
    }
    // The period begun for the first timer ends with the last owner.
    RegistryLock hold(r.periodLock);
    if (last && r.periodBegun) {
        timeEndPeriod(r.resolution);
        r.periodBegun = FALSE;
    }
}

void CTimer::OnNamedTimer(UINT, CString) {}

void CTimer::OnTimer(UINT) {}

void CTimer::SetTimerWindow(HWND hwnd) {
    RegistryLock hold(Registry::Get().lock);
    window = hwnd;
    // A tick posted to the previous window may never arrive.
    for (Entry& e : timers) e.tickPending = false;
}

HWND CTimer::GetTimerWindow() const {
    RegistryLock hold(Registry::Get().lock);
    return window;
}

UINT CTimer::ChooseResolution(UINT periodMin, UINT periodMax) {
    UINT resolution = periodMin;
    if (resolution > periodMax) resolution = periodMax;
    if (resolution < 1) resolution = 1;
    return resolution;
}

UINT CTimer::StartTimer(UINT elapseMs, const CString& name, BOOL notifyByName) {
    Registry& r = Registry::Get();
    UINT resolution;
    {
        RegistryLock hold(r.periodLock);
        if (!r.periodBegun) {
            TIMECAPS caps = {};
            if (timeGetDevCaps(&caps, sizeof(caps)) == MMSYSERR_NOERROR) {
                r.resolution = ChooseResolution(caps.wPeriodMin, caps.wPeriodMax);
                timeBeginPeriod(r.resolution);
                r.periodBegun = TRUE;
            }
        }
        resolution = r.resolution;
    }
    // The callback finds this owner by key, never by pointer. A tick that comes before the
    // entry is listed is dropped.
    UINT id = timeSetEvent(elapseMs, resolution, &CTimer::TimerProc, static_cast<DWORD_PTR>(key),
                           TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    Entry entry;
    entry.info.timerId = id;
    entry.info.name = name;
    entry.info.notify = notifyByName;
    entry.tickPending = false;
    RegistryLock hold(r.lock);
    timers.push_back(entry);
    return id;
}

int CTimer::StopTimer(UINT timerId) {
    bool found = false;
    int left;
    {
        RegistryLock hold(Registry::Get().lock);
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (it->info.timerId == timerId) {
                timers.erase(it);
                found = true;
                break;
            }
        }
        left = static_cast<int>(timers.size());
    }
    // Killed outside the lock: the timer thread may be waiting for it.
    if (found && timerId != 0) timeKillEvent(timerId);
    return left;
}

int CTimer::StopTimerByName(const CString& name) {
    UINT id = 0;
    bool found = false;
    int left;
    {
        RegistryLock hold(Registry::Get().lock);
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (it->info.name == name) {
                id = it->info.timerId;
                timers.erase(it);
                found = true;
                break;
            }
        }
        left = static_cast<int>(timers.size());
    }
    if (found && id != 0) timeKillEvent(id);
    return left;
}

void CTimer::StopAllTimers() {
    std::vector<Entry> stopped;
    {
        RegistryLock hold(Registry::Get().lock);
        stopped.swap(timers);
    }
    for (const Entry& e : stopped) {
        if (e.info.timerId != 0) timeKillEvent(e.info.timerId);
    }
}

const CTimer::Entry* CTimer::FindEntry(UINT timerId) const {
    for (const Entry& e : timers) {
        if (e.info.timerId == timerId) return &e;
    }
    return nullptr;
}

CTimer::Entry* CTimer::FindEntry(UINT timerId) {
    for (Entry& e : timers) {
        if (e.info.timerId == timerId) return &e;
    }
    return nullptr;
}

BOOL CTimer::HasTimer(UINT timerId) const {
    RegistryLock hold(Registry::Get().lock);
    return FindEntry(timerId) != nullptr;
}

BOOL CTimer::HasTimerName(const CString& name) const {
    RegistryLock hold(Registry::Get().lock);
    for (const Entry& e : timers) {
        if (e.info.name == name) return TRUE;
    }
    return FALSE;
}

BOOL CTimer::GetTimerNotify(UINT timerId) const {
    RegistryLock hold(Registry::Get().lock);
    const Entry* e = FindEntry(timerId);
    return e ? e->info.notify : FALSE;
}

CString CTimer::GetTimerName(UINT timerId) const {
    RegistryLock hold(Registry::Get().lock);
    const Entry* e = FindEntry(timerId);
    return e ? e->info.name : CString();
}

int CTimer::GetTimerCount() const {
    RegistryLock hold(Registry::Get().lock);
    return static_cast<int>(timers.size());
}

void CALLBACK CTimer::TimerProc(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    UINT ownerKey = static_cast<UINT>(user);
    if (ownerKey == 0) return;
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    CTimer* owner = r.Find(ownerKey);
    if (!owner || !owner->window) return;
    Entry* e = owner->FindEntry(timerId);
    // One tick in the queue per timer is enough; a slow UI thread is not flooded.
    if (!e || e->tickPending) return;
    if (PostMessageW(owner->window, WM_TIMER_TICK, static_cast<WPARAM>(timerId), static_cast<LPARAM>(ownerKey))) {
        e->tickPending = true;
    }
}

BOOL CTimer::DispatchTimerMessage(WPARAM wParam, LPARAM lParam) {
    UINT timerId = static_cast<UINT>(wParam);
    UINT ownerKey = static_cast<UINT>(lParam);
    Registry& r = Registry::Get();
    CTimer* owner;
    {
        RegistryLock hold(r.lock);
        owner = r.Find(ownerKey);
        Entry* e = owner ? owner->FindEntry(timerId) : nullptr;
        if (!e) return FALSE;
        e->tickPending = false;
    }
    owner->OnTimer(timerId);

    // OnTimer may have stopped the timer or destroyed its owner.
    CString name;
    {
        RegistryLock hold(r.lock);
        owner = r.Find(ownerKey);
        Entry* e = owner ? owner->FindEntry(timerId) : nullptr;
        if (!e || !e->info.notify) return TRUE;
        name = e->info.name;
    }
    owner->OnNamedTimer(timerId, name);
    return TRUE;
}
