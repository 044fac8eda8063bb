// The input of a fuzz target as a file, for the readers that take a path: a
// file of the given name in a private folder of this process, made at the
// first call and removed at exit.  The private folders are made in memory
// (/dev/shm) where the system has it, so that no file of an input is ever
// written back to a disk; else under /tmp.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The folder in which the targets make their private folders.
inline const char* fuzz_scratch_root()
{
    static const char* const root = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    return root;
}

// Writes the bytes into the file `name` of the process's folder (named after
// the target) and gives its path; "" when the file could not be written.
// Every call of a process gives the same path.
inline std::string fuzz_temp_file(const char* target, const char* name, const uint8_t* data, size_t size)
{
    static std::string folder, path;
    if (path.empty()) {
        std::string pattern = std::string(fuzz_scratch_root()) + "/" + target + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        path = folder + "/" + name;
        std::atexit([] {
            std::remove(path.c_str());
            rmdir(folder.c_str());
        });
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return "";
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written ? path : "";
}
