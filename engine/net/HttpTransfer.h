#pragma once
// One transfer of HttpClient as both backends see it (engine/net/desktop with libcurl,
// engine/net/web with the browser's fetch). Included by HttpClient's sources only.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

/// The backend's own handle of one transfer (a libcurl easy handle, or the browser's request).
struct HttpBackendTransfer;

/// One transfer: where it goes, its cap, and what has come back so far.
struct HttpTransfer {
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    HttpClient* owner = nullptr;  // null once ended
    std::string url;
    size_t maxBody = 0;
    bool overCap = false;
    bool done = false;
    HttpResult result;
    std::unique_ptr<HttpBackendTransfer> backend;  // null until the backend starts it
};

}  // namespace engine
