/*
 * Keeps a per-thread stack of the skin files now being read and refuses a file that would loop,
 * nest too deep or exceed the count for one load. The constructor turns the name into a key,
 * compares it with the keys on the stack, checks both bounds and then pushes an entry, which the
 * destructor pops. Keys serve the comparison, while names stay as given for the log lines. Guards
 * have to end in the reverse order of their making, on the thread that made them.
 */
#include "core/system/SkinIncludeGuard.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinFileHelpers.h"

namespace {

struct Entry {
    CString key;
    CString name;
};

// What the load under way on this thread has read so far.
struct LoadState {
    std::vector<Entry> stack;
    // Counts admissions, not distinct files, and does not fall when a file is done: A naming B
    // twice gives 3.
    int files = 0;
    bool boundLogged = false;
};

// Skins load on the UI thread; a state per thread keeps another thread's loads apart all the same.
LoadState& State() {
    thread_local LoadState state;
    return state;
}

std::vector<Entry>& Stack() { return State().stack; }

CString JoinChain(const std::vector<Entry>& stack, const CString& last) {
    CString chain;
    for (const Entry& e : stack) {
        chain += e.name;
        chain += L" -> ";
    }
    chain += last;
    return chain;
}

// Ignores case, but only the prefix has its slashes turned, so text must already use backslashes.
// An empty prefix gives FALSE and leaves text alone.
BOOL DropPrefix(CString& text, const CString& prefix) {
    if (prefix.IsEmpty() || text.GetLength() < prefix.GetLength()) return FALSE;
    CString head = text.Left(prefix.GetLength());
    head.MakeLower();
    CString low = prefix;
    low.MakeLower();
    low.Replace(L'/', L'\\');
    if (head != low) return FALSE;
    text = text.Mid(prefix.GetLength());
    return TRUE;
}

}  // namespace

// For example, "xml:xml/Main.xml" loses "xml:", becomes "xml\Main.xml" and ends as "main.xml".
CString SkinIncludeGuard::Key(const CString& file) {
    CString name = file;
    if (SkinFileHelpers::StartsWith(name, L"xml:")) name = name.Mid(4);
    if (name.Find(L".xml") < 0) {
        const CString mapped = OrvSystem::GetXmlFile(name);
        if (!mapped.IsEmpty()) name = mapped;
    }
    name.Replace(L'/', L'\\');
    // One file, by whichever of the skin's folders it was named.
    if (!DropPrefix(name, OrvSystem::GetXmlPath())) DropPrefix(name, OrvSystem::GetExePath());
    while (DropPrefix(name, L".\\")) {}
    DropPrefix(name, L"xml\\");
    name.MakeLower();
    return name;
}

SkinIncludeGuard::SkinIncludeGuard(const CString& file) {
    LoadState& state = State();
    std::vector<Entry>& stack = state.stack;
    // An empty stack marks the outermost file, so the count and the log flag start afresh here.
    if (stack.empty()) {
        state.files = 0;
        state.boundLogged = false;
    }
    const CString key = Key(file);
    for (const Entry& e : stack) {
        if (e.key == key) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Skin file %s not loaded: it includes itself (%s)",
                                  file.GetString(), JoinChain(stack, file).GetString());
            return;
        }
    }
    // The check comes before the push: with 32 files on the stack, the 33rd is refused.
    if (static_cast<int>(stack.size()) >= kMaxDepth) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                              L"Skin file %s not loaded: includes nested deeper than %d files (%s)", file.GetString(),
                              kMaxDepth, JoinChain(stack, file).GetString());
        return;
    }
    if (state.files >= kMaxFiles) {
        if (!state.boundLogged)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                                  L"Skin file %s not loaded: one load includes more than %d files (%s)",
                                  file.GetString(), kMaxFiles, JoinChain(stack, file).GetString());
        state.boundLogged = true;
        return;
    }
    ++state.files;
    stack.push_back(Entry{key, file});
    m_bAdmitted = TRUE;
}

SkinIncludeGuard::~SkinIncludeGuard() {
    // A refused guard pushed nothing, so popping here would remove the entry of an outer file.
    if (m_bAdmitted) Stack().pop_back();
}

int SkinIncludeGuard::Depth() { return static_cast<int>(Stack().size()); }

CString SkinIncludeGuard::Chain() {
    const std::vector<Entry>& stack = Stack();
    if (stack.empty()) return CString();
    // JoinChain appends the last name itself, so the innermost entry is left out of the copy.
    std::vector<Entry> head(stack.begin(), stack.end() - 1);
    return JoinChain(head, stack.back().name);
}
