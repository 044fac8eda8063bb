// The file dialog: taking a requests file and delivering the answer file.
//
// The workbench drops request.xml into the request directory; the server
// takes it by renaming it to the working file temp_xv.txt (so the workbench
// may drop the next one as soon as request.xml has gone), reads it, writes
// the answers document over it and renames it to result.xml, a complete
// file.  Every wait lasts at most one polling period (TEMPO) between tests;
// every retry is bounded but the wait for a new requests file.  Where the
// system notifies the writes of the request folder, the wait for a requests
// file ends as soon as its writer has closed it or moved it in: a file that
// is only created may still be half written (its rename would succeed all
// the same), so its creation wakes nothing.
//
// The end of a document removes only what belongs to it: the rename claimed
// the requests file, so a request.xml found then is the workbench's next
// one and stays; sem_in.txt goes only when it stood there as the document
// was taken.  A requests file that could not be taken is removed with the
// semaphore, so that a file that cannot be moved is dropped.  A named
// requests file (batch) removes both dialogue files as it always did.
#include "server/dialog/dialog_system.h"
#include "server/dialog/message_handler.h"
#include "support/messages/message_names.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <cerrno>

namespace {

// Retries of the taking of a requests file, and of one delivery of an
// answer file in all.
constexpr uint32_t most_retries = 200;
// Periods waited for a taken file to be reachable.
constexpr uint32_t most_periods = 200;
// Retries of a delivery while no file stands at the answer path.
constexpr uint32_t most_waiting_retries = 20;

} // namespace

bool MESSAGE_HANDLER::wait_request_file()
{
    if (socket_ != nullptr)
        return true;
    DIALOG_SYSTEM& system = dialog_system();
    const char* request = request_file_path_.c_str();
    const char* working = working_file_path_.c_str();
    // With notification, a requests file is taken once complete, or once it
    // has stood there for a whole period without news (its writer may
    // predate the watch); a period bounds every wait.  Without, as soon as
    // it is seen.
    const uint32_t period = static_cast<uint32_t>(tempo_);
    FILE_NEWS news = system.wait_complete(request, 0);
    for (bool waited_on_it = false;;) {
        if (system.is_read_write(request)) {
            if (!system.notifies() || news == FILE_NEWS::complete || waited_on_it)
                break;
            waited_on_it = true;
        } else {
            waited_on_it = false;
        }
        if (stop_signal() != 0)
            return false; // asked to stop while no document is served
        news = system.wait_complete(request, period);
    }
    print(false, msg::MH_REQUEST_FILE_DETECTED);

    take_ = REQUEST_TAKE::not_taken;
    for (uint32_t retries = 0; !system.rename(request, working); ++retries) {
        if (retries == most_retries) {
            print(true, msg::MH_FILE_NOT_MOVED, request, working);
            return false;
        }
        system.sleep(static_cast<uint32_t>(tempo_));
        if (system.is_read_write(working) && !system.remove(working))
            print(true, msg::MH_FILE_NOT_DELETED, working);
    }
    take_ = REQUEST_TAKE::taken;
    semaphore_taken_ = system.is_read_write(input_semaphore_path_.c_str());

    uint32_t periods = 0;
    for (; !system.is_read_write(working); ++periods) {
        if (periods == most_periods) {
            print(true, msg::MH_REQUEST_FILE_NOT_REACHABLE, working);
            return false;
        }
        system.sleep(static_cast<uint32_t>(tempo_));
    }
    print(false, msg::MH_REQUEST_FILE_MOVED, static_cast<int>(periods));
    return true;
}

void MESSAGE_HANDLER::remove_dialogue_file(const std::string& path)
{
    DIALOG_SYSTEM& system = dialog_system();
    if (system.is_read_write(path.c_str()) && !system.remove(path.c_str()))
        print(true, msg::MH_FILE_NOT_DELETED, path.c_str());
}

void MESSAGE_HANDLER::finish_answer()
{
    if (socket_ != nullptr || answer_path_.empty())
        return;
    if (take_ != REQUEST_TAKE::taken)
        remove_dialogue_file(request_file_path_);
    if (take_ != REQUEST_TAKE::taken || semaphore_taken_)
        remove_dialogue_file(input_semaphore_path_);
    if (append_answers_)
        return;
    DIALOG_SYSTEM& system = dialog_system();
    const char* working = working_file_path_.c_str();
    const char* answer = answer_path_.c_str();
    if (!answer_ready_) {
        // No answers document of this document stands in the working file
        // (the taking or the answer write failed): nothing is delivered.
        if (system.is_read_write(working))
            system.remove(working);
        return;
    }
    answer_ready_ = false;
    if (!deliver_working_file(working, answer))
        delivery_failed_ = true;
}

bool MESSAGE_HANDLER::deliver_working_file(const char* working, const char* answer)
{
    DIALOG_SYSTEM& system = dialog_system();
    // The reason of the last failed rename, reported with the failure.
    const auto not_delivered = [&](int reason) {
        print(true, msg::MH_FILE_NOT_MOVED, working, answer);
        print(true, msg::MH_ANSWER_NOT_DELIVERED, answer,
              reason != 0 ? error_text(static_cast<uint32_t>(reason)) : "?");
        return false;
    };
    errno = 0;
    for (uint32_t retries = 0; !system.rename(working, answer); ++retries) {
        const int reason = errno;
        if (retries == most_retries)
            return not_delivered(reason);
        if (system.is_read_write(answer)) {
            if (!system.remove(answer)) {
                print(true, msg::MH_FILE_NOT_DELETED, answer);
                return not_delivered(reason);
            }
        } else if (retries > most_waiting_retries) {
            return not_delivered(reason);
        } else {
            system.sleep(static_cast<uint32_t>(tempo_));
        }
        errno = 0;
    }
    return true;
}
