#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/net/HttpTransfer.h"

// What both backends share: the request object, the bookkeeping of the active list, how an
// ended transfer is logged and reported, and the URL helpers. The transfers themselves are in
// engine/net/desktop (libcurl) and engine/net/web (the browser's fetch).

namespace engine {

namespace {

constexpr size_t LOGGED_URL = 200;  // a long URL is cut in the log line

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
    if (!IsWebUrl(t->url)) End(*t, "not an http or https URL");
    return t;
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
