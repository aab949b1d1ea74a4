#include "tests/support/DevServer.h"

#include <curl/curl.h>

namespace {

size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

}  // namespace

long DevServer::Write(const std::string& method, const std::string& path,
                      const nlohmann::json& value) {
    CURL* easy = curl_easy_init();
    std::string url = rtdbUrl() + "/" + path + ".json";
    std::string body = value.dump();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return status;
}
