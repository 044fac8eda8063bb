// Output files written under a temporary name (see replaced_file.h).
#include "simrun/matfile/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Creates the temporary file at once with mkostemps, which reserves an unused name, and leaves its
// path in file->temporary for the writer. Exactly one of replacedFileCommit or replacedFileDiscard
// should follow a successful call.
int replacedFileBegin(ReplacedFile* file, const char* target)
{
    *file = ReplacedFile{};
    if (target == nullptr || target[0] == '\0')
        return EINVAL;
    file->target = target;
    struct stat st;
    if (stat(target, &st) == 0 && !S_ISREG(st.st_mode)) {
        file->temporary = target;
        file->inPlace = true;
        return 0;
    }
    // ".name.XXXXXX.ext" in the target's folder: hidden from a reader that
    // lists the folder, renamed without a copy, and of the target's form.
    const std::string& t = file->target;
    const size_t slash = t.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = t.rfind('.');
    // A dot in a folder name or at the start of the file name is no extension. "out/run.mat" gives
    // start 4 and dot 7, so the pattern is "out/.run.XXXXXX.mat" with a suffix of 4 characters.
    if (dot == std::string::npos || dot <= start)
        dot = t.size();
    std::string name = t.substr(0, start) + "." + t.substr(start, dot - start) + ".XXXXXX" + t.substr(dot);
    const int fd = mkostemps(name.data(), static_cast<int>(t.size() - dot), O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because resetting the record may change errno.
        const int error = errno;
        *file = ReplacedFile{};
        return error;
    }
    close(fd);
    file->temporary = name;
    return 0;
}

int replacedFileCommit(ReplacedFile* file)
{
    if (file->inPlace || file->temporary.empty())
        return file->inPlace ? 0 : EINVAL;
    mode_t mode;
    struct stat st;
    if (stat(file->target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With mask 022 a new
        // target gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    int error = 0;
    // mkostemps creates the file with mode 0600, so the mode is set before the rename makes it
    // visible as the target.
    if (chmod(file->temporary.c_str(), mode) != 0 ||
        std::rename(file->temporary.c_str(), file->target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        replacedFileDiscard(file);
        return error;
    }
    // An empty name turns a later discard into a no-op and a second commit into EINVAL.
    file->temporary.clear();
    return 0;
}

void replacedFileDiscard(ReplacedFile* file)
{
    if (!file->inPlace && !file->temporary.empty())
        unlink(file->temporary.c_str());
    file->temporary.clear();
}
