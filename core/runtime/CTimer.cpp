// Timers whose ticks run on the owner's user-interface thread. One scheduler thread serves every
// timer of every owner: it sleeps until the earliest tick that is due and hands out what is due
// then, so it wakes about once a tick whatever the periods have in common. It takes no multimedia
// timer, of which the platform gives a process few (16 under Wine).
//
// Hand-over: each window has a list of due timer ids, each id in it once at most, and a wake: the
// one way the user-interface thread comes back to the list (a WM_TIMER_TICK posted to the window,
// or a system timer set on it), or none. The scheduler posts a message only to a window with no
// wake. The dispatch takes ticks from the front one at a time and, every half millisecond of them,
// asks the queue what else waits. Posted or sent messages: it posts itself behind them. Input, paint
// or a system timer: it resumes from a system timer of its own, which the system generates only
// when no input and no paint waits. A timer whose listed tick still waits when its next slot comes
// sleeps until that tick runs, or until the window's wake counts as lost (then the window is posted
// again), so a thread that cannot keep up costs the scheduler little more. A stopped timer, a gone owner or a window
// changed leaves ids in a list that name no timer listed there: they are passed over.
//
// Lifetime: the thread starts with the first running timer and leaves by itself once none has run
// for a short while; the multimedia period lasts as long as it. It takes a reference on the module it runs in when it
// is made, and leaves through FreeLibraryAndExitThread, so a DLL that links the framework can be freed at any time: it
// is unmapped once the thread has left. Nothing waits for the thread, under the loader lock or
// anywhere else; a start after it decided to leave makes a new one.
#include "core/runtime/CTimer.h"
#include "core/runtime/CLogWriter.h"
#include "core/runtime/CSectionLock.h"
#include <mmsystem.h>
#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The scheduler waits for the next tick in one wait, which is shorter than INFINITE milliseconds.
constexpr UINT kLongestPeriodMs = 0x7FFFFFFF;
// Wake time of a scheduler with no timer to serve.
constexpr ULONGLONG kNever = ~0ULL;
// How long the thread stays with no timer to serve before it leaves: a stop and a start soon after
// find it still there.
constexpr ULONGLONG kIdleBeforeLeavingUs = 150000;
// How long a dispatch runs ticks before it asks the queue what else waits: the question is a call
// into the system that costs more than a hundred ticks under Wine, so it is not asked after each.
constexpr ULONGLONG kQueueCheckUs = 500;
// A dispatch that has run ticks this long with nothing else waiting still posts itself again, so
// that what the queue does not announce (a modal loop's end) is not held up.
constexpr ULONGLONG kDispatchBudgetUs = 8000;
// A wake older than this is taken as lost (a message removed unserved, a window gone) and the
// window is posted again.
constexpr ULONGLONG kLostWakeUs = 1000000;
// A tick's handler running this long may be in a loop of its own that serves messages: the window is
// posted for the ticks that fall due meanwhile, and that dispatch takes over the list.
constexpr ULONGLONG kLongHandlerUs = 20000;
// How late the scheduler thread may serve a timer put back after its listed tick waited a period:
// within this it is served at the thread's next wake for the others instead of a wake of its own.
constexpr ULONGLONG kUnparkSlackUs = 1000;
// Id of the system timer a dispatch resumes from; one per window, so it is fixed.
constexpr UINT_PTR kResumeTimerId = 0x4F525654;
// What makes a dispatch leave the rest of its ticks for later: waiting work that comes before a
// system timer's message, and waiting work that a posted message comes after.
constexpr UINT kBeforeResumeTimer =
    QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_RAWINPUT | QS_HOTKEY | QS_PAINT | QS_TIMER;
constexpr UINT kBeforeRepost = QS_POSTMESSAGE | QS_SENDMESSAGE;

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

// Process-wide state: the running timers by id, the schedule, the windows' lists of due ticks and
// the scheduler thread, all under one lock. The scheduler thread holds it only to look up and list,
// and posts once it has left it; the dispatch leaves it while a tick's handlers run and while it asks
// the queue.
class CTimer::Registry {
public:
    static Registry& Get() {
        // Never destroyed, so owners with static storage can outlive the rest of the program.
        static Registry* registry = new Registry;
        return *registry;
    }

