// Round trips of simulation requests over the socket dialog: a server thread
// runs the request loop of a MESSAGE_HANDLER connected to a loopback
// listener, loads the cooling-plant fixture and starts the SIMU mode; the
// benchmark then plays the workbench stepping through the interactive
// sequence, one requests document per round trip: LIST_TRANSITIONS, or
// FIRE_TRANSITION (the default transition) followed by BACKTRACK, so that
// every round trip starts from the same state.
#include "server/dialog/message_handler.h"
#include "server/study/session.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

void send_all(int s, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// The answers document, up to its NUL.
std::string receive_document(int s)
{
    std::string document;
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            return document;
        document.append(buf, static_cast<size_t>(n));
        if (document.back() == '\0')
            return document;
    }
}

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

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no loopback listener");
        close(listener);
        fs::current_path(before);
        fs::remove_all(folder);
        return;
    }
    new_session();
    MESSAGE_HANDLER handler;
    const std::string port = std::to_string(ntohs(a.sin_port));
    std::thread server([&] {
        if (handler.init_socket(port.c_str(), nullptr))
            while (!handler.process_requests(nullptr)) {
            }
    });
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

void BM_FireTransition(benchmark::State& state)
{
    simu_round_trips(state, "<FIRE_TRANSITION/><BACKTRACK/>");
}
BENCHMARK(BM_FireTransition)->UseRealTime();

} // namespace
