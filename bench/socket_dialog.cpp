// Round trips of NUL-framed documents through socket buffers: a document
// written through the put area, echoed by a peer thread, read back through
// the get area. Arguments: document size and socket buffer size in bytes.
#include "support/net/sockinet.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads each document up to its NUL, then sends it back whole, as the
// workbench answers only after it has read a request.
void echo(int s)
{
    std::string document;
    char buf[65536];
    ssize_t n;
    while ((n = recv(s, buf, sizeof buf, 0)) > 0) {
        document.append(buf, static_cast<size_t>(n));
        if (document.back() != '\0')
            continue;
        for (size_t done = 0; done < document.size();) {
            ssize_t w = send(s, document.data() + done, document.size() - done, MSG_NOSIGNAL);
            if (w <= 0)
                return;
            done += static_cast<size_t>(w);
        }
        document.clear();
    }
}

void BM_DocumentRoundTrip(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    int32_t old = socket_buffer_size;
    set_socket_buffer_size(static_cast<int32_t>(state.range(1)));
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    std::thread peer(echo, fds[1]);
    std::string document(size, 'x');
    {
        iosockstream stream(new sockbuf(fds[0]));
        char back[65536];
        for (auto _ : state) {
            stream.rdbuf()->create_buffers(sockbuf::both_sides);
            stream.clear();
            stream.write(document.data(), static_cast<std::streamsize>(size));
            stream.rdbuf()->delete_buffers(sockbuf::put_side);
            size_t got = 0;
            while (stream.read(back, sizeof back) || stream.gcount() > 0)
                got += static_cast<size_t>(stream.gcount());
            benchmark::DoNotOptimize(got);
            stream.rdbuf()->delete_buffers(sockbuf::get_side);
        }
    } // closes the socket: the peer ends
    peer.join();
    close(fds[1]);
    socket_buffer_size = old;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size) * 2);
}

} // namespace

BENCHMARK(BM_DocumentRoundTrip)
    ->Args({1024, 2048})
    ->Args({65536, 2048})
    ->Args({1 << 20, 2048})
    ->Args({1 << 20, 65536});
