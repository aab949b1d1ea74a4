// HttpClient's browser backend: the browser's own fetch (emscripten_fetch), which calls back
// between frames. The browser follows redirects itself (up to its own limit) and sends a
// cross-origin request only to a server that allows it (CORS).
#include <emscripten/fetch.h>

#include <cstdio>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpTransfer.h"

namespace engine {

struct HttpBackendTransfer {
    emscripten_fetch_t* fetch = nullptr;  // the browser's request while it runs
    bool fetchEnded = false;              // the browser reported its end; Poll finishes it
};

HttpTransfer::HttpTransfer() = default;
HttpTransfer::~HttpTransfer() = default;

namespace {

// What a browser callback finds: the transfer, unless its request was dropped meanwhile.
struct FetchLink {
    std::weak_ptr<HttpTransfer> transfer;
};

void OnFetchEnd(emscripten_fetch_t* fetch) {
    auto* link = static_cast<FetchLink*>(fetch->userData);
    std::shared_ptr<HttpTransfer> t = link->transfer.lock();
    delete link;
    if (!t || t->done || !t->backend || t->backend->fetch != fetch || !t->owner) {
        emscripten_fetch_close(fetch);
        return;
    }
    t->backend->fetchEnded = true;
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
    t->backend = std::make_unique<HttpBackendTransfer>();
    t->backend->fetch = emscripten_fetch(&attr, t->url.c_str());
    if (!t->backend->fetch) End(*t, "the browser refused the request");
    return HttpRequest(std::move(t));
}

void HttpClient::Poll() {
    // The browser moves transfers on by itself and reports their ends between frames; they
    // are finished here, in the frame, as the desktop's are.
    for (auto& t : std::vector(active_))
        if (!t->done && t->backend && t->backend->fetchEnded) Finish(*t, 0);
}

void HttpClient::Finish(HttpTransfer& t, int /*curlCode*/) {
    emscripten_fetch_t* f = t.backend->fetch;
    t.result.status = f->status;
    if (f->numBytes > t.maxBody) {
        End(t, "reply over " + std::to_string(t.maxBody) + " bytes");
    } else if (f->status == 0) {
        End(t, f->statusText[0] ? f->statusText : "no reply (network error, time-out or CORS)");
    } else if (f->status < 200 || f->status > 299) {
        End(t, "HTTP status " + std::to_string(f->status));
    } else {
        t.result.body.assign(f->data, static_cast<size_t>(f->numBytes));
        End(t, {});
    }
}

void HttpClient::Release(HttpTransfer& t) {
    if (t.backend && t.backend->fetch) {
        emscripten_fetch_close(t.backend->fetch);  // aborts the browser's request if it runs
        t.backend->fetch = nullptr;
    }
    t.done = true;
    t.owner = nullptr;
}

}  // namespace engine
