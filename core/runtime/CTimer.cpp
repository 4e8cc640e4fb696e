// Timers whose ticks run on the owner's user-interface thread. One scheduler thread serves every
// timer of every owner: it sleeps until the earliest tick that is due and posts what is due then,
// so it wakes about once a tick whatever the periods have in common. It takes no multimedia timer,
// of which the platform gives a process few (16 under Wine).
#include "core/runtime/CTimer.h"
#include "core/runtime/CLogWriter.h"
#include <mmsystem.h>
#include <process.h>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// The scheduler waits for the next tick in one wait, which is shorter than INFINITE milliseconds.
constexpr UINT kLongestPeriodMs = 0x7FFFFFFF;
// Wake time of a scheduler with no timer to serve.
constexpr ULONGLONG kNever = ~0ULL;

class RegistryLock {
public:
    explicit RegistryLock(CRITICAL_SECTION& cs) : cs(cs) { EnterCriticalSection(&cs); }
    ~RegistryLock() { LeaveCriticalSection(&cs); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    CRITICAL_SECTION& cs;
};

// Microseconds of the performance counter: finer than the waits' milliseconds, and it never wraps.
ULONGLONG ClockUs() {
    static const ULONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<ULONGLONG>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const ULONGLONG ticks = static_cast<ULONGLONG>(now.QuadPart);
    // Split so that the product cannot overflow after a long uptime.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

}  // namespace

// Process-wide state: the live owners, the key and id counters, the schedule of running timers and
// the scheduler thread. One lock guards the owners, their timer lists and the schedule; the
// scheduler thread holds it only to look up and post. The control lock is taken before it, never
// after, and never by the scheduler thread, so an owner thread may wait for that thread under it.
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
    // Every running timer by its due time, and the owner of each.
    std::set<std::pair<ULONGLONG, UINT>> schedule;
    std::map<UINT, CTimer*> ownerOf;
    // When the scheduler thread next wakes by itself: a timer due sooner has to wake it.
    ULONGLONG wakeUs = kNever;
    // How early a wait may end: a clock step at the resolution begun.
    ULONGLONG earlyUs = 1000;
    bool quit = false;
    ULONGLONG wakeUps = 0;
    ULONGLONG ticksPosted = 0;

    // The scheduler thread, its wake event and the timer period, touched by owner threads only.
    CRITICAL_SECTION controlLock;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;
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
        } while (lastTimerId == 0 || ownerOf.count(lastTimerId) != 0);
        return lastTimerId;
    }

    // Caller holds lock.
    void Schedule(CTimer* owner, const Entry& e) {
        schedule.emplace(e.dueUs, e.info.timerId);
        ownerOf[e.info.timerId] = owner;
        // Signalled under the lock, so the thread cannot be between reading wakeUs and waiting.
        if (e.dueUs < wakeUs) SetEvent(wake);
    }

    // Caller holds lock. The thread is not woken: at its wake it finds nothing due and waits on.
    void Unschedule(const Entry& e) {
        if (e.info.timerId == 0) return;
        schedule.erase({e.dueUs, e.info.timerId});
        ownerOf.erase(e.info.timerId);
    }

    // Caller holds controlLock. Begins the period and starts the thread if they are not yet.
    BOOL StartScheduler() {
        BeginPeriod();
        if (thread) return TRUE;
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!wake) return FALSE;
        {
            RegistryLock hold(lock);
            quit = false;
            wakeUs = kNever;
            earlyUs = resolution * 1000ULL;
        }
        uintptr_t handle = _beginthreadex(nullptr, 0, &Registry::SchedulerMain, this, 0, nullptr);
        if (!handle) {
            CloseHandle(wake);
            wake = nullptr;
            return FALSE;
        }
        thread = reinterpret_cast<HANDLE>(handle);
        return TRUE;
    }

    // Caller holds controlLock, and not lock, which the thread takes to see that it is to quit.
    void StopScheduler() {
        if (!thread) return;
        {
            RegistryLock hold(lock);
            quit = true;
            SetEvent(wake);
        }
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(wake);
        thread = wake = nullptr;
    }

    // Caller holds controlLock.
    void EndPeriod() {
        if (!periodBegun) return;
        timeEndPeriod(resolution);
        periodBegun = FALSE;
    }

