// Start-up phases timed on the first thread that enters one, each scope's own time only.
#include "core/runtime/CStartupTrace.h"
#include <cstdio>

namespace {

// Indexed by Phase, so the names must stay in the enum's order.
const wchar_t* const kPhaseNames[CStartupTrace::PHASE_COUNT] = {L"framework",  L"xml",  L"controls", L"web",  L"text",
                                                                L"background", L"show", L"shadow",   L"paint"};
const int kMaxDepth = 16;

struct TraceState {
    bool checked = false;
    bool on = false;
    DWORD thread = 0;
    wchar_t file[MAX_PATH] = {};
    LONGLONG begin = 0;  // the first scope's start
    LONGLONG last = 0;   // the last change of the running phase
    LONGLONG spent[CStartupTrace::PHASE_COUNT] = {};
    int entries[CStartupTrace::PHASE_COUNT] = {};
    CStartupTrace::Phase stack[kMaxDepth] = {};
    int depth = 0;
};

TraceState& State() {
    static TraceState state;
    return state;
}

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// The first call reads the variable and fixes the thread; calls from other threads get false. A
// path too long for the buffer makes n at least MAX_PATH and leaves tracing off.
bool Recording() {
    TraceState& s = State();
    if (!s.checked) {
        s.checked = true;
        DWORD n = GetEnvironmentVariableW(L"ORV_STARTUP_TRACE", s.file, MAX_PATH);
        s.on = n > 0 && n < MAX_PATH;
        s.thread = GetCurrentThreadId();
    }
    return s.on && s.thread == GetCurrentThreadId();
}

// Charges the time since the last change to the phase that ran.
void Charge(TraceState& s, LONGLONG now) {
    // If framework starts at 0, xml runs inside it from 10 to 30 and framework ends at 35,
    // framework gets 10 + 5 and xml gets 20.
    if (s.depth > 0) s.spent[s.stack[s.depth - 1]] += now - s.last;
    s.last = now;
}

}  // namespace

CStartupTrace::Scope::Scope(Phase phase) : m_bOn(false) {
    if (!Recording()) return;
    TraceState& s = State();
    // A scope nested too deep stays off, so its destructor pops nothing and its time goes to the
    // phase around it.
    if (s.depth == kMaxDepth || phase < 0 || phase >= PHASE_COUNT) return;
    const LONGLONG now = Now();
    if (s.begin == 0) s.begin = now;
    Charge(s, now);
    s.stack[s.depth++] = phase;
    ++s.entries[phase];
    m_bOn = true;
}

CStartupTrace::Scope::~Scope() {
    if (!m_bOn || !Recording()) return;
    TraceState& s = State();
    Charge(s, Now());
    if (s.depth > 0) --s.depth;
}

void CStartupTrace::Write() {
    if (!Recording()) return;
    TraceState& s = State();
    // Scopes still open here find the recording off and change nothing more; the Charge below
    // counts their time up to now.
    s.on = false;
    const LONGLONG end = Now();
    Charge(s, end);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    FILE* out = _wfopen(s.file, L"w");
    if (!out) return;
    for (int i = 0; i < PHASE_COUNT; ++i) {
        // Multiplied before dividing to keep short times: 25 ticks at 10 MHz give 2 microseconds,
        // where dividing first would give 0.
        std::fprintf(out, "%ls %lld %d\n", kPhaseNames[i], s.spent[i] * 1000000 / frequency.QuadPart, s.entries[i]);
    }
    std::fprintf(out, "begin %lld\nend %lld\nfrequency %lld\n", s.begin, end, frequency.QuadPart);
    std::fclose(out);
}
