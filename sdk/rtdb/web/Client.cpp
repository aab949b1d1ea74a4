#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>

#include "engine/core/Json.h"
#include "sdk/rtdb/Client.h"
#include "sdk/rtdb/ClientShared.h"

namespace sdk::rtdb {

using detail::BackoffSeconds;
using detail::NodeUrl;
using nlohmann::json;

// The realtime database client's browser backend.
// No threads there: everything runs on the page's thread, between frames. A one-time read is
// the browser's fetch; the stream is the browser's EventSource, which splits the events itself
// and hands each to StreamEvent as the desktop's parser does. The client keeps the reconnects
// in its own hands (the browser's own retry is turned off by closing the source on its first
// error), so drops, failures and silence back off exactly as on the desktop.

// clang-format off
// Opens an EventSource for `url` as stream `id`; every event goes to vormix_rtdb_event (with
// the index of its kind in the list below) and every open or error to vormix_rtdb_state.
// 0 when the page has no EventSource (node).
EM_JS(int, vormix_rtdb_open, (int id, const char* url), {
    if (typeof EventSource === 'undefined') return 0;
    var streams = Module['vormixStreams'] = Module['vormixStreams'] || {};
    var source = new EventSource(UTF8ToString(url));
    streams[id] = source;
    ['message', 'put', 'patch', 'keep-alive', 'cancel', 'auth_revoked'].forEach(function(kind, code) {
        source.addEventListener(kind, function(event) {
            if (streams[id] !== source) return;
            var data = String(event.data);
            var size = lengthBytesUTF8(data);
            var text = Module['_malloc'](size + 1);
            stringToUTF8(data, text, size + 1);
            try {
                Module['_vormix_rtdb_event'](id, code, text, size);
            } finally {
                Module['_free'](text);
            }
        });
    });
    source.onopen = function() { if (streams[id] === source) Module['_vormix_rtdb_state'](id, 1); };
    source.onerror = function() { if (streams[id] === source) Module['_vormix_rtdb_state'](id, 0); };
    return 1;
});

// Closes stream `id`: no event of it is delivered after this.
EM_JS(void, vormix_rtdb_close, (int id), {
    var streams = Module['vormixStreams'];
    if (streams && streams[id]) {
        streams[id].close();
        delete streams[id];
    }
});
// clang-format on

namespace {
// The event kinds in the order vormix_rtdb_open numbers them.
constexpr const char* STREAM_KINDS[] = {"", "put", "patch", "keep-alive", "cancel", "auth_revoked"};
}  // namespace

// The browser client's state: its stream, and the token its pending reads check.
struct BrowserClient {
    const ClientSettings& settings;
    std::atomic<int>& connections;
    std::string path;
    std::function<void(const ValueEvent&)> listener;
    int source = 0;       // the page's EventSource of the listened node (0: none)
    bool opened = false;  // that source has connected
    json node;
    int attempt = 0;
    long reconnectTimer = 0;
    long silenceTimer = 0;
    std::mt19937 jitter{std::random_device{}()};

    BrowserClient(const ClientSettings& s, std::atomic<int>& count)
        : settings(s), connections(count) {}
    ~BrowserClient() {
        CloseStream();
        if (reconnectTimer) emscripten_clear_timeout(reconnectTimer);
    }
    BrowserClient(const BrowserClient&) = delete;
    BrowserClient& operator=(const BrowserClient&) = delete;

    // The open streams by id, for the page's callbacks.
    static std::unordered_map<int, BrowserClient*>& Streams() {
        static std::unordered_map<int, BrowserClient*> streams;
        return streams;
    }

    void Report(const ValueEvent& e) {
        if (listener) listener(e);
    }

    void OpenStream() {
        reconnectTimer = 0;
        if (path.empty()) return;
        static int lastId = 0;
        int id = ++lastId;
        std::string url = NodeUrl(settings, path);
        node = nullptr;
        opened = false;
        ++connections;
        if (!vormix_rtdb_open(id, url.c_str())) {
            Report({"the browser has no event stream", nullptr});
            return;
        }
        source = id;
        Streams()[id] = this;
        ArmSilence();
    }

    void CloseStream() {
        if (silenceTimer) emscripten_clear_timeout(silenceTimer);
        silenceTimer = 0;
        if (!source) return;
        vormix_rtdb_close(source);
        Streams().erase(source);
        source = 0;
    }

    void ScheduleReconnect() {
        CloseStream();
        if (reconnectTimer) emscripten_clear_timeout(reconnectTimer);
        double wait = BackoffSeconds(settings, attempt, jitter);
        ++attempt;
        reconnectTimer = emscripten_set_timeout(
            [](void* self) { static_cast<BrowserClient*>(self)->OpenStream(); }, wait * 1000, this);
    }

