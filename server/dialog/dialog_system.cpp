// The real dialogue services (see dialog_system.h).
#include "server/dialog/dialog_system.h"

#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"

#include <cerrno>

#include <cstdio>
#include <ctime>

uint64_t DIALOG_SYSTEM::clock_ms()
{
    const std::clock_t now = std::clock();
    return now < 0 ? 0 : static_cast<uint64_t>(now) * 1000u / CLOCKS_PER_SEC;
}

void DIALOG_SYSTEM::sleep(uint32_t milliseconds) { sleep_ms(milliseconds); }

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
DIALOG_SYSTEM real_system;
DIALOG_SYSTEM* current_system = &real_system;
} // namespace

DIALOG_SYSTEM& dialog_system() { return *current_system; }

DIALOG_SYSTEM* set_dialog_system(DIALOG_SYSTEM* system)
{
    DIALOG_SYSTEM* previous = current_system;
    current_system = system != nullptr ? system : &real_system;
    return previous;
}
