#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

/// The local dev server (tools/devserver/devserver.py) started for one test on a free port of
/// 127.0.0.1, answering from a state file the test rewrites at will (the server reloads it
/// when it changes). Stopped, and its state file removed, when the object goes.
class DevServerProcess {
  public:
    /// Starts the server with `state` as its first state. Check ok() before use.
    explicit DevServerProcess(const nlohmann::json& state = nlohmann::json::object());
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    /// "http://127.0.0.1:PORT".
    std::string base() const;
    /// The folder of the state file (relative picture files are looked up here).
    const std::filesystem::path& folder() const { return folder_; }
    /// Replaces the state (atomically; the next request sees it).
    void SetState(const nlohmann::json& state);
    /// Every request the server has had so far, as "/path?query", oldest first.
    std::vector<std::string> Requests() const;

  private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};
