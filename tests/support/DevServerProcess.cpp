/*
 * Runs a Python server as a child process and talks to it through a pipe, a state file and HTTP.
 * The constructor writes the state, forks, then blocks until the child prints its first line, from
 * which it takes the port; the other calls build on that port and on the temporary folder. A start
 * that fails leaves the port at 0, so callers test ok() first. The destructor ends the child
 * before it deletes the folder the child reads from.
 */
#include "tests/support/DevServerProcess.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

namespace {

// libcurl calls this once per received piece, so it appends; returning less than size * n would
// make curl abort the transfer.
size_t Append(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

DevServerProcess::DevServerProcess(const nlohmann::json& state) {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter keeps several
    // servers within one program apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("vormix-devserver-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The state file must exist before the fork, since the child is given its path on the command
    // line.
    SetState(state);
    int out[2];
    if (::pipe(out) != 0) return;
    std::string script = std::string(VORMIX_SOURCE_DIR) + "/tools/devserver/devserver.py";
    std::string stateFile = (folder_ / "state.json").string();
    // Connections the client drops on purpose (caps, cancels) make the server print tracebacks.
    std::string errFile = (folder_ / "stderr.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("python3", "python3", script.c_str(), "--port", "0", "--state", stateFile.c_str(),
                 "--quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The first line names the port: "devserver: listening on http://127.0.0.1:PORT".
    FILE* in = ::fdopen(out[0], "r");
    char line[256] = {};
    // Blocks until a line or end of file. If python3 cannot be run, the child exits with 127, the
    // pipe closes and port_ stays 0.
    if (in && std::fgets(line, sizeof line, in)) {
        std::string text(line);
        auto colon = text.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(text.c_str() + colon + 1);
    }
    if (in) std::fclose(in);
}

DevServerProcess::~DevServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string DevServerProcess::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void DevServerProcess::SetState(const nlohmann::json& state) {
    std::filesystem::path tmp = folder_ / "state.json.tmp";
    // The unnamed stream closes at the end of this statement, so the text is on file before the
    // rename puts it in place; a reader finds the old state or the new one, not half of either.
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << state.dump();
    std::filesystem::rename(tmp, folder_ / "state.json");
}

std::vector<std::string> DevServerProcess::Requests() const {
    std::vector<std::string> out;
    CURL* c = curl_easy_init();
    if (!c) return out;
    std::string body;
    std::string url = base() + "/_devserver/requests";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L);
    if (curl_easy_perform(c) == CURLE_OK) {
        // With exceptions off, bad JSON gives a discarded value, which is no object, so the list
        // stays empty as it does when the request fails.
        auto j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_object() && j["requests"].is_array())
            for (auto& r : j["requests"]) out.push_back(r.get<std::string>());
    }
    curl_easy_cleanup(c);
    return out;
}