    // How the user-interface thread comes back to a window's list: not at all, through a posted
    // message or a system timer, or it is serving the list now.
    enum class Wake { None, Posted, ResumeTimer, Running };

    struct TickList {
        HWND window;
        UINT key;
        int owners = 0;
        Wake wake = Wake::None;
        ULONGLONG wakeSinceUs = 0;
        std::deque<UINT> due;
    };

    struct Running {
        CTimer* owner;
        std::list<Entry>::iterator entry;
    };

    CRITICAL_SECTION lock;
    std::unordered_map<UINT, Running> running;
    // Every running timer by its due time.
    std::set<std::pair<ULONGLONG, UINT>> schedule;
    std::unordered_map<UINT, TickList> lists;
    std::unordered_map<HWND, UINT> listOf;
    UINT lastListKey = 0;
    UINT lastTimerId = 0;
    // When the scheduler thread next wakes by itself: a timer due sooner has to wake it.
    ULONGLONG wakeUs = kNever;
    // How early a wait may end: a clock step at the resolution begun.
    ULONGLONG earlyUs = 1000;
    ULONGLONG wakeUps = 0;
    ULONGLONG ticksPosted = 0;
    // The scheduler thread's wake event, made once and kept, and whether a thread serves now.
    HANDLE wake = nullptr;
    bool threadRunning = false;
    // The reference the thread being started takes on its module.
    HMODULE threadModule = nullptr;

    // Ids are not reused soon, so an id left in a list for a stopped timer finds no timer.
    UINT NewTimerId() {
        do {
            ++lastTimerId;
        } while (lastTimerId == 0 || running.count(lastTimerId) != 0);
        return lastTimerId;
    }

    // Caller holds lock.
    void Schedule(CTimer* owner, std::list<Entry>::iterator it) {
        schedule.emplace(it->dueUs, it->info.timerId);
        running[it->info.timerId] = Running{owner, it};
        WakeBy(it->dueUs);
    }

    // Caller holds lock. The thread is not woken but for the last: at its wake it finds nothing due
    // and waits on. An id of the timer left in a window's list is passed over there.
    void Unschedule(const Entry& e) {
        if (e.info.timerId == 0) return;
        schedule.erase({e.parked ? e.parkedUntilUs : e.dueUs, e.info.timerId});
        running.erase(e.info.timerId);
        // The last one stopped: the thread, which may wait for a parked timer, counts down to leaving.
        if (running.empty()) SetEvent(wake);
    }

