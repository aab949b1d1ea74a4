/*
 * Reads JSON nodes once over HTTP and follows one node through a server-sent event stream. On the
 * desktop, Client::Run has a thread of its own: it takes requests left under the mutex, drives all
 * transfers with one curl multi handle and calls the callbacks there. In the browser,
 * BrowserClient does this work from page callbacks and timers. Both pass events to
 * ApplyStreamEvent, which changes a kept copy of the node and gives the listener the whole value.
 * Lost or silent streams are opened again after a growing wait.
 */
#include "sdk/rtdb/Client.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <unordered_map>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/Json.h"

namespace sdk::rtdb {
namespace {

using nlohmann::json;

#ifndef __EMSCRIPTEN__
using Clock = std::chrono::steady_clock;

// The longest the thread sleeps in one poll: a stop is noticed at once through the wake-up,
// this only bounds the silent-stream and reconnect checks.
constexpr int POLL_MS = 50;

// The steady clock has no fixed starting date, so these values only serve to be compared with each
// other.
double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

void CommonOptions(CURL* easy, const std::string& url, const ClientSettings& s) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Both the first request and any redirect are held to HTTP and HTTPS, so a redirect cannot
    // lead to a local file or another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectSeconds * 1000));
}

#endif

// The path is expected without a leading slash: "scores/top" gives the base url followed by
// "/scores/top.json".
std::string NodeUrl(const ClientSettings& s, const std::string& path) {
    return s.url + "/" + path + ".json";
}

// Splits "/a/b" into a JSON pointer; nullopt when it is not a path.
std::optional<json::json_pointer> Pointer(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    // "/" becomes the empty pointer, which means the node itself, and one trailing slash is
    // dropped, so "/a/" equals "/a".
    std::string p = path == "/" ? "" : path;
    if (!p.empty() && p.back() == '/') p.pop_back();
    // Keys may hold the pointer's escape characters.
    std::string escaped;
    // The key "a~b" becomes "a~0b". A slash is left alone because here it separates keys.
    for (char c : p) {
        if (c == '~')
            escaped += "~0";
        else
            escaped += c;
    }
    try {
        return json::json_pointer(escaped);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Removing something absent changes nothing. The root has no parent to be erased from, so it
// becomes null instead.
void RemoveAt(json& node, const json::json_pointer& at) {
    if (at.empty()) {
        node = nullptr;
        return;
    }
    // Tested first because operator[] with a pointer would create the missing levels.
    if (!node.contains(at.parent_pointer())) return;
    json& parent = node[at.parent_pointer()];
    if (parent.is_object()) parent.erase(at.back());
}

// Null data means removal. An empty pointer skips the loop below and replaces the whole node.
void SetAt(json& node, const json::json_pointer& at, json data) {
    if (data.is_null()) return RemoveAt(node, at);
    // A value on the way to the path gives way to a map, as the database does.
    json* cur = &node;
    // parent_pointer climbs from the last key upwards, so each key is put in front: "/a/b" gives
    // a, then b.
    std::vector<std::string> keys;
    for (json::json_pointer p = at; !p.empty(); p = p.parent_pointer())
        keys.insert(keys.begin(), p.back());
    // Setting "/a/b" to 5 in {"a":1} first turns the 1 into an object and ends as {"a":{"b":5}}.
    for (const std::string& key : keys) {
        if (!cur->is_object()) *cur = json::object();
        cur = &(*cur)[key];
    }
    *cur = std::move(data);
}

}  // namespace

// Applies one change and returns false, with the node untouched, when the path, kind or data does
// not fit. A put replaces the value at the path; a patch sets only the children it names. Patching
// "/a" with {"x":2} turns {"a":{"x":1,"y":3}} into {"a":{"x":2,"y":3}}.
bool ApplyEvent(json& node, const std::string& kind, const std::string& path, json data) {
    // A path deeper than a parsed value may nest would build a node that deep: copying it to
    // the listener would then take a stack frame per level.
    if (std::count(path.begin(), path.end(), '/') > engine::MAX_JSON_DEPTH) return false;
    auto at = Pointer(path);
    if (!at) return false;
    if (kind == "put") {
        SetAt(node, *at, std::move(data));
        return true;
    }
    if (kind == "patch") {
        if (!data.is_object()) return false;
        for (auto& [key, value] : data.items()) SetAt(node, *at / key, std::move(value));
        return true;
    }
    return false;
}

// Network chunks can end anywhere, even inside a line, so only finished lines are handled. A chunk
// with one whole line followed by "da" handles that line and keeps "da" for the next call.
void EventStreamReader::Feed(
    std::string_view bytes,
    const std::function<void(const std::string&, const std::string&)>& dispatch) {
    buffer_.append(bytes);
    size_t start = 0;
    for (size_t nl; (nl = buffer_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string_view line(buffer_.data() + start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line, dispatch);
    }
    // Erased once, after the loop, because each line handed on is a view into this buffer.
    buffer_.erase(0, start);
}

// Collects the fields of one event until an empty line ends it, then dispatches kind and data and
// starts afresh. An empty line with nothing collected dispatches nothing, and other fields and
// comment lines are ignored.
void EventStreamReader::Line(
    std::string_view line,
    const std::function<void(const std::string&, const std::string&)>& dispatch) {
    if (line.empty()) {
        if (!event_.empty() || !data_.empty()) dispatch(event_, data_);
        event_.clear();
        data_.clear();
        return;
    }
    auto field = [&](std::string_view name) -> std::optional<std::string_view> {
        if (line.substr(0, name.size()) != name) return std::nullopt;
        std::string_view v = line.substr(name.size());
        // The event stream format allows one space after the colon: "data: x" and "data:x" both
        // give "x".
        if (!v.empty() && v[0] == ' ') v.remove_prefix(1);
        return v;
    };
    if (auto v = field("event:")) {
        event_ = *v;
    } else if (auto d = field("data:")) {
        if (!data_.empty()) data_ += '\n';
        data_ += *d;
    }
}

// Both builds' streams go through here.
std::optional<ValueEvent> ApplyStreamEvent(json& node, const std::string& kind,
                                           const std::string& data) {
    // An error comes back as a text with a null value and leaves the node as it was; no result at
    // all means there is nothing to tell the listener.
    if (kind == "cancel" || kind == "auth_revoked") return ValueEvent{"stream " + kind, nullptr};
    // Keep-alive ends here. Both callers have by then restarted their silence check, which is all
    // it is needed for.
    if (kind != "put" && kind != "patch") return std::nullopt;
    std::string why;
    json event = engine::ParseJson(data, &why);
    if (event.is_discarded()) return ValueEvent{"event is " + why, nullptr};
    if (!event.is_object() || !event.contains("path") || !event["path"].is_string() ||
        !event.contains("data"))
        return ValueEvent{"event is not valid JSON", nullptr};
    if (!ApplyEvent(node, kind, event["path"].get<std::string>(), std::move(event["data"])))
        return ValueEvent{"event cannot be applied", nullptr};
    // The listener gets the whole node after the change, not just the part that changed.
    return ValueEvent{"", node};
}

namespace {

// The wait before reconnect number `attempt` (0: the first after a good event):
// min(max, first·2^attempt), scaled by a draw from 0.5 to 1.
double BackoffSeconds(const ClientSettings& s, int attempt, std::mt19937& jitter) {
    double wait = s.backoffFirst;
    // With first 1 and max 30, attempt 3 gives 8, so a wait of 4 to 8 seconds. Attempt 6 stops
    // doubling at 32 and is cut to 30, so 15 to 30 seconds. Stopping at the maximum also keeps a
    // large attempt count from overflowing the value.
    for (int i = 0; i < attempt && wait < s.backoffMax; ++i) wait *= 2;
    wait = std::min(wait, s.backoffMax);
    std::uniform_real_distribution<double> share(0.5, 1.0);
    return wait * share(jitter);
}

}  // namespace

#ifndef __EMSCRIPTEN__
// ---- The thread's own state ----

struct Client::Impl {
    // One read in flight. curl keeps this object's address for its callback, so it is held by
    // unique_ptr and stays in place when the vector grows.
    struct Read {
        CURL* easy = nullptr;
        std::string body;
        bool tooBig = false;
        size_t cap = 0;
        std::function<void(const ReadResult&)> done;
    };
    // NOLINTNEXTLINE(bugprone-exception-escape): json's destructor only asserts
    struct Stream {
        // Null while no stream is open; Step and CloseStream go by this.
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        EventStreamReader reader;
        bool failed = false;
        std::string error;
        // Time of the last event of whatever kind, or of opening before the first one.
        double lastEvent = 0;
        // The value as built by the events of this connection; it starts as null each time.
        json node;
    };

    Client& owner;
    CURLM* multi;
    std::vector<std::unique_ptr<Read>> reads;
    Stream stream;
    std::string path;
    std::function<void(const ValueEvent&)> listener;
    // Reconnects scheduled since the last good event, which sets the length of the next wait.
    int attempt = 0;
    // The stream is not opened before this time; 0 means at once.
    double reconnectAt = 0;
    std::mt19937 jitter{std::random_device{}()};

    Impl(Client& c, CURLM* m) : owner(c), multi(m) {}

    // Transfers must leave the multi handle before they are freed. Reads still in flight end here
    // without their callback being called.
    ~Impl() {
        for (auto& r : reads) {
            curl_multi_remove_handle(multi, r->easy);
            curl_easy_cleanup(r->easy);
        }
        CloseStream();
    }

    // Taking fewer bytes than offered makes curl abort the transfer, and tooBig records why. With
    // a cap of 100 and 90 bytes held, a chunk of 10 is taken and one of 20 refused.
    static size_t WriteRead(char* p, size_t size, size_t n, void* self) {
        auto* r = static_cast<Read*>(self);
        if (r->body.size() + size * n > r->cap) {
            r->tooBig = true;
            return 0;
        }
        r->body.append(p, size * n);
        return size * n;
    }

    void StartRead(const std::string& nodePath, std::function<void(const ReadResult&)> done) {
        auto r = std::make_unique<Read>();
        r->easy = curl_easy_init();
        r->cap = owner.settings_.maxBody;
        r->done = std::move(done);
        CommonOptions(r->easy, NodeUrl(owner.settings_, nodePath), owner.settings_);
        curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, &Impl::WriteRead);
        curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, r.get());
        curl_easy_setopt(r->easy, CURLOPT_PRIVATE, r.get());
        curl_multi_add_handle(multi, r->easy);
        reads.push_back(std::move(r));
    }

    void FinishRead(Read& r, CURLcode code) {
        ReadResult result;
        long status = 0;
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        // Tested first, because the abort it caused also arrives as a curl error with a less
        // useful text.
        if (r.tooBig) {
            result.error = "reply larger than the limit";
        } else if (code != CURLE_OK) {
            result.error = curl_easy_strerror(code);
        } else if (status != 200) {
            result.error = "HTTP status " + std::to_string(status);
        } else {
            std::string why;
            result.value = engine::ParseJson(r.body, &why);
            if (result.value.is_discarded()) {
                // A discarded value is swapped for null, so the callback sees an ordinary JSON
                // value even on failure.
                result.value = nullptr;
                result.error = "reply is " + why;
            } else {
                result.ok = true;
            }
        }
        if (r.done) r.done(result);
    }

    // ---- The stream ----

    static size_t WriteStream(char* p, size_t size, size_t n, void* self) {
        auto* impl = static_cast<Impl*>(self);
        return impl->Receive(p, size * n) ? size * n : 0;
    }

    bool Receive(const char* p, size_t n) {
        Stream& s = stream;
        long status = 0;
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
        // Checked before parsing, so the body of an error reply is not read as events.
        if (status != 200) {
            s.failed = true;
            s.error = "stream answered HTTP status " + std::to_string(status);
            return false;
        }
        s.reader.Feed(
            std::string_view(p, n),
            [this](const std::string& kind, const std::string& data) { Dispatch(kind, data); });
        // Measured after Feed, so events completed by this chunk have already gone out and only
        // the unfinished rest counts.
        if (s.reader.Pending() > owner.settings_.maxBody) {
            s.failed = true;
            s.error = "event larger than the limit";
            return false;
        }
        return true;
    }

    void Report(ValueEvent e) {
        if (listener) listener(e);
    }

    void Dispatch(const std::string& kind, const std::string& data) {
        // Set for every kind, so keep-alives alone hold off the silence check in Step.
        stream.lastEvent = Seconds(Clock::now());
        std::optional<ValueEvent> e = ApplyStreamEvent(stream.node, kind, data);
        if (!e) return;
        // A good event ends the back-off: the next drop waits from backoffFirst again.
        if (e->error.empty()) attempt = 0;
        Report(std::move(*e));
    }

    void OpenStream() {
        Stream& s = stream;
        // Clears the old node, half-read event and error. The handles must already have been
        // released by CloseStream, since this overwrites their pointers.
        s = Stream{};
        s.easy = curl_easy_init();
        CommonOptions(s.easy, NodeUrl(owner.settings_, path), owner.settings_);
        s.headers = curl_slist_append(nullptr, "Accept: text/event-stream");
        curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, s.headers);
        curl_easy_setopt(s.easy, CURLOPT_WRITEFUNCTION, &Impl::WriteStream);
        curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(s.easy, CURLOPT_PRIVATE, nullptr);
        s.lastEvent = Seconds(Clock::now());
        curl_multi_add_handle(multi, s.easy);
        ++owner.connections_;
    }

