/*
 * Tells the caller through a callback whether HTTP can be used: at once in the browser, elsewhere
 * by initialising libcurl and scanning its list of protocols. An empty callback is skipped.
 */
#include "sdk/rtdb/Dependencies.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <string_view>

namespace sdk::rtdb {

#ifdef __EMSCRIPTEN__
// In the browser the client reads through the browser's own fetch, always there.
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done) {
    if (done) done(DependencyStatus::Available);
}
#else
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done) {
    // Holds unless libcurl fails to start or its null-terminated protocol list contains http.
    DependencyStatus status = DependencyStatus::UnavailableMissing;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        status = DependencyStatus::UnavailableOther;
    } else {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        for (const char* const* p = info->protocols; p && *p; ++p)
            if (std::string_view(*p) == "http") status = DependencyStatus::Available;
    }
    if (done) done(status);
}
#endif

}  // namespace sdk::rtdb
