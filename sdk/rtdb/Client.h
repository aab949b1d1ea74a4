#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk::rtdb {

struct BrowserClient;

/// How the client talks to the database. Times in seconds.
struct ClientSettings {
    std::string url;             ///< the database root, http:// or https://, no trailing slash
    double silentSeconds = 60;   ///< a stream with no event (not even keep-alive) this long is dead
    double backoffFirst = 1;     ///< the first reconnect waits about this long
    double backoffMax = 60;      ///< reconnect waits never exceed this
    double connectSeconds = 10;  ///< connect time-out of a request
    size_t maxBody = 1 << 20;    ///< a reply or event past this many bytes is an error
};

/// The outcome of a one-time read: the node's value, or an error text.
// NOLINTNEXTLINE(bugprone-exception-escape): json's destructor only asserts
struct ReadResult {
    bool ok = false;
    nlohmann::json value;
    std::string error;
};

/// A change of a listened node: its whole value after the change, or an error text (a
/// cancelled or revoked stream, an event or reply that is not valid JSON, a failed connection).
struct ValueEvent {
    std::string error;
    nlohmann::json value;
};

/// A client of the realtime database's REST protocol over libcurl, on a thread of its own.
/// One-time reads are `GET <url>/<path>.json`; a listened node is streamed with
/// `Accept: text/event-stream`, applying `put` and `patch` events at their path to a local copy
/// (null data removes what is at the path) and reporting the whole node after each; keep-alive
/// only proves the stream alive; `cancel` and `auth_revoked` are reported as errors. Redirects
/// (307) are followed. A stream that drops, fails or stays silent for `silentSeconds`
/// reconnects after a capped exponential back-off with jitter; each fresh connection begins with
/// a `put` of the whole node. Completions and listeners run on the client's thread. Destroying
/// the client stops its thread (within 100 ms) and drops what is pending.
///
/// In the browser build there is no thread: reads go through the browser's fetch and the stream
/// through its EventSource (the server must allow the page's origin), with the same events,
/// errors, silence limit and back-off; completions and listeners run on the page's thread
/// between frames. A stream that cannot connect at all is reported as one error per attempt
/// (the browser does not tell why); destroying the client closes the stream and drops the
/// answers still to come.
class Client {
  public:
    explicit Client(ClientSettings settings);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Reads `path` ("game_config/android") once; `done` runs on the client's thread.
    void GetOnce(std::string path, std::function<void(const ReadResult&)> done);
    /// Follows `path` from now on; `listener` runs on the client's thread after every change.
    /// One listened path per client (a second call replaces the first).
    void Listen(std::string path, std::function<void(const ValueEvent&)> listener);

    /// Connections the stream has opened so far (tests).
    int streamConnections() const { return connections_.load(); }

  private:
    struct Impl;
    void Run();

    ClientSettings settings_;
    std::mutex mutex_;
    std::deque<std::pair<std::string, std::function<void(const ReadResult&)>>> reads_;
    std::string listenPath_;
    std::function<void(const ValueEvent&)> listener_;
    bool listenChanged_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    void* multi_ = nullptr;
    std::thread thread_;
#ifdef __EMSCRIPTEN__
    std::shared_ptr<BrowserClient> web_;  // the browser's stream and reads (no thread)
#endif
};

/// The text/event-stream wire format as the client reads it: bytes in any pieces; each line
/// ends in "\n" (a "\r" before it is dropped); "event:" and "data:" lines (one space after the
/// colon dropped; several data lines joined with "\n") make up an event, which a blank line
/// ends. Other lines (comments, ids, retry) are ignored.
class EventStreamReader {
  public:
    /// Takes the next bytes; calls `dispatch(kind, data)` for every event they end.
    void Feed(std::string_view bytes,
              const std::function<void(const std::string&, const std::string&)>& dispatch);
    /// Bytes of the event still being read (its data so far and the unfinished line).
    size_t Pending() const { return buffer_.size() + data_.size(); }

  private:
    void Line(std::string_view line,
              const std::function<void(const std::string&, const std::string&)>& dispatch);
    std::string buffer_, event_, data_;
};

/// What one stream event of `kind` with `data` does to the listened `node`: nothing (nullopt)
/// for a keep-alive or a kind the protocol does not define; else what the listener hears: the
/// whole node after a put or patch, or an error (data that is not JSON, nests deeper than
/// engine::MAX_JSON_DEPTH or cannot be applied; a cancelled or revoked stream).
std::optional<ValueEvent> ApplyStreamEvent(nlohmann::json& node, const std::string& kind,
                                           const std::string& data);

/// Applies a `put` (replace) or `patch` (merge the members of `data`) at `path` ("/" or "/a/b")
/// to `node`; null data removes. False when the event cannot be applied (`path` malformed or
/// deeper than engine::MAX_JSON_DEPTH levels). `data` is moved into the node, never copied.
bool ApplyEvent(nlohmann::json& node, const std::string& kind, const std::string& path,
                nlohmann::json data);

}  // namespace sdk::rtdb
