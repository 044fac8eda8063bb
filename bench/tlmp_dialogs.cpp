// Round trips of requests documents through the server's two dialogs: a
// server thread runs the request loop of a MESSAGE_HANDLER while the
// benchmark plays the workbench, over a loopback socket (argument: the size
// of the requests document in bytes) and through the dialogue files (polling
// period of 1 ms).
#include "bench/workbench_peer.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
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

void BM_FileRoundTrip(benchmark::State& state)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/tlmp_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern, before = fs::current_path();
    fs::current_path(folder);
    MESSAGE_HANDLER handler(dispatch_request);
    handler.read_parameters(nullptr);
    std::ostream* stream = main_catalogue.stream;
    main_catalogue.stream = nullptr; // its report is of no interest here
    handler.set_tempo("1");
    main_catalogue.stream = stream;
    std::thread server([&] {
        while (!handler.process_requests(nullptr)) {
        }
    });
    auto drop = [](const std::string& text) {
        std::ofstream("request.new") << text;
        fs::rename("request.new", "request.xml");
    };
    auto take_answer = [] {
        while (!fs::exists("result.xml"))
            usleep(100);
        const auto size = fs::file_size("result.xml");
        fs::remove("result.xml");
        return size;
    };
    const std::string document = requests_document(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        drop(document);
        benchmark::DoNotOptimize(take_answer());
    }
    drop("<REQUESTS><STOP_PROCESS/></REQUESTS>");
    take_answer();
    server.join();
    fs::current_path(before);
    fs::remove_all(folder);
}
BENCHMARK(BM_FileRoundTrip)->Arg(100)->Arg(10000)->UseRealTime();

} // namespace
