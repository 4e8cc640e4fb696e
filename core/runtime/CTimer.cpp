// Timers whose ticks run on the owner's user-interface thread. The platform runs few multimedia
// timers a process (16 under Wine), so every timer of every owner shares one: it beats at the
// greatest common divisor of the running periods and posts a tick for each timer that is due.
#include "core/runtime/CTimer.h"
#include "core/runtime/CLogWriter.h"
#include <mmsystem.h>
#include <algorithm>
#include <numeric>

namespace {

// A beat no longer than this is within every timer device's range; a longer period is served to
// within half a beat.
constexpr UINT kLongestBeatMs = 1000;
// Due times are compared as signed differences of timeGetTime.
constexpr UINT kLongestPeriodMs = 0x7FFFFFFF;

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

// Process-wide state: the live owners, the key and id counters and the shared multimedia timer.
// One lock guards the owners and their timer lists; the timer thread holds it only to look up
// and post. The beat lock is taken before it, never after, and never by the timer thread.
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
    UINT lastTimerId = 0;
    // Period of the running beat, 0 when none runs; read by the timer thread.
    UINT beatMs = 0;

    // The beat and the timer period, touched by owner threads only.
    CRITICAL_SECTION beatLock;
    UINT beatId = 0;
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

    // Ids are not reused soon, so a tick still queued for a stopped timer finds no timer.
    UINT NewTimerId() {
        do {
            ++lastTimerId;
        } while (lastTimerId == 0 || TimerIdInUse(lastTimerId));
        return lastTimerId;
    }

    // Starts, changes or stops the beat to suit the running timers. FALSE when they need a beat
    // and none runs.
    BOOL Retune() {
        RegistryLock beat(beatLock);
        UINT wanted;
        {
            RegistryLock hold(lock);
            wanted = WantedBeat();
        }
        if (beatId != 0 && wanted == beatMs) return TRUE;
        UINT started = 0;
        if (wanted != 0) {
            BeginPeriod();
            started = timeSetEvent(wanted, resolution, &CTimer::TimerProc, 0, TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
            if (started == 0) {
                if (beatId == 0) return FALSE;
                // The beat that runs still serves every timer, only less finely.
                CLogWriter::Log(CLogWriter::LevelError,
                                L"timers: no multimedia timer of %u ms; the one of %u ms serves on", wanted, beatMs);
                return TRUE;
            }
        }
        UINT old = beatId;
        beatId = started;
        {
            RegistryLock hold(lock);
            beatMs = started ? wanted : 0;
        }
        // Killed outside the lock: the timer thread may be waiting for it.
        if (old != 0) timeKillEvent(old);
        return TRUE;
    }

private:
    Registry() {
        InitializeCriticalSection(&lock);
        InitializeCriticalSection(&beatLock);
    }

    bool TimerIdInUse(UINT id) const {
        for (const CTimer* owner : live) {
            if (owner->FindEntry(id)) return true;
        }
        return false;
    }

    // Caller holds lock.
    UINT WantedBeat() const {
        UINT beat = 0;
        for (const CTimer* owner : live) {
            for (const Entry& e : owner->timers) {
                if (e.info.timerId != 0) beat = std::gcd(beat, e.periodMs);
            }
        }
        return std::min(beat, kLongestBeatMs);
    }

    // Caller holds beatLock.
    void BeginPeriod() {
        if (periodBegun) return;
        TIMECAPS caps = {};
        if (timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return;
        resolution = ChooseResolution(caps.wPeriodMin, caps.wPeriodMax);
        timeBeginPeriod(resolution);
        periodBegun = TRUE;
    }
};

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
    // The period begun for the first beat ends with the last owner.
    RegistryLock hold(r.beatLock);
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
    Entry entry;
    entry.info.name = name;
    entry.info.notify = notifyByName;
    entry.periodMs = elapseMs;
    entry.due = 0;
    entry.tickPending = false;
    // A timer that cannot start is still listed, with id 0, so that stopping it by name works.
    if (elapseMs == 0 || elapseMs > kLongestPeriodMs) {
        CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: a period of %u ms", name.GetString(),
                        elapseMs);
        RegistryLock hold(r.lock);
        timers.push_back(entry);
        return 0;
    }
    UINT id;
    {
        RegistryLock hold(r.lock);
        id = entry.info.timerId = r.NewTimerId();
        entry.due = timeGetTime() + elapseMs;
        timers.push_back(entry);
    }
    if (r.Retune()) return id;
    {
        RegistryLock hold(r.lock);
        Entry* e = FindEntry(id);
        if (e) e->info.timerId = 0;
    }
    CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: no multimedia timer of %u ms", name.GetString(),
                    elapseMs);
    return 0;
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
    if (found && timerId != 0) Registry::Get().Retune();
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
    if (found && id != 0) Registry::Get().Retune();
    return left;
}

void CTimer::StopAllTimers() {
    bool running = false;
    {
        RegistryLock hold(Registry::Get().lock);
        for (const Entry& e : timers) running = running || e.info.timerId != 0;
        timers.clear();
    }
    if (running) Registry::Get().Retune();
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

void CALLBACK CTimer::TimerProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    const DWORD now = timeGetTime();
    // A timer is served by the beat nearest its due time, so a beat a little early does not make
    // it a whole beat late.
    const DWORD early = r.beatMs / 2;
    for (CTimer* owner : r.live) {
        for (Entry& e : owner->timers) {
            if (e.info.timerId == 0 || static_cast<LONG>(now + early - e.due) < 0) continue;
            e.due += e.periodMs;
            // After a stall the timer goes on from now instead of catching up in a burst.
            if (static_cast<LONG>(now - e.due) >= 0) e.due = now + e.periodMs;
            // One tick in the queue per timer is enough; a slow UI thread is not flooded.
            if (!owner->window || e.tickPending) continue;
            if (PostMessageW(owner->window, WM_TIMER_TICK, static_cast<WPARAM>(e.info.timerId),
                             static_cast<LPARAM>(owner->key))) {
                e.tickPending = true;
            }
        }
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
