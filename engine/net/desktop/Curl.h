#pragma once
// What every libcurl transfer of the desktop build shares: the library's one global set-up and
// the options that bound what a transfer may do. HttpClient and the realtime database's client
// both start their transfers here.
#include <curl/curl.h>

#include <string>

namespace engine::curl {

/// Sets up libcurl for the whole program the first time it is called (from any thread; later
/// calls wait for the first and return its outcome). False when libcurl cannot start.
bool GlobalInit();

/// Points `easy` at `url` with the limits every transfer has: http and https only, redirects
/// included, at most HttpLimits::MAX_REDIRECTS of them, `connectMs` to connect, no signals.
void WebOptions(CURL* easy, const std::string& url, long connectMs);

}  // namespace engine::curl
