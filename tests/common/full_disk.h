// A full disk for the tests of writes that must fail: a folder on a small
// file system of its own, filled up.
#pragma once

#include "tests/common/temp_dir.h"

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The mount header defines these as macros; the code uses the names.
#undef BLOCK_SIZE
#undef BLOCK_SIZE_BITS

namespace test_common {

// A folder on a file system of its own that is full: a tmpfs of a few pages
// mounted for the length of the scope and filled up, so that every byte
// written into a file of it fails with ENOSPC, like a full disk.  mounted()
// is false where mounting is not allowed (no root, or a container without the
// right); tests then skip.
class FullDisk {
public:
    FullDisk() : path_(dir_.file("disk"))
    {
        if (::mkdir(path_.c_str(), 0755) != 0)
            return;
        mounted_ =
            ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k") == 0;
        if (!mounted_)
            return;
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        const char last = 'f';
        while (fd >= 0 && ::write(fd, &last, 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return ::stat(file(name).c_str(), &st) == 0;
    }

private:
    TempDir dir_{"tlm_full_"};
    std::string path_;
    bool mounted_ = false;
};

// True while /dev/full is still the full device: a failed write must never
// remove what its name leads to when that is not a regular file.
inline bool full_device_intact()
{
    struct stat st;
    return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace test_common
