/*
 * Runs HTTP GET requests without blocking the frame, through libcurl on the desktop and the
 * browser's fetch under Emscripten. Get creates a shared HttpTransfer, held by both the client's
 * active_ list and the returned HttpRequest; Poll, called once per frame, finds those that have
 * ended and hands them to Finish, which judges the reply and calls End. End records the outcome,
 * logs failures and drops the transfer from active_. Destroying a request early cancels its
 * transfer, while destroying the client ends those still active, so neither side keeps a pointer
 * to the other.
 */
#include "engine/net/HttpClient.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"

namespace engine {

/// One transfer: the easy handle and what has come back so far.
struct HttpTransfer {
    // Not an owning pointer: End and Cancel clear it, so a request that outlives the client does
    // not call back into it.
    HttpClient* owner = nullptr;  // null once ended
#ifdef __EMSCRIPTEN__
    emscripten_fetch_t* fetch = nullptr;  // the browser's request while it runs
    bool fetchEnded = false;              // the browser reported its end; Poll finishes it
#else
    CURL* easy = nullptr;
#endif
    std::string url;
    size_t maxBody = 0;
    // Tells a write error provoked by OnBody apart from other write errors, so that Finish can
    // name the size limit as the cause.
    bool overCap = false;
    bool done = false;
    HttpResult result;
#ifndef __EMSCRIPTEN__
    // libcurl writes here while the easy handle lives, so the transfer must not be freed before
    // Release has cleaned up the handle.
    char errorText[CURL_ERROR_SIZE] = {};
#endif
};

namespace {

constexpr size_t LOGGED_URL = 200;  // a long URL is cut in the log line

#ifndef __EMSCRIPTEN__
void GlobalInit() {
    // The function-local static makes curl_global_init run once, however many clients are created.
    static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)once;
}

// libcurl calls this for each piece of the body. The size is tested before appending, so the
// stored body never exceeds maxBody: with a limit of 100 and 90 bytes held, a piece of 10 is
// accepted and one of 11 ends the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    size_t n = size * count;
    if (t->result.body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    t->result.body.append(data, n);
    return n;
}

void Configure(HttpTransfer& t) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Both the first URL and the redirects are restricted, since a server could otherwise redirect
    // to another scheme that libcurl supports.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, HttpLimits::MAX_REDIRECTS);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, HttpLimits::CONNECT_MS);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, HttpLimits::TOTAL_MS);
    // This lets libcurl stop early when the server announces too large a size; OnBody still counts
    // the bytes for replies that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    // Poll gets only the easy handle back from libcurl and finds the transfer through this
    // pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "vormix");
}

#endif

std::string ShortUrl(const std::string& url) {
    return url.size() <= LOGGED_URL ? url : url.substr(0, LOGGED_URL) + "...";
}

void Report(const HttpTransfer& t) {
    if (!Events::Enabled()) return;
    nlohmann::json fields{{"url", t.url}, {"status", t.result.status}};
    if (!t.result.ok()) fields["error"] = t.result.error;
    Events::Emit("http", std::move(fields));
}

}  // namespace

// ---- HttpRequest ----

HttpRequest::HttpRequest(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}

HttpRequest::~HttpRequest() {
    // A finished transfer has nothing left to cancel. Otherwise this request's own reference keeps
    // the transfer alive while Cancel removes it from active_.
    if (transfer_ && !transfer_->done && transfer_->owner) transfer_->owner->Cancel(*transfer_);
}

bool HttpRequest::done() const {
    return !transfer_ || transfer_->done;
}

HttpResult HttpRequest::TakeResult() {
    if (!transfer_) return {0, {}, "no request"};
    // The result is moved out, so it should be taken once; a later call finds only what the move
    // left behind.
    return std::move(transfer_->result);
}

void HttpRequest::await_suspend(TaskHandle h) noexcept {
    // The waiting condition holds its own reference to the transfer, so it does not depend on this
    // HttpRequest object staying in place.
    std::shared_ptr<HttpTransfer> t = transfer_;
    WaitUntil{[t] { return t->done; }}.await_suspend(h);
}