    // A stream with no event at all for silentSeconds is given up and opened again.
    void ArmSilence() {
        if (silenceTimer) emscripten_clear_timeout(silenceTimer);
        silenceTimer = emscripten_set_timeout(
            [](void* self) {
                auto* impl = static_cast<BrowserClient*>(self);
                impl->silenceTimer = 0;
                impl->ScheduleReconnect();
            },
            settings.silentSeconds * 1000, this);
    }

    void Event(int kind, std::string data) {
        if (data.size() > settings.maxBody) {
            ScheduleReconnect();
            Report({"event larger than the limit", nullptr});
            return;
        }
        ArmSilence();
        std::optional<ValueEvent> e = ApplyStreamEvent(node, STREAM_KINDS[kind], data);
        if (!e) return;
        if (e->error.empty()) attempt = 0;
        Report(*e);
    }

    // The source connected (`up`), or failed or dropped. The browser would retry on its own,
    // with its own delays and never after an HTTP error; the client's back-off does it instead.
    void State(bool up) {
        if (up) {
            opened = true;
            return;
        }
        bool connected = opened;
        ScheduleReconnect();
        // A drop after a connection is the server ending the stream, which the desktop does not
        // report either; a connection that never came up is a failure.
        if (!connected)
            Report({"the stream could not connect (network error, HTTP status or CORS)", nullptr});
    }
};

extern "C" EMSCRIPTEN_KEEPALIVE void vormix_rtdb_event(int id, int kind, const char* data,
                                                       int size) {
    auto& streams = BrowserClient::Streams();
    auto it = streams.find(id);
    if (it == streams.end() || kind < 0 || kind >= static_cast<int>(std::size(STREAM_KINDS)))
        return;
    it->second->Event(kind, std::string(data, static_cast<size_t>(size)));
}

extern "C" EMSCRIPTEN_KEEPALIVE void vormix_rtdb_state(int id, int up) {
    auto& streams = BrowserClient::Streams();
    auto it = streams.find(id);
    if (it != streams.end()) it->second->State(up != 0);
}

namespace {
// A one-time read in flight; its answer is dropped when the client is gone by then.
struct PendingRead {
    std::weak_ptr<BrowserClient> client;
    size_t maxBody = 0;
    std::function<void(const ReadResult&)> done;
};

void OnReadEnd(emscripten_fetch_t* fetch) {
    std::unique_ptr<PendingRead> read(static_cast<PendingRead*>(fetch->userData));
    ReadResult r;
    if (fetch->status < 200 || fetch->status > 299) {
        r.error = fetch->status == 0 ? "no reply (network error, time-out or CORS)"
                                     : "HTTP status " + std::to_string(fetch->status);
    } else if (fetch->numBytes > read->maxBody) {
        r.error = "reply larger than the limit";
    } else {
        std::string why;
        r.value = engine::ParseJson(std::string_view(fetch->data, fetch->numBytes), &why);
        r.ok = !r.value.is_discarded();
        if (!r.ok) {
            r.value = nullptr;
            r.error = "reply is " + why;
        }
    }
    emscripten_fetch_close(fetch);
    if (!read->client.expired() && read->done) read->done(r);
}
}  // namespace

Client::Client(ClientSettings settings)
    : settings_(std::move(settings)),
      web_(std::make_shared<BrowserClient>(settings_, connections_)) {}

Client::~Client() = default;

void Client::GetOnce(std::string path, std::function<void(const ReadResult&)> done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings_.connectSeconds * 1000);
    attr.userData = new PendingRead{web_, settings_.maxBody, std::move(done)};
    attr.onsuccess = OnReadEnd;
    attr.onerror = OnReadEnd;
    std::string url = NodeUrl(settings_, path);
    if (!emscripten_fetch(&attr, url.c_str())) {
        std::unique_ptr<PendingRead> read(static_cast<PendingRead*>(attr.userData));
        if (read->done) read->done(ReadResult{false, nullptr, "the browser refused the request"});
    }
}

void Client::Listen(std::string path, std::function<void(const ValueEvent&)> listener) {
    BrowserClient& impl = *web_;
    impl.CloseStream();
    if (impl.reconnectTimer) emscripten_clear_timeout(impl.reconnectTimer);
    impl.reconnectTimer = 0;
    impl.path = std::move(path);
    impl.listener = std::move(listener);
    impl.attempt = 0;
    impl.OpenStream();
}

void Client::Run() {}

}  // namespace sdk::rtdb
