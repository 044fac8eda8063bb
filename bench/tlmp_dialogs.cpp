// Round trips of requests documents through the server's two dialogs: a
// server thread runs the request loop of a MESSAGE_HANDLER while the
// benchmark plays the workbench, over a loopback socket (argument: the size
// of the requests document in bytes) and through the dialogue files (polling
// period of 1 ms and the default 100 ms, with the system's file notification
// or plain polling), and the CPU an idle server spends waiting on the files.
#include "bench/workbench_peer.h"
#include "server/dialog/dialog_system.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A requests document of about the given size: comments, then one request.
std::string requests_document(size_t size)
{
    std::string s = "<REQUESTS>";
    while (s.size() + 40 < size)
        s += "<CMT>a comment of the workbench</CMT>";
    return s + "<VERSION_PROCESS/></REQUESTS>";
}

using bench_peer::receive_document;
using bench_peer::send_all;

void BM_SocketRoundTrip(benchmark::State& state)
{
    std::string port;
    const int listener = bench_peer::loopback_listener(port);
    if (listener < 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    MESSAGE_HANDLER handler(dispatch_request);
    std::thread server = bench_peer::serve_socket(handler, port);
    const int peer = accept(listener, nullptr, nullptr);
    const std::string document = requests_document(static_cast<size_t>(state.range(0))) + '\0';
    size_t answered = 0;
    for (auto _ : state) {
        send_all(peer, document);
        answered += receive_document(peer).size();
    }
    send_all(peer, std::string("<REQUESTS><STOP_PROCESS/></REQUESTS>") + '\0');
    receive_document(peer);
    server.join();
    close(peer);
    close(listener);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size() + answered));
}
BENCHMARK(BM_SocketRoundTrip)->Arg(100)->Arg(10000)->Arg(1000000)->UseRealTime();

// The dialogue services of a file round trip: those of the system (with its
// file notification where there is one), or plain polling, as a system
// without notification runs the dialogue.
DIALOG_SYSTEM polling_system;

// A server thread on the dialogue files of a fresh folder made current, with
// the polling period given.
struct FileServer {
    std::filesystem::path folder, before = std::filesystem::current_path();
    MESSAGE_HANDLER handler{dispatch_request};
    std::thread server;
    DIALOG_SYSTEM* replaced = nullptr;
    bool ready = false;

    FileServer(const char* tempo, bool notified)
    {
        char pattern[] = "/tmp/tlmp_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        std::filesystem::current_path(folder);
        if (!notified)
            replaced = set_dialog_system(&polling_system);
        handler.read_parameters(nullptr);
        std::ostream* stream = main_catalogue.stream;
        main_catalogue.stream = nullptr; // its report is of no interest here
        handler.set_tempo(tempo);
        main_catalogue.stream = stream;
        server = std::thread([this] {
            while (!handler.process_requests(nullptr)) {
            }
        });
        ready = true;
    }
    ~FileServer()
    {
        if (!ready)
            return;
        drop("<REQUESTS><STOP_PROCESS/></REQUESTS>");
        take_answer();
        server.join();
        if (replaced != nullptr)
            set_dialog_system(replaced);
        std::filesystem::current_path(before);
        std::filesystem::remove_all(folder);
    }
    static void drop(const std::string& text)
    {
        std::ofstream("request.new") << text;
        std::filesystem::rename("request.new", "request.xml");
    }
    static uintmax_t take_answer()
    {
        while (!std::filesystem::exists("result.xml"))
            usleep(100);
        const auto size = std::filesystem::file_size("result.xml");
        std::filesystem::remove("result.xml");
        return size;
    }
};

// Arguments: the size of the document, the polling period in milliseconds,
// and 1 when the file notification of the system is used (0: polling).
void BM_FileRoundTrip(benchmark::State& state)
{
    const std::string tempo = std::to_string(state.range(1));
    FileServer files(tempo.c_str(), state.range(2) != 0);
    if (!files.ready) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string document = requests_document(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        FileServer::drop(document);
        benchmark::DoNotOptimize(FileServer::take_answer());
    }
}
BENCHMARK(BM_FileRoundTrip)
    ->Args({100, 1, 0})
    ->Args({10000, 1, 0})
    ->Args({100, 100, 0})
    ->Args({100, 100, 1})
    ->Args({10000, 100, 1})
    ->UseRealTime();

// The CPU the server spends waiting 10 s for a request at the default
// period, with notification (1) or polling (0): the process CPU of the run,
// the benchmark's own thread asleep.
void BM_FileIdleServer(benchmark::State& state)
{
    FileServer files("100", state.range(0) != 0);
    if (!files.ready) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double cpu_ms = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        sleep(10);
        cpu_ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["server_cpu_ms_per_10s"] = cpu_ms;
}
BENCHMARK(BM_FileIdleServer)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
