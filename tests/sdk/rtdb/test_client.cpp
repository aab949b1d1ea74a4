// The realtime-database client against tools/devserver on a free port: one-time reads, the
// event stream with its changes, drops, silence, redirects, garbage and oversize bodies, and
// its thread's end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sdk/rtdb/Client.h"
#include "tests/support/DevServer.h"
#include "tests/support/Threads.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const json STATE = {
    {"rtdb",
     {{"game_config", {{"android", {{"step_show_ads", "1,0"}, {"step_show_gift", "2,0"}}}}}}}};

// What a listener heard, waited on from the test's thread.
class Heard {
  public:
    void Add(const sdk::rtdb::ValueEvent& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(e);
        changed_.notify_all();
    }
    // Waits until some event satisfies `match`; true when one did within `timeout` (generous:
    // only a failure waits it out, and a loaded machine can be slow to deliver).
    template <class F>
    bool WaitFor(F match, std::chrono::milliseconds timeout = 20000ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const auto& e : events_)
                if (match(e)) return true;
            return false;
        });
    }
    bool WaitValue(const json& value) {
        return WaitFor(
            [&](const sdk::rtdb::ValueEvent& e) { return e.error.empty() && e.value == value; });
    }
    bool WaitError() {
        return WaitFor([](const sdk::rtdb::ValueEvent& e) { return !e.error.empty(); });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }
    /// Listens to `path` of `client`, keeping every event it delivers.
    void Listen(sdk::rtdb::Client& client, const std::string& path) {
        client.Listen(path, [this](const sdk::rtdb::ValueEvent& e) { Add(e); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<sdk::rtdb::ValueEvent> events_;
};

sdk::rtdb::ClientSettings Quick(const DevServer& server) {
    sdk::rtdb::ClientSettings s;
    s.url = server.rtdbUrl();
    s.silentSeconds = 0.4;
    s.backoffFirst = 0.05;
    s.backoffMax = 0.2;
    return s;
}

sdk::rtdb::ReadResult ReadOnce(sdk::rtdb::Client& client, const std::string& path) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<sdk::rtdb::ReadResult> got;
    client.GetOnce(path, [&](const sdk::rtdb::ReadResult& r) {
        std::lock_guard<std::mutex> lock(m);
        got = r;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, 5s, [&] { return got.has_value(); });
    return got.value_or(sdk::rtdb::ReadResult{false, nullptr, "no answer"});
}

TEST(RtdbClient, FirstValueThenEveryChangeWhileListening) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    sdk::rtdb::Client client(Quick(server));
    sdk::rtdb::ReadResult once = ReadOnce(client, "game_config/android");
    ASSERT_TRUE(once.ok) << once.error;
    EXPECT_EQ(once.value, STATE["rtdb"]["game_config"]["android"]);
    Heard heard;
    heard.Listen(client, "game_config/android");
    ASSERT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
    // A put at a child, a patch of the node, a null that removes, a write above the node.
    ASSERT_EQ(server.Write("PUT", "game_config/android/step_show_ads", "0"), 200);
    EXPECT_TRUE(heard.WaitValue({{"step_show_ads", "0"}, {"step_show_gift", "2,0"}}));
    ASSERT_EQ(server.Write("PATCH", "game_config/android", {{"step_show_gift", 2}}), 200);
    EXPECT_TRUE(heard.WaitValue({{"step_show_ads", "0"}, {"step_show_gift", 2}}));
    ASSERT_EQ(server.Write("PUT", "game_config/android/step_show_ads", nullptr), 200);
    EXPECT_TRUE(heard.WaitValue({{"step_show_gift", 2}}));
    ASSERT_EQ(server.Write("PUT", "game_config", {{"android", {{"step_show_ads", "2"}}}}), 200);
    EXPECT_TRUE(heard.WaitValue({{"step_show_ads", "2"}}));
    // The next one-time read sees the change too.
    EXPECT_EQ(ReadOnce(client, "game_config/android").value, json({{"step_show_ads", "2"}}));
    EXPECT_EQ(client.streamConnections(), 1);
}

TEST(RtdbClient, DroppedOrSilentStreamsReconnectAndCatchUp) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    sdk::rtdb::Client client(Quick(server));
    Heard heard;
    heard.Listen(client, "game_config/android");
    ASSERT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
    // Dropped: the server closes the stream; the change made meanwhile arrives with the
    // reconnect's first put.
    server.Control({{"silent", true}});
    server.Control({{"drop", true}});
    ASSERT_EQ(server.Write("PATCH", "game_config/android", {{"step_show_ads", "0"}}), 200);
    // Silent: no event at all, not even keep-alive; the client gives up after silentSeconds and
    // tries again, with back-off.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (client.streamConnections() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(client.streamConnections(), 4);
    server.Control({{"silent", false}});
    server.Control({{"drop", true}});
    EXPECT_TRUE(heard.WaitValue({{"step_show_ads", "0"}, {"step_show_gift", "2,0"}}));
}