    void CloseStream() {
        if (!stream.easy) return;
        curl_multi_remove_handle(multi, stream.easy);
        curl_easy_cleanup(stream.easy);
        // The header list has to outlive the transfer that uses it, so it goes after the handle.
        curl_slist_free_all(stream.headers);
        stream.easy = nullptr;
        stream.headers = nullptr;
    }

    // After a drop: a capped, jittered, growing wait.
    void ScheduleReconnect() {
        CloseStream();
        reconnectAt = Seconds(Clock::now()) + BackoffSeconds(owner.settings_, attempt, jitter);
        // Counted after the wait is drawn, so the first drop uses attempt 0.
        ++attempt;
    }

    void Done(CURLMsg* msg) {
        CURL* easy = msg->easy_handle;
        if (easy == stream.easy) {
            // A refusal by Receive also shows up as a curl error, so its own text is preferred. A
            // stream the server ended normally matches neither case and is reopened without a
            // report.
            if (stream.failed)
                Report({stream.error, nullptr});
            else if (msg->data.result != CURLE_OK)
                Report({std::string("stream dropped: ") + curl_easy_strerror(msg->data.result),
                        nullptr});
            ScheduleReconnect();
            return;
        }
        for (size_t i = 0; i < reads.size(); ++i) {
            if (reads[i]->easy != easy) continue;
            std::unique_ptr<Read> r = std::move(reads[i]);
            reads.erase(reads.begin() + static_cast<long>(i));
            curl_multi_remove_handle(multi, easy);
            FinishRead(*r, msg->data.result);
            curl_easy_cleanup(easy);
            return;
        }
    }

