// Output files written under a temporary name (see temporary_output.h).
#include "support/system/temporary_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/system/sysutil.h"

namespace {

// The mode the target keeps: that of an existing regular file, else what a
// creation would give under the process's mask.
mode_t target_mode(const char* target)
{
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    // The mask can only be read by setting another, so it is set to 0 and put back at once. A mask
    // of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Copies the whole of from into the open descriptor out; false with errno.
bool copy_content(const char* from, int out)
{
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[8192];
    bool ok = true;
    for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    // close could change errno, and the caller reads it for the cause of the failure.
    const int saved = errno;
    close(in);
    errno = saved;
    return ok;
}

} // namespace

TEMPORARY_OUTPUT::TEMPORARY_OUTPUT(const char* target)
    : target_(target != nullptr ? target : ""), replaced_(target_)
{
    if (target_.empty() || target_.back() == '/') {
        error_ = EISDIR;
        return;
    }
    // A symbolic link to a file is written through: the file it names is
    // replaced, the link stays.
    struct stat st;
    if (lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = realpath(target_.c_str(), nullptr);
        if (resolved != nullptr) {
            replaced_ = resolved;
            free(resolved);
        }
    }
    if (stat(replaced_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error_ = EISDIR;
            return;
        }
        // A device or pipe is written directly, because renaming a file onto it would put a
        // regular file in its place. in_place_ keeps discard() from removing it.
        temporary_ = replaced_;
        in_place_ = true;
        return;
    }
    // ".name.XXXXXX.ext" beside the target: hidden from a reader that lists
    // the folder, with the target's extension for a program that looks at it.
    const size_t slash = replaced_.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = replaced_.rfind('.');
    // A dot inside the folder part or at the start of the name is no extension. "out/report.txt"
    // has start 4 and dot 10 and gives "out/.report.XXXXXX.txt"; for ".profile" dot moves to the
    // end, so no extension is added.
    if (dot == std::string::npos || dot <= start)
        dot = replaced_.size();
    std::string name = replaced_.substr(0, start) + "." + replaced_.substr(start, dot - start) + ".XXXXXX" +
                       replaced_.substr(dot);
    // mkostemps replaces the six X in name itself and creates the file, which holds the name until
    // stream() opens it again. Being in the target's folder lets commit() rename it without
    // crossing file systems.
    const int fd = mkostemps(name.data(), static_cast<int>(replaced_.size() - dot), O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    close(fd);
    temporary_ = name;
}

TEMPORARY_OUTPUT::~TEMPORARY_OUTPUT() { discard(); }

std::ostream& TEMPORARY_OUTPUT::stream()
{
    if (!opened_) {
        opened_ = true;
        if (ready())
            stream_.open(temporary_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream_.is_open()) {
            error_ = ready() && errno != 0 ? errno : (error_ != 0 ? error_ : EIO);
            // Writers see a failed opening as a failed stream, and reason() then tells why.
            stream_.setstate(std::ios::failbit);
        }
    }
    return stream_;
}

bool TEMPORARY_OUTPUT::close_stream()
{
    if (!stream_.is_open())
        return !opened_ || error_ == 0;
    // A stream that failed earlier keeps the error of its failed write.
    const bool failed_before = stream_.fail();
    int failure = errno;
    if (!failed_before) {
        // Cleared so that an errno left by an earlier call is not taken for the cause of a failed
        // flush.
        errno = 0;
        stream_.flush();
        failure = errno;
    }
    stream_.close();
    if (failed_before || stream_.fail()) {
        error_ = failure != 0 ? failure : (errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

// For a regular target it closes, sets the mode, then renames, and the order matters: a failure
// before the rename leaves the old target untouched, and the new file appears there with its final
// mode. temporary_ is emptied on success so that the destructor's discard() removes nothing.
bool TEMPORARY_OUTPUT::commit()
{
    if (!ready()) {
        error_ = error_ != 0 ? error_ : EINVAL;
        return false;
    }
    bool ok = close_stream();
    if (in_place_) {
        temporary_.clear();
        return ok;
    }
    if (ok && chmod(temporary_.c_str(), target_mode(replaced_.c_str())) != 0) {
        error_ = errno;
        ok = false;
    }
    if (ok && std::rename(temporary_.c_str(), replaced_.c_str()) != 0) {
        error_ = errno;
        ok = false;
    }
    if (!ok) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void TEMPORARY_OUTPUT::discard()
{
    if (stream_.is_open())
        stream_.close();
    if (!temporary_.empty() && !in_place_)
        unlink(temporary_.c_str());
    temporary_.clear();
}

const char* TEMPORARY_OUTPUT::reason() const { return error_text(static_cast<uint32_t>(error_)); }

// A rename cannot cross file systems and then fails with EXDEV. In that case the content is copied
// to a temporary file beside to and committed from there; from is removed only after the commit
// succeeded.
bool move_into_place(const char* from, const char* to, int* error)
{
    int failure = 0;
    if (std::rename(from, to) == 0)
        return true;
    failure = errno;
    if (failure == EXDEV) {
        TEMPORARY_OUTPUT copy(to);
        failure = copy.error();
        if (copy.ready()) {
            const int out = open(copy.path(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            bool ok = out >= 0 && copy_content(from, out);
            failure = ok ? 0 : errno;
            // close can report a write error that was put off, so its failure counts as a failed
            // copy.
            if (out >= 0 && close(out) != 0 && ok) {
                ok = false;
                failure = errno;
            }
            if (ok && copy.commit()) {
                unlink(from);
                return true;
            }
            failure = failure != 0 ? failure : copy.error();
        }
    }
    if (error != nullptr)
        *error = failure != 0 ? failure : EIO;
    return false;
}
