// The input of a fuzz target as a file, for the readers that take a path: a
// file of the given name in a private folder of this process, made at the
// first call and removed at exit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A private folder of this process (named after the target), made at the
// first call and removed at exit once empty; every call gives the same path.
// It lies on the memory file system when there is one: rewriting a file there
// for every input costs no disk work (a disk file system may write a
// truncated and rewritten file out at its close).
inline const std::string& fuzz_private_folder(const char* target)
{
    static std::string folder;
    if (folder.empty()) {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/" + target + "_XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                folder = pattern;
                break;
            }
        }
        if (folder.empty())
            std::abort();
        std::atexit([] { rmdir(folder.c_str()); });
    }
    return folder;
}

// Writes the bytes into the file `name` of the process's folder (named after
// the target) and gives its path; "" when the file could not be written.
// Every call of a process gives the same path.
inline std::string fuzz_temp_file(const char* target, const char* name, const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        path = fuzz_private_folder(target) + "/" + name;
        std::atexit([] { std::remove(path.c_str()); });
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return "";
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written ? path : "";
}
