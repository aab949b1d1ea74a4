// The realtime database client's desktop backend: libcurl on a thread of its own.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/Json.h"
#include "engine/net/desktop/Curl.h"
#include "sdk/rtdb/Client.h"
#include "sdk/rtdb/ClientShared.h"

namespace sdk::rtdb {
namespace {

using detail::BackoffSeconds;
using detail::NodeUrl;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The longest the thread sleeps in one poll: a stop is noticed at once through the wake-up,
// this only bounds the silent-stream and reconnect checks.
constexpr int POLL_MS = 50;

// The steady clock's zero point is arbitrary, so these values only mean something when compared
// with each other. A deadline of 0 counts as already past.
double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

void CommonOptions(CURL* easy, const std::string& url, const ClientSettings& s) {
    engine::curl::WebOptions(easy, url, static_cast<long>(s.connectSeconds * 1000));
}

}  // namespace

// ---- The thread's own state ----

struct Client::Impl {
    // Held through a unique_ptr because curl keeps its address as the write target: the address
    // must not move when the vector of reads grows or shrinks.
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
        EventStreamReader reader;
        bool failed = false;
        std::string error;
        // Set when the stream opens and by every event, keep-alives included; the silence limit is
        // measured from here.
        double lastEvent = 0;
        json node;
    };

    Client& owner;
    // Borrowed from the client, which frees it only after the thread has ended.
    CURLM* multi;
    std::vector<std::unique_ptr<Read>> reads;
    Stream stream;
    std::string path;
    std::function<void(const ValueEvent&)> listener;
    // Reconnects scheduled since the last good event; sets the exponent of the back-off.
    int attempt = 0;
    double reconnectAt = 0;
    std::mt19937 jitter{std::random_device{}()};

    Impl(Client& c, CURLM* m) : owner(c), multi(m) {}

    // Runs on the client's thread as Run returns. Each easy handle leaves the multi handle before
    // it is freed, and reads still under way end without their completion being called.
    ~Impl() {
        for (auto& r : reads) {
            curl_multi_remove_handle(multi, r->easy);
            curl_easy_cleanup(r->easy);
        }
        CloseStream();
    }

    static size_t WriteRead(char* p, size_t size, size_t n, void* self) {
        auto* r = static_cast<Read*>(self);
        // Checked before appending, so the body never grows past the cap. Returning 0 for a
        // non-empty piece makes curl abort the transfer, and the flag tells FinishRead why.
        if (r->body.size() + size * n > r->cap) {
            r->tooBig = true;
            return 0;
        }
        r->body.append(p, size * n);
        return size * n;
    }

    // Only registers the transfer; the next Step moves it along. No completion can run in here,
    // which matters because Run calls this while holding the client's mutex.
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
        // Must come before the check of the curl code: a read aborted for its size also ends with
        // a curl error, whose text would hide the real cause.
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
                // The caller gets a plain null here, not the parser's discarded marker.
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
        // Looked up for every piece, so the body of an error answer never reaches the event
        // reader.
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            s.failed = true;
            s.error = "stream answered HTTP status " + std::to_string(status);
            return false;
        }
        s.reader.Feed(
            std::string_view(p, n),
            [this](const std::string& kind, const std::string& data) { Dispatch(kind, data); });
        // Measured after the finished events were dispatched, so the limit applies to the one
        // event still being read, not to the total a long-lived stream has received.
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
        stream.lastEvent = Seconds(Clock::now());
        std::optional<ValueEvent> e = ApplyStreamEvent(stream.node, kind, data);
        if (!e) return;
        // Only a change that was applied resets the back-off. Keep-alives return above and errors
        // skip this, so a server that accepts connections but sends nothing usable is retried ever
        // more slowly.
        if (e->error.empty()) attempt = 0;
        Report(std::move(*e));
    }

    void OpenStream() {
        Stream& s = stream;
        // Drops the old node and any half-read event, as the new connection sends the whole node
        // again. The previous handle must be closed by now, or it would leak; Step opens only when
        // there is none.
        s = Stream{};
        s.easy = curl_easy_init();
        CommonOptions(s.easy, NodeUrl(owner.settings_, path), owner.settings_);
        s.headers = curl_slist_append(nullptr, "Accept: text/event-stream");
        curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, s.headers);
        curl_easy_setopt(s.easy, CURLOPT_WRITEFUNCTION, &Impl::WriteStream);
        curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(s.easy, CURLOPT_PRIVATE, nullptr);
        // Starts the silence limit at the opening, so a connection that never delivers an event
        // also runs into it.
        s.lastEvent = Seconds(Clock::now());
        curl_multi_add_handle(multi, s.easy);
        ++owner.connections_;
    }

    void CloseStream() {
        if (!stream.easy) return;
        curl_multi_remove_handle(multi, stream.easy);
        curl_easy_cleanup(stream.easy);
        // Freed last because curl does not copy the header list: it has to outlive the transfer.
        curl_slist_free_all(stream.headers);
        stream.easy = nullptr;
        stream.headers = nullptr;
    }

    // After a drop: a capped, jittered, growing wait.
    void ScheduleReconnect() {
        CloseStream();
        // With the default settings the waits are 0.5 to 1 s, then 1 to 2 s, then 2 to 4 s; from
        // attempt 6 on (64 capped to 60) they stay at 30 to 60 s.
        reconnectAt = Seconds(Clock::now()) + BackoffSeconds(owner.settings_, attempt, jitter);
        ++attempt;
    }

    void Done(CURLMsg* msg) {
        CURL* easy = msg->easy_handle;
        if (easy == stream.easy) {
            // Comes first because a refused piece also ends in a curl error, and the stored text
            // is more exact. A stream the server ends normally reports nothing and just
            // reconnects.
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
        // An empty path means nothing is listened to, so no stream opens.
        if (!path.empty() && !stream.easy && now >= reconnectAt) OpenStream();
        if (stream.easy && now - stream.lastEvent > owner.settings_.silentSeconds)
            ScheduleReconnect();
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        // One perform can finish several transfers, so the queue is drained.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) Done(msg);
    }
};

// ---- Client ----

Client::Client(ClientSettings settings) : settings_(std::move(settings)) {
    engine::curl::GlobalInit();
    multi_ = curl_multi_init();
    // Started last, since Run reads multi_ at once.
    thread_ = std::thread([this] { Run(); });
}

Client::~Client() {
    // Must not run from a completion or listener, as a thread cannot join itself. The join comes
    // before the cleanup because Run's Impl still detaches its handles from the multi handle.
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
            // Held only to take over the requests. Callbacks run later in Step, without the lock,
            // so they may call GetOnce or Listen themselves.
            std::lock_guard<std::mutex> lock(mutex_);
            while (!reads_.empty()) {
                impl.StartRead(reads_.front().first, std::move(reads_.front().second));
                reads_.pop_front();
            }
            // Several Listen calls between two passes collapse into the last one.
            if (listenChanged_) {
                listenChanged_ = false;
                impl.CloseStream();
                impl.path = listenPath_;
                impl.listener = listener_;
                impl.attempt = 0;
                // Lets the next Step connect at once, without waiting out the old path's back-off.
                impl.reconnectAt = 0;
            }
        }
        impl.Step();
        if (stop_) break;
        // Sleeps until a socket is ready, a wake-up arrives or POLL_MS has passed.
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, POLL_MS, nullptr);
    }
}

}  // namespace sdk::rtdb
