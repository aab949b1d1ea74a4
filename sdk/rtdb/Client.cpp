#include "sdk/rtdb/Client.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace sdk::rtdb {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The longest the thread sleeps in one poll: a stop is noticed at once through the wake-up,
// this only bounds the silent-stream and reconnect checks.
constexpr int POLL_MS = 50;

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

#ifndef __EMSCRIPTEN__
void CommonOptions(CURL* easy, const std::string& url, const ClientSettings& s) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectSeconds * 1000));
}

#endif

std::string NodeUrl(const ClientSettings& s, const std::string& path) {
    return s.url + "/" + path + ".json";
}

// Splits "/a/b" into a JSON pointer; nullopt when it is not a path.
std::optional<json::json_pointer> Pointer(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string p = path == "/" ? "" : path;
    if (!p.empty() && p.back() == '/') p.pop_back();
    // Keys may hold the pointer's escape characters.
    std::string escaped;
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

void RemoveAt(json& node, const json::json_pointer& at) {
    if (at.empty()) {
        node = nullptr;
        return;
    }
    if (!node.contains(at.parent_pointer())) return;
    json& parent = node[at.parent_pointer()];
    if (parent.is_object()) parent.erase(at.back());
}

void SetAt(json& node, const json::json_pointer& at, const json& data) {
    if (data.is_null()) return RemoveAt(node, at);
    // A value on the way to the path gives way to a map, as the database does.
    json* cur = &node;
    std::vector<std::string> keys;
    for (json::json_pointer p = at; !p.empty(); p = p.parent_pointer())
        keys.insert(keys.begin(), p.back());
    for (const std::string& key : keys) {
        if (!cur->is_object()) *cur = json::object();
        cur = &(*cur)[key];
    }
    *cur = data;
}

}  // namespace

bool ApplyEvent(json& node, const std::string& kind, const std::string& path, const json& data) {
    auto at = Pointer(path);
    if (!at) return false;
    if (kind == "put") {
        SetAt(node, *at, data);
        return true;
    }
    if (kind == "patch") {
        if (!data.is_object()) return false;
        for (auto& [key, value] : data.items()) SetAt(node, *at / key, value);
        return true;
    }
    return false;
}

#ifndef __EMSCRIPTEN__
// ---- The thread's own state ----

struct Client::Impl {
    struct Read {
        CURL* easy = nullptr;
        std::string body;
        bool tooBig = false;
        size_t cap = 0;
        std::function<void(const ReadResult&)> done;
    };
    // NOLINTNEXTLINE(bugprone-exception-escape): json's destructor only asserts
    struct Stream {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string buffer;
        std::string event;
        std::string data;
        bool failed = false;
        std::string error;
        double lastEvent = 0;
        json node;
    };

    Client& owner;
    CURLM* multi;
    std::vector<std::unique_ptr<Read>> reads;
    Stream stream;
    std::string path;
    std::function<void(const ValueEvent&)> listener;
    int attempt = 0;
    double reconnectAt = 0;
    std::mt19937 jitter{std::random_device{}()};

    Impl(Client& c, CURLM* m) : owner(c), multi(m) {}