private:
    Registry() {
        InitializeCriticalSection(&lock);
        InitializeCriticalSection(&controlLock);
    }

    // Caller holds controlLock.
    void BeginPeriod() {
        if (periodBegun) return;
        TIMECAPS caps = {};
        if (timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return;
        resolution = ChooseResolution(caps.wPeriodMin, caps.wPeriodMax);
        timeBeginPeriod(resolution);
        periodBegun = TRUE;
    }

    static unsigned __stdcall SchedulerMain(void* param) {
        Registry& r = *static_cast<Registry*>(param);
        // Its work is a few posts, and a late wake shows as an uneven animation: it goes before the
        // windows' work.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        bool woke = false;
        for (;;) {
            DWORD timeoutMs;
            {
                RegistryLock hold(r.lock);
                if (r.quit) return 0;
                if (woke) ++r.wakeUps;
                timeoutMs = r.Serve(ClockUs());
            }
            WaitForSingleObject(r.wake, timeoutMs);
            woke = true;
        }
    }

    // Caller holds lock. Posts a tick for each timer that is due and moves it to its next slot;
    // returns how long to wait for the next.
    DWORD Serve(ULONGLONG nowUs) {
        // A timer due within the step a wait may end early is served now, not after a wait of its own.
        due.clear();
        while (!schedule.empty() && schedule.begin()->first <= nowUs + earlyUs) {
            due.push_back(schedule.begin()->second);
            schedule.erase(schedule.begin());
        }
        for (UINT id : due) {
            CTimer* owner = ownerOf.find(id)->second;
            Entry* e = owner->FindEntry(id);
            // Slots are the start plus whole periods, so late wakes do not add up to a drift; after
            // a stall the timer goes on from the next slot to come instead of catching up in a burst.
            const ULONGLONG periodUs = e->periodMs * 1000ULL;
            e->dueUs += periodUs;
            if (e->dueUs <= nowUs) e->dueUs += (nowUs - e->dueUs) / periodUs * periodUs + periodUs;
            schedule.emplace(e->dueUs, id);
            // One tick in the queue per timer is enough; a slow UI thread is not flooded.
            if (!owner->window || e->tickPending) continue;
            if (PostMessageW(owner->window, WM_TIMER_TICK, static_cast<WPARAM>(id), static_cast<LPARAM>(owner->key))) {
                e->tickPending = true;
                ++ticksPosted;
            }
        }
        if (schedule.empty()) {
            wakeUs = kNever;
            return INFINITE;
        }
        // Every timer left is due after now: the wait is of a millisecond at least.
        wakeUs = schedule.begin()->first;
        return static_cast<DWORD>((wakeUs - nowUs + 999) / 1000);
    }

    // The ids due at one wake; kept to spare an allocation a wake.
    std::vector<UINT> due;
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
    // Taken first, so that no timer starts between the last owner leaving and the thread stopping.
    RegistryLock control(r.controlLock);
    bool last;
    {
        RegistryLock hold(r.lock);
        r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
        last = r.live.empty();
    }
    // The period and the thread begun for the first timer end with the last owner.
    if (!last) return;
    r.StopScheduler();
    r.EndPeriod();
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
    entry.dueUs = 0;
    entry.tickPending = false;
    // A timer that cannot start is still listed, with id 0, so that stopping it by name works.
    if (elapseMs == 0 || elapseMs > kLongestPeriodMs) {
        CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: a period of %u ms", name.GetString(),
                        elapseMs);
        RegistryLock hold(r.lock);
        timers.push_back(entry);
        return 0;
    }
    {
        RegistryLock control(r.controlLock);
        if (r.StartScheduler()) {
            RegistryLock hold(r.lock);
            entry.info.timerId = r.NewTimerId();
            entry.dueUs = ClockUs() + elapseMs * 1000ULL;
            timers.push_back(entry);
            r.Schedule(this, entry);
            return entry.info.timerId;
        }
    }
    {
        RegistryLock hold(r.lock);
        timers.push_back(entry);
    }
    CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: no scheduler thread", name.GetString());
    return 0;
}

template <class Match>
int CTimer::StopFirst(const Match& match) {
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (match(it->info)) {
            r.Unschedule(*it);
            timers.erase(it);
            break;
        }
    }
    return static_cast<int>(timers.size());
}

int CTimer::StopTimer(UINT timerId) {
    return StopFirst([timerId](const TimerInfo& info) { return info.timerId == timerId; });
}

int CTimer::StopTimerByName(const CString& name) {
    return StopFirst([&name](const TimerInfo& info) { return info.name == name; });
}

void CTimer::StopAllTimers() {
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    for (const Entry& e : timers) r.Unschedule(e);
    timers.clear();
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

void CTimer::GetSchedulerCounts(ULONGLONG& wakeUps, ULONGLONG& ticksPosted) {
    Registry& r = Registry::Get();
    RegistryLock hold(r.lock);
    wakeUps = r.wakeUps;
    ticksPosted = r.ticksPosted;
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
