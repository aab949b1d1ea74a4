#include "sdk/rtdb/Dependencies.h"

#include <curl/curl.h>

#include <string_view>

namespace sdk::rtdb {

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done) {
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

}  // namespace sdk::rtdb