    // Caller holds lock. Makes the scheduler thread unless one serves; FALSE when it cannot.
    BOOL EnsureThread() {
        if (threadRunning) return TRUE;
        if (!wake) wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!wake) return FALSE;
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                reinterpret_cast<LPCWSTR>(&Registry::SchedulerMain), &module)) {
            return FALSE;
        }
        threadModule = module;
        HANDLE thread = CreateThread(nullptr, 0, &Registry::SchedulerMain, this, 0, nullptr);
        if (!thread) {
            threadModule = nullptr;
            FreeLibrary(module);
            return FALSE;
        }
        // Never waited for: the handle is not needed.
        CloseHandle(thread);
        threadRunning = true;
        wakeUs = kNever;
        return TRUE;
    }

    // How long the list's wake may last before it counts as lost (or, for a dispatch, as a handler
    // in a loop of its own) and the window is posted again.
    static ULONGLONG WakeLimitUs(const TickList& list) {
        return list.wake == Wake::Running ? kLongHandlerUs : kLostWakeUs;
    }

    // Caller holds lock. Puts a parked timer back at its first slot after now.
    void Unpark(Entry& e, ULONGLONG nowUs) {
        if (!e.parked) return;
        schedule.erase({e.parkedUntilUs, e.info.timerId});
        e.parked = false;
        const ULONGLONG periodUs = e.periodMs * 1000ULL;
        if (e.dueUs <= nowUs) e.dueUs += (nowUs - e.dueUs) / periodUs * periodUs + periodUs;
        schedule.emplace(e.dueUs, e.info.timerId);
        // Its tick is late already: a wake of the thread for it alone is not worth the call.
        WakeBy(e.dueUs + kUnparkSlackUs);
    }

    // Caller holds lock. Wakes the thread when it would sleep past dueUs; once, for the earliest.
    void WakeBy(ULONGLONG dueUs) {
        if (dueUs >= wakeUs) return;
        // Signalled under the lock, so the thread cannot be between reading wakeUs and waiting; it
        // sets wakeUs anew when it has served.
        wakeUs = dueUs;
        SetEvent(wake);
    }

    // Caller holds lock.
    TickList* FindList(UINT key) {
        auto it = lists.find(key);
        return it == lists.end() ? nullptr : &it->second;
    }

    // Caller holds lock. Joins the owner to the window's list, made for the first owner.
    UINT Attach(HWND window) {
        auto found = listOf.find(window);
        if (found != listOf.end()) {
            ++lists[found->second].owners;
            return found->second;
        }
        do {
            ++lastListKey;
        } while (lastListKey == 0 || lists.count(lastListKey) != 0);
        TickList& list = lists[lastListKey];
        list.window = window;
        list.key = lastListKey;
        list.owners = 1;
        listOf[window] = lastListKey;
        return lastListKey;
    }

    // Caller holds lock. The last owner to leave drops the list: a message still queued for it finds
    // no list, and its system timer is killed when this is the window's thread (elsewhere the timer
    // kills itself when it finds no list).
    void Detach(UINT key) {
        TickList* list = FindList(key);
        if (!list || --list->owners > 0) return;
        if (list->wake == Wake::ResumeTimer && GetWindowThreadProcessId(list->window, nullptr) == GetCurrentThreadId())
            KillTimer(list->window, kResumeTimerId);
        auto mapped = listOf.find(list->window);
        if (mapped != listOf.end() && mapped->second == key) listOf.erase(mapped);
        lists.erase(key);
    }

    // Caller holds lock. Asks the window's thread to come back to the list with a posted message.
    void PostWake(TickList& list, ULONGLONG nowUs) {
        if (PostMessageW(list.window, WM_TIMER_TICK, static_cast<WPARAM>(list.key), 0)) {
            list.wake = Wake::Posted;
            list.wakeSinceUs = nowUs;
        } else {
            // The scheduler tries again at the window's next tick.
            list.wake = Wake::None;
        }
    }

    // Runs the ticks listed for a window, arrived at through the wake given; see the file's head.
    BOOL Dispatch(UINT key, Wake arrivedBy) {
        const ULONGLONG startUs = ClockUs();
        ULONGLONG checkedUs = startUs;
        BOOL ran = FALSE;
        EnterCriticalSection(&lock);
        TickList* list = FindList(key);
        // A message or a system timer left from a wake that was replaced finds another wake set.
        if (!list || list->wake != arrivedBy) {
            LeaveCriticalSection(&lock);
            return FALSE;
        }
        list->wake = Wake::Running;
        while (list->wake == Wake::Running && !list->due.empty()) {
            const UINT timerId = list->due.front();
            list->due.pop_front();
            auto found = running.find(timerId);
            if (found == running.end() || found->second.entry->listedIn != key) continue;
            found->second.entry->listedIn = 0;
            const ULONGLONG tickUs = ClockUs();
            Unpark(*found->second.entry, tickUs);
            // A handler that runs long (a loop of its own) has the scheduler post for what falls due.
            list->wakeSinceUs = tickUs;
            CTimer* owner = found->second.owner;
            LeaveCriticalSection(&lock);
            owner->OnTimer(timerId);
            ran = TRUE;
            EnterCriticalSection(&lock);
            // OnTimer may have stopped the timer or destroyed its owner.
            found = running.find(timerId);
            if (found != running.end() && found->second.entry->info.notify) {
                const CString name = found->second.entry->info.name;
                owner = found->second.owner;
                LeaveCriticalSection(&lock);
                owner->OnNamedTimer(timerId, name);
                EnterCriticalSection(&lock);
            }
            // Gone with its last owner, or taken over by a post and the dispatch it started.
            list = FindList(key);
            if (!list || list->wake != Wake::Running || list->due.empty()) break;
            const ULONGLONG nowUs = ClockUs();
            if (nowUs - checkedUs < kQueueCheckUs) continue;
            LeaveCriticalSection(&lock);
            const DWORD waiting = HIWORD(GetQueueStatus(kBeforeResumeTimer | kBeforeRepost));
            checkedUs = ClockUs();
            EnterCriticalSection(&lock);
            list = FindList(key);
            if (!list || list->wake != Wake::Running) break;
            if (waiting & kBeforeResumeTimer) {
                if (SetTimer(list->window, kResumeTimerId, USER_TIMER_MINIMUM, &Registry::ResumeTimerProc)) {
                    list->wake = Wake::ResumeTimer;
                    list->wakeSinceUs = checkedUs;
                } else {
                    PostWake(*list, checkedUs);
                }
            } else if ((waiting & kBeforeRepost) || checkedUs - startUs >= kDispatchBudgetUs) {
                PostWake(*list, checkedUs);
            }
        }
        // All served: the scheduler posts for the next.
        if (list && list->wake == Wake::Running) list->wake = Wake::None;
        LeaveCriticalSection(&lock);
        return ran;
    }

