// Round trips of requests documents through the server's two dialogs: a
// server thread runs the request loop of a MESSAGE_HANDLER while the
// benchmark plays the workbench, over a loopback socket (argument: the size
// of the requests document in bytes) and through the dialogue files (polling
// period of 1 ms).
#include "server/dialog/message_handler.h"
#include "support/message_catalogue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

void send_all(int s, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// The bytes up to the next NUL.
size_t receive_document(int s)
{
    char buf[4096];
    size_t got = 0;
    for (;;) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            return got;
        got += static_cast<size_t>(n);
        if (buf[n - 1] == '\0')
            return got;
    }
}

void BM_SocketRoundTrip(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no loopback listener");
        close(listener);
        return;
    }
    MESSAGE_HANDLER handler;
    const std::string port = std::to_string(ntohs(a.sin_port));
    std::thread server([&] {
        if (handler.init_socket(port.c_str(), nullptr))
            while (!handler.process_requests(nullptr)) {
            }
    });
    const int peer = accept(listener, nullptr, nullptr);
    const std::string document = requests_document(static_cast<size_t>(state.range(0))) + '\0';
    size_t answered = 0;
    for (auto _ : state) {
        send_all(peer, document);
        answered += receive_document(peer);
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
    MESSAGE_HANDLER handler;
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
