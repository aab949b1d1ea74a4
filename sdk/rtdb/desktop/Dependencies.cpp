/*
 * Checks that libcurl initialises and was built with plain http, then hands the verdict to the
 * callback before returning, despite the Async name.
 */
#include <curl/curl.h>

#include <string_view>

#include "engine/net/desktop/Curl.h"
#include "sdk/rtdb/Dependencies.h"

namespace sdk::rtdb {

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done) {
    DependencyStatus status = DependencyStatus::UnavailableMissing;
    if (!engine::curl::GlobalInit()) {
        status = DependencyStatus::UnavailableOther;
    } else {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        // The list ends with a null pointer; whole names are compared, so "https" alone leaves
        // UnavailableMissing.
        for (const char* const* p = info->protocols; p && *p; ++p)
            if (std::string_view(*p) == "http") status = DependencyStatus::Available;
    }
    if (done) done(status);
}

}  // namespace sdk::rtdb
