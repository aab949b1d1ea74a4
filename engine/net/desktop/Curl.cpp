/*
 * Holds libcurl's one-time start-up and the options that bound a transfer, set on an easy handle
 * before its owner adds its own.
 */
#include "engine/net/desktop/Curl.h"

#include "engine/net/HttpClient.h"

namespace engine::curl {

bool GlobalInit() {
    // The static initialiser runs once, so a failed start is remembered and not retried.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

void WebOptions(CURL* easy, const std::string& url, long connectMs) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, HttpLimits::MAX_REDIRECTS);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace engine::curl
