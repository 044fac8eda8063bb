// Test helper: dialogue services with a clock that the test moves, pauses
// that only count, and files of the current folder whose renames and
// removals can be made to fail.  Renames refuse an existing target, as the
// workbench's platform does, so that every retry path of the dialogue runs.
#pragma once

#include "server/dialog/dialog_system.h"

#include <cerrno>
#include <functional>
#include <set>
#include <string>

class FakeDialogSystem : public DIALOG_SYSTEM {
public:
    FakeDialogSystem() { previous_ = set_dialog_system(this); }
    ~FakeDialogSystem() override { set_dialog_system(previous_); }
    FakeDialogSystem(const FakeDialogSystem&) = delete;
    FakeDialogSystem& operator=(const FakeDialogSystem&) = delete;

    uint64_t clock_ms() override { return now; }
    void sleep(uint32_t milliseconds) override
    {
        ++sleeps;
        now += milliseconds;
        if (on_sleep)
            on_sleep();
    }
    bool is_read_write(const char* path) override
    {
        return hidden.count(path) == 0 &&
               (reappearing.count(path) != 0 || DIALOG_SYSTEM::is_read_write(path));
    }
    bool remove(const char* path) override
    {
        if (unremovable.count(path) != 0)
            return false;
        return reappearing.count(path) != 0 || DIALOG_SYSTEM::remove(path);
    }
    bool rename(const char* from, const char* to) override
    {
        ++renames;
        if (failing_targets.count(to) != 0 || is_read_write(to)) {
            errno = failing_targets.count(to) != 0 ? EACCES : EEXIST;
            return false;
        }
        return DIALOG_SYSTEM::rename(from, to);
    }

    uint64_t now = 0;
    uint32_t sleeps = 0;
    uint32_t renames = 0;
    std::function<void()> on_sleep;
    std::set<std::string> unremovable;     // removals fail
    std::set<std::string> hidden;          // never seen to exist
    std::set<std::string> reappearing;     // always seen; removals "succeed"
    std::set<std::string> failing_targets; // renames to these fail

private:
    DIALOG_SYSTEM* previous_;
};
