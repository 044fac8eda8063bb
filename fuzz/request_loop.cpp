// Fuzz target of the request loop with no session: every request meets the
// status of a server that has not started one (see fuzz_request_loop.h).
#include "fuzz/fuzz_request_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return serve_fuzz_requests("fuzz_request_loop", data, size, [] {});
}
