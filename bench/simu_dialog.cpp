// Round trips of simulation requests over the socket dialog: a server thread
// runs the request loop of a MESSAGE_HANDLER connected to a loopback
// listener, loads the cooling-plant fixture and starts the SIMU mode (the
// study compiled straight into its rules file); the
// benchmark then plays the workbench stepping through the interactive
// sequence, one requests document per round trip: LIST_TRANSITIONS, or
// FIRE_TRANSITION (pump p1 breaks) followed by BACKTRACK, so that every
// round trip starts from the same state.  Then, in the same session, the
// start of the SIMU mode on generated studies of many objects by its two
// routes: the study compiled straight into the rules file (a level-1
// models file as the macro file), or written as level-0 text that includes
// a macros header and compiled from it; the process's CPU is counted, the
// server's thread with the benchmark's.
#include "bench/kb_generator.h"
#include "bench/workbench_peer.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "server/study/session.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

using bench_peer::receive_document;
using bench_peer::send_all;

// A session of the server: its thread and the workbench's end of the
// socket, in a folder of its own that it removes at the end.  The files are
// written into the folder, then the opening requests are served; their
// answers must hold the expected text.  One session at a time (a process
// holds one study): see session_of.
class SIMU_SESSION {
public:
    SIMU_SESSION(const std::function<void()>& write_files, const std::string& opening, const char* expected)
    {
        char pattern[] = "/tmp/tlmp_simu_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        before_ = fs::current_path();
        fs::current_path(folder_);
        write_files();
        std::string port;
        listener_ = bench_peer::loopback_listener(port);
        if (listener_ < 0) {
            error_ = "no loopback listener";
            return;
        }
        new_session();
        server_ = bench_peer::serve_socket(handler_, port);
        peer_ = accept(listener_, nullptr, nullptr);
        const std::string started = exchange(opening);
        if (started.find(expected) == std::string::npos)
            error_ = "the session did not open: " + started.substr(0, 2000);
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

// The session opened for the key, the one before closed first when it was
// opened for another key.
SIMU_SESSION& session_of(const std::string& key, const std::function<void()>& write_files,
                         const std::string& opening, const char* expected)
{
    static std::unique_ptr<SIMU_SESSION> session;
    static std::string opened_for;
    if (!session || opened_for != key) {
        session.reset();
        session = std::make_unique<SIMU_SESSION>(write_files, opening, expected);
        opened_for = key;
    }
    return *session;
}

// The cooling-plant fixture in SIMU mode, its study compiled into the rules file.
SIMU_SESSION& cooling_session()
{
    return session_of(
        "cooling",
        [] {
            const fs::path fixture = TLM_TEST_DATA "/kb";
            for (const char* name : {"cooling.tk", "cooling_study.tk", "cooling_models.tk"})
                fs::copy_file(fixture / name, name);
        },
        "<LOAD_BDC_TK FILE_TK=\"cooling.tk\"/>"
        "<LOAD_BDF_TK FILE=\"cooling_study.tk\"/>"
        "<START_MODE><MODE>SIMU</MODE>"
        "<FILE_MACRO>./cooling_models.tk</FILE_MACRO></START_MODE>",
        "Mapping completed");
}

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr int STUDY_TYPES = 5;

// START_MODE SIMU on a generated base of five types and a study of
// range(0) objects, by the rules route (range(1) 0) or the text route (1);
// the loads before each start are not counted.
void BM_StartSimu(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const bool text_route = state.range(1) != 0;
    const auto write_files = [objects] {
        std::ofstream("simu_base.tk", std::ios::binary) << kbbench::knowledge_base(STUDY_TYPES, 4, 4);
        std::ofstream study("simu_study.tk", std::ios::binary);
        for (int i = 0; i < objects; ++i)
            study << "OBJET o" << i << " EST_UN t" << i % STUDY_TYPES << " ;\n";
        std::ofstream("simu_models.tk", std::ios::binary) << "(* no reliability model *)\n";
        std::ofstream("simu_macros.h", std::ios::binary)
            << "#define ORDRE_DES_ETAPES_MACRO ORDRE_DES_ETAPES\n";
    };
    const std::string start = std::string("<START_MODE><MODE>SIMU</MODE><FILE_MACRO>") +
                              (text_route ? "./simu_macros.h" : "./simu_models.tk") +
                              "</FILE_MACRO></START_MODE>";
    // A process holds one study, loaded once: each start is made by a child
    // process of its own, which sends back the CPU it took (-1 when the
    // study was not loaded or the mode did not start).
    for (auto _ : state) {
        int result[2];
        if (pipe(result) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(result[0]);
            double cpu = -1;
            {
                SIMU_SESSION session(
                    write_files,
                    "<LOAD_BDC_TK FILE_TK=\"simu_base.tk\"/><LOAD_BDF_TK FILE=\"simu_study.tk\"/>",
                    "<ANSWERS>");
                if (session.error().empty()) {
                    const double before = process_cpu_seconds();
                    const std::string started = session.exchange(start);
                    if (started.find("<ERROR>") == std::string::npos)
                        cpu = process_cpu_seconds() - before;
                }
            }
            const ssize_t written = write(result[1], &cpu, sizeof cpu);
            _exit(written == static_cast<ssize_t>(sizeof cpu) ? 0 : 1);
        }
        close(result[1]);
        double cpu = -1;
        const bool read_back =
            child > 0 && read(result[0], &cpu, sizeof cpu) == static_cast<ssize_t>(sizeof cpu);
        close(result[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        if (!read_back || cpu < 0) {
            state.SkipWithError("the SIMU mode did not start on the generated study");
            return;
        }
        state.SetIterationTime(cpu);
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
// objects, and 1 for the level-0 text route.
BENCHMARK(BM_StartSimu)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartSimu)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Registered after the starts, whose child processes must not inherit a
// session.
// Serves the requests document of each round trip in the SIMU session.
void simu_round_trips(benchmark::State& state, const std::string& round_trip)
{
    SIMU_SESSION& session = cooling_session();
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
