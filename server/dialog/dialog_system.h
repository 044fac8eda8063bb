// The operating-system services of the server's dialogue: the process clock,
// pauses, the wait for a requests file, and the existence tests, removals and
// renames of the dialogue files.
//
// The dialogue reaches them only through the current DIALOG_SYSTEM, so that
// tests can put one of their own in its place (a clock that jumps, a rename
// that fails) and replay every wait and retry without waiting.
#pragma once

#include <cstdint>

// What the file notification of the system says of a file: nothing (no
// notification, or no event since the watch began), written and not yet
// closed, or complete (closed after writing, or moved into its folder).
enum class FILE_NEWS { none, writing, complete };

class DIALOG_SYSTEM {
public:
    virtual ~DIALOG_SYSTEM() = default;

    // The process clock in milliseconds: the standard clock value times 1000
    // divided by the clocks per second.
    virtual uint64_t clock_ms();
    virtual void sleep(uint32_t milliseconds);
    // Waits at most that long (0: not at all) for the file to be complete,
    // and returns the last news of it.  Without notification, a pause of
    // that length that returns FILE_NEWS::none.  A stop signal ends the wait.
    virtual FILE_NEWS wait_complete(const char* path, uint32_t milliseconds);
    // True when wait_complete() sees the events of the folder.
    virtual bool notifies() { return false; }
    // True when the file exists with read and write permission.
    virtual bool is_read_write(const char* path);
    // True when the file was removed.
    virtual bool remove(const char* path);
    // True when the file now carries the new name (an existing file of that
    // name is replaced); between two file systems the file is copied beside
    // the new name first, so that the name only ever shows a whole file.
    // False with errno set on failure.
    virtual bool rename(const char* from, const char* to);
};

// The services in use: the real ones unless a test installed others.
DIALOG_SYSTEM& dialog_system();
// Installs services (null: the real ones again); returns those replaced.
DIALOG_SYSTEM* set_dialog_system(DIALOG_SYSTEM* system);