// ---- HttpClient ----

std::shared_ptr<HttpTransfer> HttpClient::Track(std::string url, size_t maxBody) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = std::move(url);
    t->maxBody = maxBody;
    t->owner = this;
    active_.push_back(t);
    // A bad URL fails at once, before any handle exists. End removes the transfer from active_
    // again, and the local pointer keeps it alive for Get, which sees done and returns a finished
    // request.
    if (!IsWebUrl(t->url)) End(*t, "not an http or https URL");
    return t;
}

#ifndef __EMSCRIPTEN__
HttpClient::HttpClient() {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) Log("http: libcurl cannot start; every request will fail");
}

// A failure while ending a transfer here can only be running out of memory, which ends the
// program anyway; there is nothing to recover.
// NOLINTNEXTLINE(bugprone-exception-escape)
HttpClient::~HttpClient() {
    // Closing ends every transfer now: connections are dropped, nobody waits for a reply.
    for (auto& t : std::vector(active_)) End(*t, "closed");
    // The easy handles have to be removed before the multi handle is cleaned up, which the loop
    // above does through End. It walks a copy because End erases from active_.
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequest HttpClient::Get(std::string url, size_t maxBody) {
    std::shared_ptr<HttpTransfer> t = Track(std::move(url), maxBody);
    if (t->done) return HttpRequest(std::move(t));
    if (!multi_ || !(t->easy = curl_easy_init())) {
        End(*t, "libcurl is not available");
    } else {
        Configure(*t);
        if (curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy) != CURLM_OK)
            End(*t, "libcurl refused the request");
    }
    return HttpRequest(std::move(t));
}

void HttpClient::Poll() {
    if (!multi_ || active_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpTransfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The result code is passed by value because Finish leads to Release, and removing the
        // easy handle invalidates msg.
        if (t) Finish(*t, msg->data.result);
    }
}

void HttpClient::Finish(HttpTransfer& t, int curlCode) {
    long status = 0;
    // The status has to be read before End, which destroys the easy handle. It stays 0 when no
    // response arrived.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.result.status = static_cast<int>(status);
    auto code = static_cast<CURLcode>(curlCode);
    // The size limit is tested first because OnBody's refusal also shows up as a libcurl error,
    // whose text would hide the real reason. The HTTP status needs its own test, since libcurl
    // counts a delivered 404 page as a success.
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED)
        End(t, "reply over " + std::to_string(t.maxBody) + " bytes");
    else if (code != CURLE_OK)
        End(t, t.errorText[0] ? t.errorText : curl_easy_strerror(code));
    else if (status < 200 || status > 299)
        End(t, "HTTP status " + std::to_string(status));
    else
        End(t, {});
}

// The first ending wins and later calls do nothing. A failure discards the body, so a partial
// reply or an error page is not passed on, but the status is kept.
void HttpClient::End(HttpTransfer& t, std::string error) {
    if (t.done) return;
    Release(t);
    t.result.error = std::move(error);
    if (!t.result.ok()) {
        t.result.body.clear();
        Log("http: GET " + ShortUrl(t.url) + ": " + t.result.error);
    }
    Report(t);
    std::erase_if(active_, [&t](const auto& p) { return p.get() == &t; });
}

// Unlike End, this writes no log line and emits no event.
void HttpClient::Cancel(HttpTransfer& t) {
    Release(t);
    t.result.error = "cancelled";
    std::erase_if(active_, [&t](const auto& p) { return p.get() == &t; });
}