private:
    Registry() { InitializeCriticalSection(&lock); }

    static void CALLBACK ResumeTimerProc(HWND window, UINT, UINT_PTR timerId, DWORD) {
        KillTimer(window, timerId);
        Registry& r = Get();
        UINT key = 0;
        {
            CSectionLock hold(r.lock);
            auto found = r.listOf.find(window);
            if (found == r.listOf.end()) return;
            key = found->second;
        }
        r.Dispatch(key, Wake::ResumeTimer);
    }

    // Begins the finest period the device gives; answers it, 0 when none was begun.
    static UINT BeginPeriod() {
        TIMECAPS caps = {};
        if (timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return 0;
        const UINT resolution = ChooseResolution(caps.wPeriodMin, caps.wPeriodMax);
        return timeBeginPeriod(resolution) == TIMERR_NOERROR ? resolution : 0;
    }

    static DWORD WINAPI SchedulerMain(void* param) {
        Registry& r = *static_cast<Registry*>(param);
        // Its work is a few posts, and a late wake shows as an uneven animation: it goes before the
        // windows' work.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        // The period lasts as long as the thread: begun with the first running timer, ended as it leaves.
        const UINT resolution = BeginPeriod();
        HMODULE module;
        {
            CSectionLock hold(r.lock);
            module = r.threadModule;
            r.threadModule = nullptr;
            r.earlyUs = (resolution ? resolution : 1) * 1000ULL;
        }
        bool woke = false;
        ULONGLONG idleUntilUs = 0;
        for (;;) {
            DWORD timeoutMs;
            {
                CSectionLock hold(r.lock);
                const ULONGLONG nowUs = ClockUs();
                if (!r.schedule.empty()) {
                    if (woke) ++r.wakeUps;
                    timeoutMs = r.Serve(nowUs);
                } else {
                    // Each running timer waits for its listed tick to run, which puts it back and
                    // wakes the thread; or none runs.
                    r.wakeUs = kNever;
                    timeoutMs = INFINITE;
                }
                if (!r.running.empty()) {
                    idleUntilUs = 0;
                } else {
                    if (idleUntilUs == 0) idleUntilUs = nowUs + kIdleBeforeLeavingUs;
                    if (nowUs >= idleUntilUs) {
                        // From here a start makes a new thread; this one touches no shared state.
                        r.threadRunning = false;
                        r.wakeUs = kNever;
                        break;
                    }
                    r.wakeUs = idleUntilUs;
                    timeoutMs = static_cast<DWORD>((idleUntilUs - nowUs + 999) / 1000);
                }
            }
            for (const Post& post : r.posts) {
                if (PostMessageW(post.window, WM_TIMER_TICK, static_cast<WPARAM>(post.key), 0)) continue;
                // The scheduler tries again at the window's next tick.
                CSectionLock hold(r.lock);
                TickList* list = r.FindList(post.key);
                if (list && list->wake == Wake::Posted) list->wake = Wake::None;
            }
            r.posts.clear();
            WaitForSingleObject(r.wake, timeoutMs);
            woke = true;
        }
        if (resolution) timeEndPeriod(resolution);
        // The module stays mapped until this call no longer runs code of it.
        FreeLibraryAndExitThread(module, 0);
        return 0;
    }

    // The posts the scheduler thread makes when it has left the lock; only it touches them.
    struct Post {
        HWND window;
        UINT key;
    };
    std::vector<Post> posts;

    // Caller holds lock. Lists each timer that is due on its window, notes a post for the windows
    // that have no wake, and moves the timer to its next slot; returns how long to wait for the next.
    DWORD Serve(ULONGLONG nowUs) {
        // A timer due within the step a wait may end early is served now, not after a wait of its own.
        while (!schedule.empty() && schedule.begin()->first <= nowUs + earlyUs) {
            const UINT timerId = schedule.begin()->second;
            schedule.erase(schedule.begin());
            const Running& placed = running.find(timerId)->second;
            Entry& e = *placed.entry;
            TickList* list = placed.owner->windowKey ? FindList(placed.owner->windowKey) : nullptr;
            if (e.parked) {
                // Its wake may be lost: looked at below, and it sleeps on if the window has one.
                e.parked = false;
            } else {
                // Slots are the start plus whole periods, so late wakes do not add up to a drift;
                // after a stall the timer goes on from the next slot to come instead of catching up
                // in a burst.
                const ULONGLONG periodUs = e.periodMs * 1000ULL;
                e.dueUs += periodUs;
                if (e.dueUs <= nowUs) e.dueUs += (nowUs - e.dueUs) / periodUs * periodUs + periodUs;
            }
            const bool waiting = list && e.listedIn == list->key;
            if (list && !waiting) {
                // Once in the list is enough; a slow user-interface thread is not flooded.
                e.listedIn = list->key;
                list->due.push_back(timerId);
                ++ticksPosted;
            }
            if (list && (list->wake == Wake::None || nowUs - list->wakeSinceUs >= WakeLimitUs(*list))) {
                // Posted once the lock is left: a dispatch that the message starts does not wait
                // for the post to return.
                list->wake = Wake::Posted;
                list->wakeSinceUs = nowUs;
                posts.push_back({list->window, list->key});
            }
            if (waiting) {
                // Its last tick still waits: it sleeps until that one is served, or until the wake
                // that should serve it counts as lost.
                e.parked = true;
                e.parkedUntilUs = std::max(e.dueUs, list->wakeSinceUs + WakeLimitUs(*list));
                schedule.emplace(e.parkedUntilUs, timerId);
            } else {
                schedule.emplace(e.dueUs, timerId);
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
};

CTimer::CTimer() {
    // Made before any owner can need it, so that no two threads make it at once later.
    Registry::Get();
}

CTimer::~CTimer() {
    StopAllTimers();
    SetTimerWindow(nullptr);
}

void CTimer::OnNamedTimer(UINT, CString) {}

void CTimer::OnTimer(UINT) {}

void CTimer::SetTimerWindow(HWND hwnd) {
    Registry& r = Registry::Get();
    CSectionLock hold(r.lock);
    if (hwnd == window && (windowKey != 0) == (hwnd != nullptr)) return;
    if (windowKey) r.Detach(windowKey);
    window = hwnd;
    windowKey = hwnd ? r.Attach(hwnd) : 0;
    // What was listed for the previous window is passed over there; the next ticks go to this one.
    const ULONGLONG nowUs = ClockUs();
    for (Entry& e : timers) {
        e.listedIn = 0;
        r.Unpark(e, nowUs);
    }
}

HWND CTimer::GetTimerWindow() const {
    CSectionLock hold(Registry::Get().lock);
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
    entry.listedIn = 0;
    entry.parked = false;
    entry.parkedUntilUs = 0;
    // A timer that cannot start is still listed, with id 0, so that stopping it by name works.
    if (elapseMs == 0 || elapseMs > kLongestPeriodMs) {
        CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: a period of %u ms", name.GetString(),
                        elapseMs);
        CSectionLock hold(r.lock);
        timers.push_back(entry);
        return 0;
    }
    {
        CSectionLock hold(r.lock);
        if (r.EnsureThread()) {
            entry.info.timerId = r.NewTimerId();
            entry.dueUs = ClockUs() + elapseMs * 1000ULL;
            timers.push_back(entry);
            r.Schedule(this, std::prev(timers.end()));
            return entry.info.timerId;
        }
        timers.push_back(entry);
    }
    CLogWriter::Log(CLogWriter::LevelError, L"timer \"%s\" not started: no scheduler thread", name.GetString());
    return 0;
}

int CTimer::Stop(std::list<Entry>::iterator it) {
    Registry::Get().Unschedule(*it);
    timers.erase(it);
    return static_cast<int>(timers.size());
}

int CTimer::StopTimer(UINT timerId) {
    Registry& r = Registry::Get();
    CSectionLock hold(r.lock);
    if (timerId != 0) {
        auto found = r.running.find(timerId);
        if (found == r.running.end() || found->second.owner != this) return static_cast<int>(timers.size());
        return Stop(found->second.entry);
    }
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->info.timerId == 0) return Stop(it);
    }
    return static_cast<int>(timers.size());
}

