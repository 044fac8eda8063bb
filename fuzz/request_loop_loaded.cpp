// Fuzz target of the request loop on a session with the shipped cooling-plant
// knowledge base loaded and verified, so that the requests pass their status
// checks and reach the operations: queries, edits, expressions, treatments,
// modes (see fuzz_request_loop.h).  The base is loaded once per process (the
// preprocessor runs once); each input gets a new session on a copy of it,
// with the languages the load set and the generated rule names counted from
// 0, whatever the one before changed.
//
// An input naming a file outside the target's folder is dropped unread: the
// served requests write and remove the files they name, and a fuzzer must
// not reach the files of the machine it runs on.
#include "fuzz/fuzz_request_loop.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size != 0 && (std::memchr(data, '/', size) != nullptr || std::memchr(data, '\\', size) != nullptr))
        return 0;
    return serve_fuzz_requests("fuzz_request_loop_loaded", data, size, [] {
        // Loaded in the target's folder, where the load writes its working
        // file; the load also sets the keyword and message languages to the
        // base's, which each input gets back.
        static uint32_t keyword_language = 0, message_language = 0;
        static const TLM1_MODEL* const loaded = [] {
            if (!new_session())
                std::abort();
            load_knowledge_base(nullptr, TLM_TEST_DATA "/kb/cooling.tk", "TALMEK");
            if (current_study() == nullptr || status_text(nullptr) != STATUS_KB_VERIFIED)
                std::abort();
            keyword_language = keyword_catalogue.language;
            message_language = message_display.language;
            return new TLM1_MODEL(*current_study()); // kept to the end of the process
        }();
        if (!new_session(*loaded) || status_text(nullptr) != STATUS_KB_VERIFIED)
            std::abort();
        keyword_catalogue.language = keyword_language;
        message_display.language = message_language;
        TLM1_RULE::reset_unique_names(); // the generated rule names count from 0, as after a reset
    });
}
