// File helpers shared by the test programs: test data paths, temp folders, whole-file reads and
// writes, and a log capture that sends the log writer's lines to a file of its own.
#pragma once
#include "platform/Afx.h"
#include <string>

namespace testfiles {

// A Unix path seen through Wine's Z: drive.
CString WinPath(const char* unixPath);
// tests/data/<sub>\ with its trailing backslash.
CString DataFolder(LPCWSTR sub);
// A folder under the temp folder, unique to this process and tag; created if missing.
CString TempFolder(LPCWSTR tag);
// Deletes a folder made by TempFolder with everything in it.
void RemoveFolder(const CString& folder);
std::string ReadBytes(const CString& path);
bool WriteBytes(const CString& path, const void* data, size_t size);
inline bool WriteBytes(const CString& path, const std::string& bytes) {
    return WriteBytes(path, bytes.data(), bytes.size());
}

// While it lives, every log line at level 1 and above goes to its own file.
class LogCapture {
public:
    explicit LogCapture(LPCWSTR fileName = L"capture.log");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Lines written so far (read after the service object is released).
    CString Text() const;
    CString path;
};

}  // namespace testfiles
