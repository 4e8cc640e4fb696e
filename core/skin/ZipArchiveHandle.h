// The handle that OpenZipArchive hands out: a kind tag and the reader behind it.
#pragma once

class CZipArchive;

// Kind tag of a handle whose archive is open for reading.
constexpr int ZIP_HANDLE_READ = 1;

struct ZipArchiveHandle {
    int kind = 0;
    CZipArchive* archive = nullptr;
};