TEST(RtdbClient, CancelAndRevokedAuthAreErrorsAndKeepAliveIsNot) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    sdk::rtdb::Client client(Quick(server));
    Heard heard;
    heard.Listen(client, "game_config/android");
    ASSERT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
    heard.Clear();
    server.Control({{"send", "keep-alive"}});
    server.Control({{"send", "cancel"}});
    server.Control({{"send", "auth_revoked"}});
    EXPECT_TRUE(heard.WaitFor([](const auto& e) { return e.error == "stream auth_revoked"; }));
    EXPECT_TRUE(heard.WaitFor([](const auto& e) { return e.error == "stream cancel"; }));
    // The keep-alive said nothing; the stream is still the first one, and still follows.
    ASSERT_EQ(server.Write("PUT", "game_config/android/step_show_ads", "2"), 200);
    EXPECT_TRUE(heard.WaitValue({{"step_show_ads", "2"}, {"step_show_gift", "2,0"}}));
    EXPECT_EQ(client.streamConnections(), 1);
}

TEST(RtdbClient, RedirectsAreFollowed) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    server.Control({{"redirect", true}});
    sdk::rtdb::Client client(Quick(server));
    sdk::rtdb::ReadResult once = ReadOnce(client, "game_config/android");
    ASSERT_TRUE(once.ok) << once.error;
    EXPECT_EQ(once.value["step_show_ads"], "1,0");
    Heard heard;
    heard.Listen(client, "game_config/android");
    EXPECT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
}

TEST(RtdbClient, GarbageAndOversizeBodiesAreErrorsAndTheClientGoesOn) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    sdk::rtdb::Client client(Quick(server));
    // A stream event whose data is not JSON: an error, then the real value.
    server.Control({{"garbage", true}});
    Heard heard;
    heard.Listen(client, "game_config/android");
    EXPECT_TRUE(heard.WaitError());
    EXPECT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
    // A one-time reply that is not JSON.
    server.Control({{"garbageRest", true}});
    sdk::rtdb::ReadResult bad = ReadOnce(client, "game_config/android");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, "reply is not valid JSON");
    server.Control({{"garbageRest", false}});
    // A node past 1 MiB, by a one-time read and by the stream.
    heard.Clear();
    ASSERT_EQ(server.Write("PUT", "game_config/android/big", std::string(size_t{1100} * 1024, 'x')),
              200);
    sdk::rtdb::ReadResult big = ReadOnce(client, "game_config/android");
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.error, "reply larger than the limit");
    EXPECT_TRUE(heard.WaitFor(
        [](const sdk::rtdb::ValueEvent& e) { return e.error == "event larger than the limit"; }));
    // Removed again: the client is still there and reads.
    ASSERT_EQ(server.Write("PUT", "game_config/android/big", nullptr), 200);
    EXPECT_TRUE(ReadOnce(client, "game_config/android").ok);
}

