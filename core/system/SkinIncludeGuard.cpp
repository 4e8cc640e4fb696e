#include "core/system/SkinIncludeGuard.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinFileHelpers.h"

namespace {

struct Entry {
    CString key;
    CString name;
};

// Skins load on the UI thread; a stack per thread keeps another thread's loads apart all the same.
std::vector<Entry>& Stack() {
    thread_local std::vector<Entry> stack;
    return stack;
}

CString JoinChain(const std::vector<Entry>& stack, const CString& last) {
    CString chain;
    for (const Entry& e : stack) {
        chain += e.name;
        chain += L" -> ";
    }
    chain += last;
    return chain;
}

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
    std::vector<Entry>& stack = Stack();
    const CString key = Key(file);
    for (const Entry& e : stack) {
        if (e.key == key) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Skin file %s not loaded: it includes itself (%s)",
                                  file.GetString(), JoinChain(stack, file).GetString());
            return;
        }
    }
    if (static_cast<int>(stack.size()) >= kMaxDepth) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                              L"Skin file %s not loaded: includes nested deeper than %d files (%s)", file.GetString(),
                              kMaxDepth, JoinChain(stack, file).GetString());
        return;
    }
    stack.push_back(Entry{key, file});
    m_bAdmitted = TRUE;
}

SkinIncludeGuard::~SkinIncludeGuard() {
    if (m_bAdmitted) Stack().pop_back();
}

int SkinIncludeGuard::Depth() { return static_cast<int>(Stack().size()); }

CString SkinIncludeGuard::Chain() {
    const std::vector<Entry>& stack = Stack();
    if (stack.empty()) return CString();
    std::vector<Entry> head(stack.begin(), stack.end() - 1);
    return JoinChain(head, stack.back().name);
}