int CTimer::StopTimerByName(const CString& name) {
    Registry& r = Registry::Get();
    CSectionLock hold(r.lock);
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->info.name == name) return Stop(it);
    }
    return static_cast<int>(timers.size());
}

void CTimer::StopAllTimers() {
    Registry& r = Registry::Get();
    CSectionLock hold(r.lock);
    for (const Entry& e : timers) r.Unschedule(e);
    timers.clear();
}

// Caller holds the registry's lock.
const CTimer::Entry* CTimer::FindEntry(UINT timerId) const {
    if (timerId != 0) {
        const Registry& r = Registry::Get();
        auto found = r.running.find(timerId);
        return found != r.running.end() && found->second.owner == this ? &*found->second.entry : nullptr;
    }
    // Only timers that could not start have id 0.
    for (const Entry& e : timers) {
        if (e.info.timerId == 0) return &e;
    }
    return nullptr;
}

BOOL CTimer::HasTimer(UINT timerId) const {
    CSectionLock hold(Registry::Get().lock);
    return FindEntry(timerId) != nullptr;
}

BOOL CTimer::HasTimerName(const CString& name) const {
    CSectionLock hold(Registry::Get().lock);
    for (const Entry& e : timers) {
        if (e.info.name == name) return TRUE;
    }
    return FALSE;
}

BOOL CTimer::GetTimerNotify(UINT timerId) const {
    CSectionLock hold(Registry::Get().lock);
    const Entry* e = FindEntry(timerId);
    return e ? e->info.notify : FALSE;
}

CString CTimer::GetTimerName(UINT timerId) const {
    CSectionLock hold(Registry::Get().lock);
    const Entry* e = FindEntry(timerId);
    return e ? e->info.name : CString();
}

int CTimer::GetTimerCount() const {
    CSectionLock hold(Registry::Get().lock);
    return static_cast<int>(timers.size());
}

void CTimer::GetSchedulerCounts(ULONGLONG& wakeUps, ULONGLONG& ticksPosted) {
    Registry& r = Registry::Get();
    CSectionLock hold(r.lock);
    wakeUps = r.wakeUps;
    ticksPosted = r.ticksPosted;
}

BOOL CTimer::DispatchTimerMessage(WPARAM wParam, LPARAM) {
    return Registry::Get().Dispatch(static_cast<UINT>(wParam), Registry::Wake::Posted);
}