// 150,000 nested arrays in one event (300 KB, under the event cap) once overflowed the client
// thread's stack while the value was copied into the node.
TEST(RtdbClient, AnEventNestedTooDeepIsAnErrorAndTheStreamGoesOn) {
    DevServer server(STATE);
    ASSERT_TRUE(server.ok());
    const size_t levels = 150000;
    server.Control({{"garbage", R"({"path":"/","data":)" + std::string(levels, '[') +
                                    std::string(levels, ']') + "}"}});
    sdk::rtdb::Client client(Quick(server));
    Heard heard;
    heard.Listen(client, "game_config/android");
    EXPECT_TRUE(heard.WaitFor([](const sdk::rtdb::ValueEvent& e) {
        return e.error == "event is nested deeper than 128 levels";
    }));
    EXPECT_TRUE(heard.WaitValue(STATE["rtdb"]["game_config"]["android"]));
}

TEST(RtdbClient, UnreachableServerIsAnErrorAndTheThreadEndsAtOnce) {
    int before = testsupport::Threads();
    auto took = std::chrono::milliseconds(0);
    {
        // A port nothing listens on: the server of this test is gone.
        std::string url;
        {
            DevServer gone(STATE);
            url = gone.rtdbUrl();
        }
        sdk::rtdb::ClientSettings s;
        s.url = url;
        std::optional<sdk::rtdb::Client> client(std::in_place, s);
        EXPECT_FALSE(ReadOnce(*client, "game_config/android").ok);
        Heard heard;
        heard.Listen(*client, "game_config/android");
        EXPECT_TRUE(heard.WaitError());
        auto start = std::chrono::steady_clock::now();
        client.reset();
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        RecordProperty("stopMilliseconds", static_cast<int>(took.count()));
    }
    EXPECT_EQ(testsupport::Threads(), before);
    // Far above the 100 ms it takes; this only catches a wait on a time-out.
    EXPECT_LT(took.count(), 1000);
}

TEST(RtdbClient, EventsApplyAtTheirPath) {
    struct Case {
        const char* kind;
        const char* path;
        json data;
        json expected;  // null: refused
    };
    const json start = {{"a", {{"b", 1}}}, {"c", "x"}};
    const Case cases[] = {
        {"put", "/", {{"z", 0}}, {{"z", 0}}},
        {"put", "/a/b", 2, {{"a", {{"b", 2}}}, {"c", "x"}}},
        {"put", "/c/d", 3, {{"a", {{"b", 1}}}, {"c", {{"d", 3}}}}},
        {"put", "/a", nullptr, {{"c", "x"}}},
        {"put", "/nothing/here", nullptr, start},
        {"patch", "/", {{"c", nullptr}, {"e", 5}}, {{"a", {{"b", 1}}}, {"e", 5}}},
        {"patch", "/a", {{"f", 6}}, {{"a", {{"b", 1}, {"f", 6}}}, {"c", "x"}}},
    };
    for (const Case& c : cases) {
        json node = start;
        EXPECT_TRUE(sdk::rtdb::ApplyEvent(node, c.kind, c.path, c.data)) << c.kind << c.path;
        EXPECT_EQ(node, c.expected) << c.kind << " " << c.path;
    }
    json node = start;
    EXPECT_FALSE(sdk::rtdb::ApplyEvent(node, "put", "a/b", 1));
    EXPECT_FALSE(sdk::rtdb::ApplyEvent(node, "patch", "/", 1));
    // A path would nest the node as deep as it has keys.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "/k";
    EXPECT_FALSE(sdk::rtdb::ApplyEvent(node, "put", deep, 1));
    EXPECT_EQ(node, start);
    std::string deepest;
    for (int i = 0; i < 128; ++i) deepest += "/k";
    EXPECT_TRUE(sdk::rtdb::ApplyEvent(node, "put", deepest, 1));
}

}  // namespace