    // One pass that does not wait: opens a stream that is due, gives up a silent one, moves the
    // transfers on and handles those that ended. Read and stream callbacks run from here.
    void Step() {
        double now = Seconds(Clock::now());
        if (!path.empty() && !stream.easy && now >= reconnectAt) OpenStream();
        // A stream opened just above has a lastEvent no earlier than now, so it cannot count as
        // silent in the same pass. Silence is not reported to the listener.
        if (stream.easy && now - stream.lastEvent > owner.settings_.silentSeconds)
            ScheduleReconnect();
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) Done(msg);
    }
};

// ---- Client ----

Client::Client(ClientSettings settings) : settings_(std::move(settings)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Started last, because Run uses the multi handle from its first line.
    thread_ = std::thread([this] { Run(); });
}

Client::~Client() {
    // The flag is set before the wake-up so that the loop sees it on leaving the poll. The multi
    // handle is freed only after the join, because Impl's destructor still takes transfers out of
    // it on the thread.
    stop_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Only queues the request; the transfer starts on the client's thread. The wake-up is a curl multi
// call that other threads may make, and it spares the request the rest of a poll.
void Client::GetOnce(std::string path, std::function<void(const ReadResult&)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reads_.emplace_back(std::move(path), std::move(done));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Replaces the earlier path and listener. Of two calls made before the thread looks, only the last
// takes effect, and an empty path ends listening.
void Client::Listen(std::string path, std::function<void(const ValueEvent&)> listener) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listenPath_ = std::move(path);
        listener_ = std::move(listener);
        listenChanged_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void Client::Run() {
    Impl impl(*this, static_cast<CURLM*>(multi_));
    while (!stop_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (!reads_.empty()) {
                impl.StartRead(reads_.front().first, std::move(reads_.front().second));
                reads_.pop_front();
            }
            if (listenChanged_) {
                listenChanged_ = false;
                // The old stream is closed before path and listener change, so no event of the old
                // node reaches the new listener. Clearing attempt and reconnectAt lets Step
                // connect at once.
                impl.CloseStream();
                impl.path = listenPath_;
                impl.listener = listener_;
                impl.attempt = 0;
                impl.reconnectAt = 0;
            }
        }
        // Runs without the mutex, so a callback may itself call GetOnce or Listen without a
        // deadlock; the change is picked up in the next round.
        impl.Step();
        if (stop_) break;
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, POLL_MS, nullptr);
    }
}

