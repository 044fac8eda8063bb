// The input of a fuzz target as a file, for the readers that take a path: a
// file of the given name in a private folder of this process, made at the
// first call and removed at exit.  The folder is made in memory where the
// system allows it, and the file is written without a stream buffer.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The folder in which the targets make their private folders: the memory
// file system (/dev/shm) where the system has one, so that rewriting a file
// there for every input costs no disk work (a disk file system may write a
// cut and rewritten file out at its close); else $TMPDIR or /tmp.
inline const char* fuzz_scratch_root()
{
    static const char* const root = [] {
        const char* tmp = std::getenv("TMPDIR");
        for (const char* base : {"/dev/shm", tmp, "/tmp"})
            if (base != nullptr && *base != '\0' && access(base, W_OK | X_OK) == 0)
                return base;
        return "/tmp";
    }();
    return root;
}

// A private folder of this process (named after the target) under the
// scratch root, made at the first call and removed at exit once empty;
// every call gives the same path.
inline const std::string& fuzz_private_folder(const char* target)
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::string(fuzz_scratch_root()) + "/" + target + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        std::atexit([] { rmdir(folder.c_str()); });
    }
    return folder;
}

// Writes the bytes as the whole content of the file at path (made or cut
// to them) without a stream buffer; false when that failed.
inline bool fuzz_write_file(const char* path, const uint8_t* data, size_t size)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == size;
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
    return fuzz_write_file(path.c_str(), data, size) ? path : "";
}
