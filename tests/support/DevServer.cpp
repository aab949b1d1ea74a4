/*
 * Runs the Python development server as a child process for a test and talks to it over HTTP. The
 * constructor writes the state file, spawns the server and blocks until its first output line
 * gives the port, from which the request URLs are built. The destructor stops the process before
 * deleting its folder.
 */
#include "tests/support/DevServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

extern char** environ;

namespace {

// Without a write callback libcurl prints the body to stdout; returning less than it was given
// would fail the transfer.
size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

// libcurl may deliver one body in several pieces, so each is appended.
size_t Append(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

DevServer::DevServer(const nlohmann::json& state) {
    // The process id separates test programs running side by side, the counter the servers within
    // one.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("vormix_devserver_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetState(state);
    std::string script = std::string(VORMIX_SOURCE_DIR) + "/tools/devserver/devserver.py";
    std::string stateFile = (dir_ / "state.json").string();
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Connections a client drops on purpose (caps, cancels) make the server print tracebacks.
    std::string errFile = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Port 0 lets the system pick a free port, which the server then reports on its stdout.
    const char* argv[] = {"python3", script.c_str(),    "--port",  "0",
                          "--state", stateFile.c_str(), "--quiet", nullptr};
    int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, a child that died before printing would never
    // give end of file, and fgets would hang.
    close(out[1]);
    if (rc != 0) {
        pid_ = 0;
        close(out[0]);
        return;
    }
    // The first line names the port: "devserver: listening on http://127.0.0.1:PORT".
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (in && fgets(line, sizeof line, in)) {
        std::string text(line);
        // The last colon is the one before the port, as "http:" has one too; atoi stops at the
        // line's end.
        size_t colon = text.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(text.c_str() + colon + 1);
    }
    // Also closes out[0], which fdopen took over.
    if (in) fclose(in);
}

DevServer::~DevServer() {
    // A pid of 0 would make kill signal the test's own process group.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string DevServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Returns the HTTP status, or 0 when the request itself failed. A null value is sent as the JSON
// text "null".
long DevServer::Write(const std::string& method, const std::string& path,
                      const nlohmann::json& value) {
    CURL* easy = curl_easy_init();
    std::string url = rtdbUrl() + "/" + path + ".json";
    std::string body = value.dump();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps only the pointer, so body must live until the request is done.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return status;
}

void DevServer::SetState(const nlohmann::json& state) {
    std::filesystem::path tmp = dir_ / "state.json.tmp";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the rename swaps it in and a reader never sees half a state.
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << state.dump();
    std::filesystem::rename(tmp, dir_ / "state.json");
}

std::vector<std::string> DevServer::Requests() const {
    std::vector<std::string> out;
    CURL* easy = curl_easy_init();
    if (!easy) return out;
    std::string body;
    std::string url = base() + "/_devserver/requests";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    if (curl_easy_perform(easy) == CURLE_OK) {
        // With exceptions off, bad JSON gives a discarded value that fails is_object, and the list
        // stays empty.
        auto j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_object() && j["requests"].is_array())
            for (auto& r : j["requests"]) out.push_back(r.get<std::string>());
    }
    curl_easy_cleanup(easy);
    return out;
}
