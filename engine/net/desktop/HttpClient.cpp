// HttpClient's desktop backend: one libcurl multi handle, driven from the main loop.
#include <curl/curl.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpTransfer.h"
#include "engine/net/desktop/Curl.h"

namespace engine {

// libcurl writes into errorText while the transfer runs, so the buffer must live as long as the
// easy handle. Nothing here frees the handle: Release does.
struct HttpBackendTransfer {
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

HttpTransfer::HttpTransfer() = default;
HttpTransfer::~HttpTransfer() = default;

namespace {

// libcurl calls this for each piece of the body that arrives. With maxBody 1000 and 900 bytes
// held, a piece of 100 still fits, while one of 200 sets overCap and is dropped whole.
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
    CURL* e = t.backend->easy;
    curl::WebOptions(e, t.url, HttpLimits::CONNECT_MS);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, HttpLimits::TOTAL_MS);
    // This stops a reply whose declared length is over the cap before its body is read; OnBody
    // counts the bytes of one that declares none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.backend->errorText);
    // Poll gets the transfer back from this pointer when libcurl reports only the easy handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "vormix");
}

}  // namespace

HttpClient::HttpClient() {
    curl::GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) Log("http: libcurl cannot start; every request will fail");
}

// A failure while ending a transfer here can only be running out of memory, which ends the
// program anyway; there is nothing to recover.
// NOLINTNEXTLINE(bugprone-exception-escape)
HttpClient::~HttpClient() {
    // Closing ends every transfer now: connections are dropped, nobody waits for a reply.
    for (auto& t : std::vector(active_)) End(*t, "closed");
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequest HttpClient::Get(std::string url, size_t maxBody) {
    std::shared_ptr<HttpTransfer> t = Track(std::move(url), maxBody);
    // An URL that Track turned down comes back as an ended request, so the caller reads its error
    // in the usual way.
    if (t->done) return HttpRequest(std::move(t));
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        End(*t, "libcurl is not available");
    } else {
        t->backend = std::make_unique<HttpBackendTransfer>();
        t->backend->easy = easy;
        Configure(*t);
        // Adding the handle moves no data yet; curl_multi_perform in Poll does that.
        if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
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
        // Finish frees the easy handle, and the message dies with it, so the result code is passed
        // by value and msg is not read afterwards.
        if (t) Finish(*t, msg->data.result);
    }
}

// The order of the tests matters: a body cut off by OnBody arrives as a plain write error, so
// overCap is checked before the code. A 404 arrives as CURLE_OK and is caught by the status test.
void HttpClient::Finish(HttpTransfer& t, int curlCode) {
    long status = 0;
    // The status must be read before End, which frees the handle.
    curl_easy_getinfo(t.backend->easy, CURLINFO_RESPONSE_CODE, &status);
    t.result.status = static_cast<int>(status);
    auto code = static_cast<CURLcode>(curlCode);
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED)
        End(t, "reply over " + std::to_string(t.maxBody) + " bytes");
    else if (code != CURLE_OK)
        End(t, t.backend->errorText[0] ? t.backend->errorText : curl_easy_strerror(code));
    else if (status < 200 || status > 299)
        End(t, "HTTP status " + std::to_string(status));
    else
        End(t, {});
}

void HttpClient::Release(HttpTransfer& t) {
    if (t.backend && t.backend->easy) {
        // The easy handle has to leave the multi handle before it is cleaned up. Setting it to
        // null afterwards makes a second Release skip this block.
        if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.backend->easy);
        curl_easy_cleanup(t.backend->easy);
        t.backend->easy = nullptr;
    }
    t.done = true;
    t.owner = nullptr;
}

}  // namespace engine
