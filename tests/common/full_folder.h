// Shared test helper for writes onto a full disk: a folder on a tmpfs of one
// page that is filled before the test writes into it, so that creating a file
// there succeeds and writing its data fails with "No space left on device".
// Mounting needs the right to mount (the tests run as root); where it is
// missing, available() is false and the test skips what needs the folder.
// Linux's /dev/full is the other full target: it accepts an open and fails
// every write, but cannot show whether a partial file is left behind.
#pragma once

#include <sys/mount.h>

#include <cstdio>
#include <string>

#include "tests/common/temp_dir.h"

namespace test_common {

class FullFolder {
public:
    FullFolder() : dir_("tlm_full_")
    {
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=4k") != 0)
            return;
        mounted_ = true;
        // Fill the one page so that nothing more fits.
        if (FILE* f = std::fopen(file("filler").c_str(), "w")) {
            const std::string block(4096, 'x');
            for (int i = 0; i < 4 && std::fwrite(block.data(), 1, block.size(), f) == block.size(); ++i) {
            }
            std::fclose(f);
        }
    }
    ~FullFolder()
    {
        if (mounted_)
            ::umount(dir_.path().c_str());
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool available() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace test_common
