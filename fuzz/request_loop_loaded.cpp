// Fuzz target of the request loop on a session with the shipped cooling-plant
// knowledge base loaded and verified, so that the requests pass their status
// checks and reach the operations: queries, edits, expressions, treatments,
// modes (see fuzz_request_loop.h).  Each input gets a new session with the
// base loaded again, whatever the one before changed.
//
// An input naming a file outside the target's folder is dropped unread: the
// served requests write and remove the files they name, and a fuzzer must
// not reach the files of the machine it runs on.
#include "fuzz/fuzz_request_loop.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/study_load.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size != 0 && (std::memchr(data, '/', size) != nullptr || std::memchr(data, '\\', size) != nullptr))
        return 0;
    return serve_fuzz_requests("fuzz_request_loop_loaded", data, size, [] {
        if (!new_session())
            std::abort();
        load_knowledge_base(nullptr, TLM_TEST_DATA "/kb/cooling.tk", "TALMEK");
        if (current_study() == nullptr || status_text(nullptr) != STATUS_KB_VERIFIED)
            std::abort();
    });
}