#else
// ---- The browser build ----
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
            // Drops a late event of a source that has been closed.
            if (streams[id] !== source) return;
            var data = String(event.data);
            var size = lengthBytesUTF8(data);
            // One byte more than the text for its terminator; size leaves that byte out. The
            // buffer is lent for the call only, and finally frees it even when the handler throws.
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
    // This and the counter refer to the Client's own members; the Client owns this object, and
    // reads in flight hold only weak pointers to it.
    const ClientSettings& settings;
    std::atomic<int>& connections;
    std::string path;
    std::function<void(const ValueEvent&)> listener;
    int source = 0;       // the page's EventSource of the listened node (0: none)
    bool opened = false;  // that source has connected
    json node;
    int attempt = 0;
    // Zero means no timer is pending. Both timers carry a bare pointer to this object, so they
    // must be cleared before it goes.
    long reconnectTimer = 0;
    long silenceTimer = 0;
    std::mt19937 jitter{std::random_device{}()};

    BrowserClient(const ClientSettings& s, std::atomic<int>& count)
        : settings(s), connections(count) {}
    // CloseStream also clears the silence timer, which leaves only the reconnect timer to stop
    // here.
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
        // Ids start at 1, so 0 can stand for no source, and a late callback with a closed id finds
        // no entry in Streams.
        static int lastId = 0;
        int id = ++lastId;
        std::string url = NodeUrl(settings, path);
        node = nullptr;
        opened = false;
        ++connections;
        // Without EventSource this is reported once per call and no retry is scheduled.
        if (!vormix_rtdb_open(id, url.c_str())) {
            Report({"the browser has no event stream", nullptr});
            return;
        }
        source = id;
        // Events arrive only after control is back with the page, so registering after opening
        // misses none.
        Streams()[id] = this;
        // Armed before the first event too, so a connection that hangs while opening is also given
        // up.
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
        // Replaces a pending timer, so that two cannot each open a stream.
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
            // Scheduled before the report: a listener that calls Listen in reply cancels this
            // timer and its new stream stays. The other way round, the new stream would be closed
            // here.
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
    // Kind 0, a plain message, passes this test: its empty name changes no value, but it restarts
    // the silence timer.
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
    // Weak, so a slow reply does not keep the client alive and OnReadEnd can tell that it has
    // gone.
    std::weak_ptr<BrowserClient> client;
    // A copy, because the settings may be gone when the reply comes.
    size_t maxBody = 0;
    std::function<void(const ReadResult&)> done;
};

