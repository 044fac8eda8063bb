// Round trips of simulation requests over the socket dialog: a server thread
// runs the request loop of a MESSAGE_HANDLER connected to a loopback
// listener, loads the cooling-plant fixture and starts the SIMU mode; the
// benchmark then plays the workbench stepping through the interactive
// sequence, one requests document per round trip: LIST_TRANSITIONS, or
// FIRE_TRANSITION (the default transition) followed by BACKTRACK, so that
// every round trip starts from the same state.
#include "bench/workbench_peer.h"
#include "server/dialog/message_handler.h"
#include "server/study/session.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

using bench_peer::receive_document;
using bench_peer::send_all;

std::string exchange(int peer, const std::string& body)
{
    send_all(peer, "<REQUESTS>" + body + "</REQUESTS>" + '\0');
    return receive_document(peer);
}

// Serves the requests document of each round trip in a SIMU session.
void simu_round_trips(benchmark::State& state, const std::string& round_trip)
{
    char pattern[] = "/tmp/tlmp_simu_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern, before = fs::current_path();
    const fs::path fixture = fs::path(__FILE__).parent_path() / "../tests/data/kb";
    for (const char* name : {"cooling.tk", "cooling_study.tk"})
        fs::copy_file(fixture / name, folder / name);
    fs::current_path(folder);

    std::string port;
    const int listener = bench_peer::loopback_listener(port);
    if (listener < 0) {
        state.SkipWithError("no loopback listener");
        fs::current_path(before);
        fs::remove_all(folder);
        return;
    }
    new_session();
    MESSAGE_HANDLER handler;
    std::thread server = bench_peer::serve_socket(handler, port);
    const int peer = accept(listener, nullptr, nullptr);
    const std::string started = exchange(peer, "<LOAD_BDC_TK FILE_TK=\"cooling.tk\"/>"
                                               "<LOAD_BDF_TK FILE=\"cooling_study.tk\"/>"
                                               "<START_MODE><MODE>SIMU</MODE></START_MODE>");
    if (started.find("Mappage termine") == std::string::npos)
        state.SkipWithError("the SIMU mode did not start");
    else
        for (auto _ : state)
            benchmark::DoNotOptimize(exchange(peer, round_trip));
    exchange(peer, "<END_MODE><MODE>SIMU</MODE></END_MODE>");
    send_all(peer, std::string("<REQUESTS><STOP_PROCESS/></REQUESTS>") + '\0');
    receive_document(peer);
    server.join();
    close(peer);
    close(listener);
    fs::current_path(before);
    fs::remove_all(folder);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ListTransitions(benchmark::State& state) { simu_round_trips(state, "<LIST_TRANSITIONS/>"); }
BENCHMARK(BM_ListTransitions)->UseRealTime();

void BM_FireTransition(benchmark::State& state) { simu_round_trips(state, "<FIRE_TRANSITION/><BACKTRACK/>"); }
BENCHMARK(BM_FireTransition)->UseRealTime();

} // namespace
