// How long the realtime-database client takes to stop while its event stream is open and
// silent (the server took the connection and says nothing): the game's exit waits for this.
// The target is under 100 ms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "sdk/rtdb/Client.h"

namespace {

// A listening socket on a free 127.0.0.1 port; connections wait in its backlog, unanswered.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // A port of 0 tells the benchmark the loopback listener could not be set up.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { close(fd); }
};

void BM_StopWithOpenStream(benchmark::State& state) {
    SilentServer server;
    if (server.port == 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    sdk::rtdb::ClientSettings s;
    s.url = "http://127.0.0.1:" + std::to_string(server.port);
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<sdk::rtdb::Client>(s);
        client->Listen("game_config/android", [](const sdk::rtdb::ValueEvent&) {});
        client->GetOnce("game_config/android", [](const sdk::rtdb::ReadResult&) {});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // connected and waiting
        state.ResumeTiming();
        client.reset();
    }
}
BENCHMARK(BM_StopWithOpenStream)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
