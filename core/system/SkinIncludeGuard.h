// SkinIncludeGuard: one skin file being loaded while others are, on the UI thread. Every path by
// which a skin file pulls in another (a menu item's "menu", a panel's "xml", a tab page's "div" and
// a tab's "tabxml" file) holds one while it reads the file and loads what it describes. A file that
// is already being loaded higher up (A -> B -> A), or a chain deeper than kMaxDepth files, is
// refused with one log line naming the chain; the caller then skips that include and the rest of
// the skin loads. One load (from the outermost file until it is done) reads at most kMaxFiles
// files: files that each name the next ones twice would otherwise read 2^depth of them. Past the
// bound every include is refused, the first with one log line.
#pragma once
#include "platform/Afx.h"
#include <vector>

class SkinIncludeGuard {
public:
    static const int kMaxDepth = 32;
    static const int kMaxFiles = 1024;

    explicit SkinIncludeGuard(const CString& file);
    ~SkinIncludeGuard();
    SkinIncludeGuard(const SkinIncludeGuard&) = delete;
    SkinIncludeGuard& operator=(const SkinIncludeGuard&) = delete;

    // FALSE: the file was refused (and logged); load nothing from it.
    BOOL IsAdmitted() const { return m_bAdmitted; }
    // Files being loaded on this thread now.
    static int Depth();
    // The names of those files, outermost first, joined by " -> ".
    static CString Chain();
    // The name a file is known by on the stack: "xml:" and table names resolved, folder prefixes of
    // the skin dropped, case and slashes made one.
    static CString Key(const CString& file);

private:
    BOOL m_bAdmitted = FALSE;
};
