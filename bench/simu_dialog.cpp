// Round trips of simulation requests over the socket dialog: a server thread
// runs the request loop of a MESSAGE_HANDLER connected to a loopback
// listener, loads the cooling-plant fixture and starts the SIMU mode (the
// study compiled straight into its rules file); the
// benchmark then plays the workbench stepping through the interactive
// sequence, one requests document per round trip: LIST_TRANSITIONS, or
// FIRE_TRANSITION (pump p1 breaks) followed by BACKTRACK, so that every
// round trip starts from the same state.
#include "bench/workbench_peer.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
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

// One SIMU session for the whole program (a process loads one study): the
// server's thread and the workbench's end of the socket, in a folder of its
// own that it removes at the end.
class SIMU_SESSION {
public:
    SIMU_SESSION()
    {
        char pattern[] = "/tmp/tlmp_simu_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        before_ = fs::current_path();
        const fs::path fixture = TLM_TEST_DATA "/kb";
        for (const char* name : {"cooling.tk", "cooling_study.tk", "cooling_models.tk"})
            fs::copy_file(fixture / name, folder_ / name);
        fs::current_path(folder_);
        std::string port;
        listener_ = bench_peer::loopback_listener(port);
        if (listener_ < 0) {
            error_ = "no loopback listener";
            return;
        }
        new_session();
        server_ = bench_peer::serve_socket(handler_, port);
        peer_ = accept(listener_, nullptr, nullptr);
        const std::string started = exchange("<LOAD_BDC_TK FILE_TK=\"cooling.tk\"/>"
                                             "<LOAD_BDF_TK FILE=\"cooling_study.tk\"/>"
                                             "<START_MODE><MODE>SIMU</MODE>"
                                             "<FILE_MACRO>./cooling_models.tk</FILE_MACRO></START_MODE>");
        if (started.find("Mapping completed") == std::string::npos)
            error_ = "the SIMU mode did not start: " + started;
    }
    ~SIMU_SESSION()
    {
        if (peer_ >= 0) {
            exchange("<END_MODE><MODE>SIMU</MODE></END_MODE>");
            exchange("<STOP_PROCESS/>");
            close(peer_);
        }
        if (server_.joinable())
            server_.join();
        if (listener_ >= 0)
            close(listener_);
        if (!folder_.empty()) {
            fs::current_path(before_);
            fs::remove_all(folder_);
        }
    }
    SIMU_SESSION(const SIMU_SESSION&) = delete;
    SIMU_SESSION& operator=(const SIMU_SESSION&) = delete;

    // The answers document of the requests (the body of REQUESTS).
    std::string exchange(const std::string& body)
    {
        send_all(peer_, "<REQUESTS>" + body + "</REQUESTS>" + '\0');
        return receive_document(peer_);
    }
    const std::string& error() const { return error_; }

private:
    fs::path folder_, before_;
    int listener_ = -1;
    int peer_ = -1;
    MESSAGE_HANDLER handler_{dispatch_request};
    std::thread server_;
    std::string error_;
};

// Serves the requests document of each round trip in the SIMU session.
void simu_round_trips(benchmark::State& state, const std::string& round_trip)
{
    static SIMU_SESSION session;
    if (!session.error().empty()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    const std::string first = session.exchange(round_trip);
    if (first.find("<ERROR>") != std::string::npos) {
        state.SkipWithError(("the round trip fails: " + first).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(session.exchange(round_trip));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ListTransitions(benchmark::State& state) { simu_round_trips(state, "<LIST_TRANSITIONS/>"); }
BENCHMARK(BM_ListTransitions)->UseRealTime();

void BM_FireTransition(benchmark::State& state)
{
    simu_round_trips(state,
                     "<FIRE_TRANSITION><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></FIRE_TRANSITION>"
                     "<BACKTRACK/>");
}
BENCHMARK(BM_FireTransition)->UseRealTime();

} // namespace
