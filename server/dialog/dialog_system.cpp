// The real dialogue services (see dialog_system.h).
//
// Where the system has inotify, the wait for a requests file watches its
// folder: a file is complete when its writer closes it after writing or when
// it is moved into the folder.  Its creation and each write make it
// "writing" again, so that a file still being written is never taken for a
// complete one (a rename of a file that is still open succeeds).
#include "server/dialog/dialog_system.h"

#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

uint64_t DIALOG_SYSTEM::clock_ms()
{
    const std::clock_t now = std::clock();
    return now < 0 ? 0 : static_cast<uint64_t>(now) * 1000u / CLOCKS_PER_SEC;
}

void DIALOG_SYSTEM::sleep(uint32_t milliseconds) { sleep_ms(milliseconds); }

FILE_NEWS DIALOG_SYSTEM::wait_complete(const char*, uint32_t milliseconds)
{
    if (milliseconds > 0)
        sleep(milliseconds);
    return FILE_NEWS::none;
}

bool DIALOG_SYSTEM::is_read_write(const char* path) { return file_is_read_write(path); }

bool DIALOG_SYSTEM::remove(const char* path) { return std::remove(path) == 0; }

bool DIALOG_SYSTEM::rename(const char* from, const char* to)
{
    int error = 0;
    if (move_into_place(from, to, &error))
        return true;
    errno = error;
    return false;
}

namespace {

#ifdef __linux__

// The real services with the folder of the awaited file watched.  The watch
// is made at the first wait and kept (one folder, one file name at a time: a
// wait for another file starts a new watch).
class NOTIFYING_DIALOG_SYSTEM : public DIALOG_SYSTEM {
public:
    ~NOTIFYING_DIALOG_SYSTEM() override
    {
        if (fd_ >= 0)
            close(fd_);
    }

    bool notifies() override { return fd_ >= 0; }

    FILE_NEWS wait_complete(const char* path, uint32_t milliseconds) override
    {
        if (!watch(path))
            return DIALOG_SYSTEM::wait_complete(path, milliseconds);
        if (milliseconds == 0) {
            read_events();
            return news_;
        }
        if (news_ == FILE_NEWS::complete)
            return news_;
        struct timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            const int64_t spent =
                (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (spent >= milliseconds)
                return news_;
            struct pollfd p = {fd_, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(milliseconds - spent));
            if (ready < 0 && errno == EINTR)
                return news_; // a signal: the caller looks at it
            if (ready < 0) {
                // The watch is unusable: poll no longer, and pause as without one.
                close(fd_);
                fd_ = -1;
                failed_ = true;
                return DIALOG_SYSTEM::wait_complete(path, static_cast<uint32_t>(milliseconds - spent));
            }
            if (ready > 0) {
                read_events();
                if (news_ == FILE_NEWS::complete)
                    return news_;
            }
        }
    }

private:
    // Watches the folder of the path (kept while the path names the same
    // file: a relative one is taken from the current folder); false without
    // notification.
    bool watch(const char* path)
    {
        char folder_now[4096];
        const bool relative = path[0] != '/';
        if (relative && getcwd(folder_now, sizeof folder_now) == nullptr)
            return false;
        const std::string full = relative ? std::string(folder_now) + '/' + path : std::string(path);
        if (fd_ >= 0 && full == path_)
            return true;
        if (failed_)
            return false;
        if (fd_ >= 0)
            close(fd_);
        path_ = full;
        news_ = FILE_NEWS::none;
        const std::string::size_type slash = full.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : full.substr(0, slash);
        name_ = slash == std::string::npos ? full : full.substr(slash + 1);
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(),
                                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO |
                                              IN_MOVED_FROM | IN_DELETE) < 0) {
            close(fd_);
            fd_ = -1;
        }
        failed_ = fd_ < 0;
        return fd_ >= 0;
    }

    // Reads every pending event; the last one of the watched name decides.
    void read_events()
    {
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                if (event->len == 0 || std::strcmp(event->name, name_.c_str()) != 0)
                    continue;
                if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                    news_ = FILE_NEWS::complete;
                else if (event->mask & (IN_CREATE | IN_MODIFY))
                    news_ = FILE_NEWS::writing;
                else if (event->mask & (IN_MOVED_FROM | IN_DELETE))
                    news_ = FILE_NEWS::none;
            }
        }
    }

    int fd_ = -1;
    bool failed_ = false;
    std::string path_, name_;
    FILE_NEWS news_ = FILE_NEWS::none;
};

NOTIFYING_DIALOG_SYSTEM real_system;

#else

DIALOG_SYSTEM real_system;

#endif

DIALOG_SYSTEM* current_system = &real_system;

} // namespace

DIALOG_SYSTEM& dialog_system() { return *current_system; }

DIALOG_SYSTEM* set_dialog_system(DIALOG_SYSTEM* system)
{
    DIALOG_SYSTEM* previous = current_system;
    current_system = system != nullptr ? system : &real_system;
    return previous;
}
