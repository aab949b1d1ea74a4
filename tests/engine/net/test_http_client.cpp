#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "tests/support/DevServer.h"

using namespace engine;
using nlohmann::json;

namespace {

// Polls `client` until the request ends (a real wait: these transfers cross a socket).
HttpResult Fetch(HttpClient& client, const std::string& url, size_t cap = HttpLimits::JSON) {
    HttpRequest r = client.Get(url, cap);
    for (int i = 0; i < 5000 && !r.done(); ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(r.done()) << url;
    return r.TakeResult();
}

json Image(json entry) {
    return {{"images", {{"x.png", std::move(entry)}}}};
}

// A server on a port that nothing listens on any more.
int ClosedPort() {
    DevServer gone;
    return gone.port();
}

}  // namespace

TEST(HttpClient, SuccessAndFollowedRedirectGiveTheBody) {
    DevServer server(json{
        {"images", {{"a.png", {{"text", "hello"}}}, {"b.png", {{"redirect", "/images/a.png"}}}}}});
    ASSERT_TRUE(server.ok());
    HttpClient client;
    for (const char* name : {"a.png", "b.png"}) {
        HttpResult r = Fetch(client, server.base() + "/images/" + name);
        EXPECT_TRUE(r.ok()) << name << ": " << r.error;
        EXPECT_EQ(r.status, 200) << name;
        EXPECT_EQ(r.body, "hello") << name;
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

// Each failure is a value with an error, no body, and exactly one log line.
TEST(HttpClient, EveryFailureIsAValueWithOneLogLine) {
    DevServer server;
    ASSERT_TRUE(server.ok());
    struct Case {
        const char* what;
        json image;  // the state's image entry (null: no such image)
        size_t cap;
        int status;
    };
    const std::vector<Case> cases = {
        {"404", nullptr, HttpLimits::JSON, 404},
        {"500", {{"text", "oops"}, {"status", 500}}, HttpLimits::JSON, 500},
        {"redirect loop", {{"redirect", "loop"}}, HttpLimits::JSON, 302},
        {"body over the cap", {{"text", "x"}, {"size", 2'000'000}}, HttpLimits::JSON, 200},
        {"picture over its cap", {{"text", "x"}, {"size", 9'000'000}}, HttpLimits::PICTURE, 200},
        {"truncated body",
         {{"text", std::string(5000, 'x')}, {"truncate", 100}},
         HttpLimits::JSON,
         200},
    };
    HttpClient client;
    for (const Case& c : cases) {
        server.SetState(c.image.is_null() ? json::object() : Image(c.image));
        LogCapture log;
        HttpResult r = Fetch(client, server.base() + "/images/x.png", c.cap);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error;
        EXPECT_TRUE(r.body.empty()) << c.what;
        EXPECT_EQ(log.Count(), 1) << c.what << ": " << log.Text();
    }
    // A body just under the cap is fine.
    server.SetState(Image({{"text", "x"}, {"size", HttpLimits::JSON}}));
    EXPECT_TRUE(Fetch(client, server.base() + "/images/x.png").ok());
}

TEST(HttpClient, RefusedConnectionsAndOtherSchemesFail) {
    HttpClient client;
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",
          std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
          std::string("gopher://127.0.0.1/"), std::string("")}) {
        LogCapture log;
        HttpResult r = Fetch(client, url);
        EXPECT_FALSE(r.ok()) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_EQ(log.Count(), 1) << url;
    }
}

// https to a server that speaks no TLS: the handshake fails, and that is a value too.
TEST(HttpClient, AFailedTlsHandshakeIsAFailure) {
    DevServer server(Image({{"text", "plain"}}));
    ASSERT_TRUE(server.ok());
    HttpClient client;
    LogCapture log;
    HttpResult r =
        Fetch(client, "https://127.0.0.1:" + std::to_string(server.port()) + "/images/x.png");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(log.Count(), 1);
}

TEST(HttpClient, ARedirectToAnotherSchemeIsNotFollowed) {
    DevServer server(Image({{"redirect", "file:///etc/passwd"}}));
    ASSERT_TRUE(server.ok());
    HttpClient client;
    LogCapture log;
    HttpResult r = Fetch(client, server.base() + "/images/x.png");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, ReportsEachTransferAsAnHttpEvent) {
    DevServer server(Image({{"text", "hi"}}));
    ASSERT_TRUE(server.ok());
    std::vector<json> events;
    Events::SetSink([&](const json& e) { events.push_back(e); });
    {
        HttpClient client;
        LogCapture log;
        Fetch(client, server.base() + "/images/x.png");
        Fetch(client, server.base() + "/images/none.png");
    }
    Events::SetSink(nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "http");
    EXPECT_EQ(events[0]["url"], server.base() + "/images/x.png");
    EXPECT_EQ(events[0]["status"], 200);
    EXPECT_FALSE(events[0].contains("error"));
    EXPECT_EQ(events[1]["status"], 404);
    EXPECT_EQ(events[1]["error"], "HTTP status 404");
}

namespace {

struct Fetcher : Component {
    std::vector<HttpResult> results;
    Task Run(std::string url) {
        HttpResult r = co_await Engine::Current().http().Get(url);
        results.push_back(std::move(r));
    }
};

}  // namespace

// A task awaits the reply frame by frame; frames never block on the network.
TEST(HttpClient, TasksAwaitRepliesWhileFramesRunOn) {
    DevServer server(
        json{{"images",
              {{"slow.png", {{"text", "late"}, {"delay", 0.3}}}, {"hang.png", {{"hang", true}}}}}});
    ASSERT_TRUE(server.ok());
    Engine engine;
    auto& f = engine.world().CreateObject("f").AddComponent<Fetcher>();
    f.StartTask("slow", f.Run(server.base() + "/images/slow.png"));
    f.StartTask("hang", f.Run(server.base() + "/images/hang.png"));
    int frames = 0;
    while (f.results.empty() && frames < 5000) {
        engine.Frame(1.0 / 60);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_EQ(f.results[0].body, "late");
    EXPECT_GT(frames, 10);  // the game kept running frames while the reply was on its way
    // Stopping the task ends its transfer at once.
    EXPECT_EQ(engine.http().InFlight(), 1u);
    f.StopTask("hang");
    EXPECT_EQ(engine.http().InFlight(), 0u);
}

// Closing the game with a request to a server that never answers ends it at once.
TEST(HttpClient, ClosingEndsTransfersInFlight) {
    DevServer server(Image({{"hang", true}}));
    ASSERT_TRUE(server.ok());
    auto engine = std::make_unique<Engine>();
    auto& f = engine->world().CreateObject("f").AddComponent<Fetcher>();
    f.StartTask("hang", f.Run(server.base() + "/images/x.png"));
    for (int i = 0; i < 20; ++i) engine->Frame(1.0 / 60);
    EXPECT_EQ(engine->http().InFlight(), 1u);
    engine.reset();  // no wait for the 60 s time-out: the test would time out otherwise
    SUCCEED();
}

TEST(HttpClient, UrlEncodeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(UrlEncode("ANDROID"), "ANDROID");
    EXPECT_EQ(UrlEncode("a-b._~9"), "a-b._~9");
    EXPECT_EQ(UrlEncode("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
    EXPECT_EQ(UrlEncode("\xc3\xa9"), "%C3%A9");
    EXPECT_EQ(UrlEncode(""), "");
}