void OnReadEnd(emscripten_fetch_t* fetch) {
    // Success and failure both end here, and this takes back the object GetOnce allocated, so it
    // is freed on either way out.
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
    // Closed only after parsing, because the reply bytes belong to the fetch.
    emscripten_fetch_close(fetch);
    if (!read->client.expired() && read->done) read->done(r);
}
}  // namespace

// BrowserClient is given the member settings_, as the parameter has been moved from and ends with
// the constructor.
Client::Client(ClientSettings settings)
    : settings_(std::move(settings)),
      web_(std::make_shared<BrowserClient>(settings_, connections_)) {}

// Releasing web_ closes the stream, stops the timers and makes the weak pointers of pending reads
// expire.
Client::~Client() = default;

void Client::GetOnce(std::string path, std::function<void(const ReadResult&)> done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Here the limit covers the whole request, while the desktop applies it to connecting only.
    attr.timeoutMSecs = static_cast<unsigned long>(settings_.connectSeconds * 1000);
    attr.userData = new PendingRead{web_, settings_.maxBody, std::move(done)};
    attr.onsuccess = OnReadEnd;
    attr.onerror = OnReadEnd;
    std::string url = NodeUrl(settings_, path);
    // When no fetch was started, OnReadEnd will not run, so the request object is taken back here
    // and the failure reported before GetOnce returns.
    if (!emscripten_fetch(&attr, url.c_str())) {
        std::unique_ptr<PendingRead> read(static_cast<PendingRead*>(attr.userData));
        if (read->done) read->done(ReadResult{false, nullptr, "the browser refused the request"});
    }
}

void Client::Listen(std::string path, std::function<void(const ValueEvent&)> listener) {
    BrowserClient& impl = *web_;
    // Takes effect at once: the old stream and any pending reconnect are ended before the path
    // changes, so a single stream remains. With an empty path OpenStream does nothing, which ends
    // listening.
    impl.CloseStream();
    if (impl.reconnectTimer) emscripten_clear_timeout(impl.reconnectTimer);
    impl.reconnectTimer = 0;
    impl.path = std::move(path);
    impl.listener = std::move(listener);
    impl.attempt = 0;
    impl.OpenStream();
}

// There is no thread to run a loop; page callbacks and timers drive the client.
void Client::Run() {}
#endif

}  // namespace sdk::rtdb