    ~Impl() {
        for (auto& r : reads) {
            curl_multi_remove_handle(multi, r->easy);
            curl_easy_cleanup(r->easy);
        }
        CloseStream();
    }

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
        if (r.tooBig) {
            result.error = "reply larger than the limit";
        } else if (code != CURLE_OK) {
            result.error = curl_easy_strerror(code);
        } else if (status != 200) {
            result.error = "HTTP status " + std::to_string(status);
        } else {
            result.value = json::parse(r.body, nullptr, false);
            if (result.value.is_discarded()) {
                result.value = nullptr;
                result.error = "reply is not valid JSON";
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
        if (status != 200) {
            s.failed = true;
            s.error = "stream answered HTTP status " + std::to_string(status);
            return false;
        }
        s.buffer.append(p, n);
        size_t start = 0;
        for (size_t nl; (nl = s.buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = s.buffer.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Line(line);
        }
        s.buffer.erase(0, start);
        if (s.buffer.size() + s.data.size() > owner.settings_.maxBody) {
            s.failed = true;
            s.error = "event larger than the limit";
            return false;
        }
        return true;
    }

    void Line(const std::string& line) {
        Stream& s = stream;
        if (line.empty()) {
            Dispatch(s.event, s.data);
            s.event.clear();
            s.data.clear();
            return;
        }
        auto field = [&](const char* name) -> std::optional<std::string> {
            size_t len = std::char_traits<char>::length(name);
            if (line.compare(0, len, name) != 0) return std::nullopt;
            std::string v = line.substr(len);
            if (!v.empty() && v[0] == ' ') v.erase(0, 1);
            return v;
        };
        if (auto v = field("event:"))
            s.event = *v;
        else if (auto d = field("data:"))
            s.data += s.data.empty() ? *d : "\n" + *d;
    }

    void Report(ValueEvent e) {
        if (listener) listener(e);
    }

    void Dispatch(const std::string& kind, const std::string& data) {
        if (kind.empty() && data.empty()) return;
        stream.lastEvent = Seconds(Clock::now());
        if (kind == "keep-alive") return;
        if (kind == "cancel" || kind == "auth_revoked") {
            Report({"stream " + kind, nullptr});
            return;
        }
        if (kind != "put" && kind != "patch") return;
        json event = json::parse(data, nullptr, false);
        if (event.is_discarded() || !event.is_object() || !event.contains("path") ||
            !event["path"].is_string() || !event.contains("data")) {
            Report({"event is not valid JSON", nullptr});
            return;
        }
        if (!ApplyEvent(stream.node, kind, event["path"].get<std::string>(), event["data"])) {
            Report({"event cannot be applied", nullptr});
            return;
        }
        attempt = 0;
        Report({"", stream.node});
    }

    void OpenStream() {
        Stream& s = stream;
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
        curl_slist_free_all(stream.headers);
        stream.easy = nullptr;
        stream.headers = nullptr;
    }

    // After a drop: wait min(max, first·2^attempt), scaled by a draw from 0.5 to 1.
    void ScheduleReconnect() {
        CloseStream();
        const ClientSettings& st = owner.settings_;
        double wait = st.backoffFirst;
        for (int i = 0; i < attempt && wait < st.backoffMax; ++i) wait *= 2;
        wait = std::min(wait, st.backoffMax);
        std::uniform_real_distribution<double> share(0.5, 1.0);
        reconnectAt = Seconds(Clock::now()) + wait * share(jitter);
        ++attempt;
    }

    void Done(CURLMsg* msg) {
        CURL* easy = msg->easy_handle;
        if (easy == stream.easy) {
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

    void Step() {
        double now = Seconds(Clock::now());
        if (!path.empty() && !stream.easy && now >= reconnectAt) OpenStream();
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
    thread_ = std::thread([this] { Run(); });
}

Client::~Client() {
    stop_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void Client::GetOnce(std::string path, std::function<void(const ReadResult&)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reads_.emplace_back(std::move(path), std::move(done));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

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
                impl.CloseStream();
                impl.path = listenPath_;
                impl.listener = listener_;
                impl.attempt = 0;
                impl.reconnectAt = 0;
            }
        }
        impl.Step();
        if (stop_) break;
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, POLL_MS, nullptr);
    }
}

#else
// ---- The browser build ----
// No threads there: a one-time read is the browser's fetch, whose completion runs between
// frames on the page's thread. The live stream is not built for the browser yet: a Listen
// reports that as an error event, and the game goes on with the values it has.
namespace {
struct PendingRead {
    std::function<void(const ReadResult&)> done;
};

void OnReadEnd(emscripten_fetch_t* fetch) {
    std::unique_ptr<PendingRead> read(static_cast<PendingRead*>(fetch->userData));
    ReadResult r;
    if (fetch->status < 200 || fetch->status > 299) {
        r.error = fetch->status == 0 ? "no reply (network error, time-out or CORS)"
                                     : "HTTP status " + std::to_string(fetch->status);
    } else {
        r.value = json::parse(fetch->data, fetch->data + fetch->numBytes, nullptr, false);
        r.ok = !r.value.is_discarded();
        if (!r.ok) r.error = "the reply is not valid JSON";
    }
    emscripten_fetch_close(fetch);
    if (read->done) read->done(r);
}
}  // namespace

Client::Client(ClientSettings settings) : settings_(std::move(settings)) {}

Client::~Client() = default;

void Client::GetOnce(std::string path, std::function<void(const ReadResult&)> done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings_.connectSeconds * 1000);
    attr.userData = new PendingRead{std::move(done)};
    attr.onsuccess = OnReadEnd;
    attr.onerror = OnReadEnd;
    std::string url = NodeUrl(settings_, path);
    if (!emscripten_fetch(&attr, url.c_str())) {
        std::unique_ptr<PendingRead> read(static_cast<PendingRead*>(attr.userData));
        if (read->done) read->done(ReadResult{false, nullptr, "the browser refused the request"});
    }
}

void Client::Listen(std::string path, std::function<void(const ValueEvent&)> listener) {
    listenPath_ = std::move(path);
    listener_ = std::move(listener);
    if (listener_)
        listener_(ValueEvent{"the live stream is not available in the browser build", {}});
}

void Client::Run() {}
#endif

}  // namespace sdk::rtdb
