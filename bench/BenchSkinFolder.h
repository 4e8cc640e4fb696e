// The framework started for a benchmark that builds its controls in code: a folder of its own under
// the temporary folder as the program's folder, with an empty xml\resource.xml where asked, and the
// system object on it; all of it released and removed again when this goes.
#pragma once
#include "core/system/OrvSystem.h"
#include <windows.h>
#include <vector>

class BenchSkinFolder {
public:
    // `name`: part of the folder's name ("orv_bench_<name>_<process id>").
    BenchSkinFolder(const wchar_t* name, bool resourceXml) : m_resourceXml(resourceXml) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_folder.Format(L"%sorv_bench_%s_%lu\\", base, name, GetCurrentProcessId());
        CreateDirectoryW(m_folder, nullptr);
        if (resourceXml) {
            CreateDirectoryW(m_folder + L"xml", nullptr);
            HANDLE f =
                CreateFileW(m_folder + L"xml\\resource.xml", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            const char xml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n";
            DWORD put = 0;
            if (f != INVALID_HANDLE_VALUE) WriteFile(f, xml, sizeof(xml) - 1, &put, nullptr), CloseHandle(f);
        }
        OrvSystem::SetExePath(m_folder);
// A benchmark that counts its allocations (AllocationCounter.h) replaces new and delete with malloc
// and free, which GCC cannot pair when it inlines them here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
#pragma GCC diagnostic pop
    }
    ~BenchSkinFolder() {
        OrvSystem::Release();
        for (const CString& file : m_files) DeleteFileW(file);
        if (m_resourceXml) {
            DeleteFileW(m_folder + L"xml\\resource.xml");
            RemoveDirectoryW(m_folder + L"xml");
        }
        RemoveDirectoryW(m_folder);
    }
    BenchSkinFolder(const BenchSkinFolder&) = delete;
    BenchSkinFolder& operator=(const BenchSkinFolder&) = delete;

    // The path of a file the benchmark puts in the folder; removed with it.
    CString File(const wchar_t* name) {
        m_files.push_back(m_folder + name);
        return m_files.back();
    }

private:
    CString m_folder;
    bool m_resourceXml;
    std::vector<CString> m_files;
};