// The easy handle must leave the multi handle before it is cleaned up. With no handle, as after a
// rejected URL, only the flags change.
void HttpClient::Release(HttpTransfer& t) {
    if (t.easy) {
        if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    t.done = true;
    t.owner = nullptr;
}
#else
// The browser build: the browser's own fetch (emscripten_fetch), which calls back between
// frames. The browser follows redirects itself (up to its own limit) and sends a cross-origin
// request only to a server that allows it (CORS).
namespace {
// What a browser callback finds: the transfer, unless its request was dropped meanwhile.
struct FetchLink {
    // Weak, so that a pending browser callback does not keep a dropped transfer alive.
    std::weak_ptr<HttpTransfer> transfer;
};

void OnFetchEnd(emscripten_fetch_t* fetch) {
    auto* link = static_cast<FetchLink*>(fetch->userData);
    std::shared_ptr<HttpTransfer> t = link->transfer.lock();
    // The link belongs to the callback and is freed whether or not the transfer still exists.
    delete link;
    if (!t || t->done || t->fetch != fetch || !t->owner) {
        emscripten_fetch_close(fetch);
        return;
    }
    t->fetchEnded = true;
}
}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    for (auto& t : std::vector(active_)) End(*t, "closed");
}

HttpRequest HttpClient::Get(std::string url, size_t maxBody) {
    std::shared_ptr<HttpTransfer> t = Track(std::move(url), maxBody);
    if (t->done) return HttpRequest(std::move(t));
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = HttpLimits::TOTAL_MS;
    attr.userData = new FetchLink{t};
    attr.onsuccess = OnFetchEnd;
    attr.onerror = OnFetchEnd;
    t->fetch = emscripten_fetch(&attr, t->url.c_str());
    if (!t->fetch) End(*t, "the browser refused the request");
    return HttpRequest(std::move(t));
}

void HttpClient::Poll() {
    // The browser moves transfers on by itself and reports their ends between frames; they
    // are finished here, in the frame, as the desktop's are.
    for (auto& t : std::vector(active_))
        if (t->fetchEnded && !t->done) Finish(*t, 0);
}

void HttpClient::Finish(HttpTransfer& t, int) {
    emscripten_fetch_t* f = t.fetch;
    t.result.status = f->status;
    // The browser delivers the reply as a whole, so its size is compared here instead of piece by
    // piece.
    if (f->numBytes > t.maxBody) {
        End(t, "reply over " + std::to_string(t.maxBody) + " bytes");
    } else if (f->status == 0) {
        End(t, f->statusText[0] ? f->statusText : "no reply (network error, time-out or CORS)");
    } else if (f->status < 200 || f->status > 299) {
        End(t, "HTTP status " + std::to_string(f->status));
    } else {
        // The body must be copied before End, which closes the fetch and frees its data.
        t.result.body.assign(f->data, static_cast<size_t>(f->numBytes));
        End(t, {});
    }
}

void HttpClient::End(HttpTransfer& t, std::string error) {
    if (t.done) return;
    // Closing an unfinished fetch calls onerror at once. As t.fetch, done and owner are still
    // unchanged then, OnFetchEnd only frees its link and sets fetchEnded instead of closing the
    // fetch a second time. Cancel relies on the same order.
    if (t.fetch) {
        emscripten_fetch_close(t.fetch);
        t.fetch = nullptr;
    }
    t.result.error = std::move(error);
    if (!t.result.ok()) {
        t.result.body.clear();
        Log("http: GET " + ShortUrl(t.url) + ": " + t.result.error);
    }
    t.done = true;
    t.owner = nullptr;
    Report(t);
    std::erase_if(active_, [&t](const auto& p) { return p.get() == &t; });
}

void HttpClient::Cancel(HttpTransfer& t) {
    if (t.fetch) {
        emscripten_fetch_close(t.fetch);  // aborts the browser's request
        t.fetch = nullptr;
    }
    t.done = true;
    t.owner = nullptr;
    t.result.error = "cancelled";
    std::erase_if(active_, [&t](const auto& p) { return p.get() == &t; });
}
#endif

bool IsWebUrl(std::string_view url) {
    auto starts = [url](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // Nothing that a terminal or a parser would take for more than one argument or a control.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7F) return false;
    return true;
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "a b" gives "a%20b" and "é"
// gives "%C3%A9". Reserved characters such as "/" and "&" are escaped too, so pass single values,
// not whole URLs.
std::string UrlEncode(std::string_view value) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Without the cast, a byte above 0x7F could be negative, which isalnum does not accept and
        // which would index HEX out of range.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace engine
