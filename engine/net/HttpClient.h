#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tasks/Task.h"

namespace engine {

/// The outcome of one GET: a reply with a 2xx status and its body, or why there is none.
struct HttpResult {
    int status = 0;     ///< the last HTTP status seen (0 when no reply came)
    std::string body;   ///< the reply body (kept only on success)
    std::string error;  ///< empty on success; else what went wrong, in a few words
    bool ok() const { return error.empty(); }
};

/// What a request may fetch: every transfer has a body cap.
struct HttpLimits {
    static constexpr size_t JSON = size_t{1} << 20;     ///< 1 MiB: a JSON reply
    static constexpr size_t PICTURE = size_t{8} << 20;  ///< 8 MiB: a picture
    static constexpr long CONNECT_MS = 10'000;          ///< to open the connection
    static constexpr long TOTAL_MS = 60'000;            ///< for the whole transfer
    static constexpr long MAX_REDIRECTS = 5;
};

class HttpClient;
struct HttpTransfer;

/// A GET in flight, as returned by HttpClient::Get. `co_await` it inside a stepwise task to
/// get its HttpResult; the task resumes in the first frame after the transfer ends. Dropping
/// the request (its task stopped, its component gone) cancels the transfer at once.
class [[nodiscard]] HttpRequest {
  public:
    explicit HttpRequest(std::shared_ptr<HttpTransfer> transfer);
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&&) = delete;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    /// True once the transfer has ended (well or not).
    bool done() const;
    /// The result; only meaningful once done().
    HttpResult TakeResult();

    bool await_ready() const noexcept { return done(); }
    void await_suspend(TaskHandle h) noexcept;
    HttpResult await_resume() { return TakeResult(); }

  private:
    std::shared_ptr<HttpTransfer> transfer_;
};

/// HTTP GET over one libcurl multi handle, driven from the main loop (Poll, once per frame):
/// no thread of its own and no blocking call. Only http and https URLs (redirects included),
/// at most 5 redirects, 10 s to connect, 60 s for the whole transfer, and a body cap per
/// request. Every failure — a refused connection, a time-out, a body over the cap, an HTTP
/// status outside 200..299, a bad TLS certificate, a URL of another scheme — is an HttpResult
/// with `error` set and one log line. Each finished transfer is reported to automation as an
/// "http" event (url, status, error). Destroying the client ends every transfer at once.
/// Main thread only.
class HttpClient {
  public:
    HttpClient();
    ~HttpClient();  // NOLINT(bugprone-exception-escape): see the definition
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET of `url` now; the body may hold at most `maxBody` bytes.
    HttpRequest Get(std::string url, size_t maxBody = HttpLimits::JSON);
    /// Moves every transfer on as far as it can without waiting and finishes those that ended.
    void Poll();
    /// Transfers not yet ended.
    size_t InFlight() const { return active_.size(); }

  private:
    friend class HttpRequest;
    void Cancel(HttpTransfer& t);
    void Finish(HttpTransfer& t, int curlCode);
    // A new transfer of `url`, kept in the active list; already ended when `url` is not web.
    std::shared_ptr<HttpTransfer> Track(std::string url, size_t maxBody);
    // Ends a transfer with `error` (empty: success): frees its handle, logs a failure, reports it.
    void End(HttpTransfer& t, std::string error);
    // Frees the transfer's handle and marks it ended (no result, no report).
    void Release(HttpTransfer& t);

    void* multi_ = nullptr;  // CURLM*
    std::vector<std::shared_ptr<HttpTransfer>> active_;
};

/// True when `url` starts with "http://" or "https://" (any letter case), has more after it, and
/// holds no space or control character.
bool IsWebUrl(std::string_view url);

/// Percent-encodes `value` for a URL query (RFC 3986: letters, digits and "-._~" stay).
std::string UrlEncode(std::string_view value);

}  // namespace engine
