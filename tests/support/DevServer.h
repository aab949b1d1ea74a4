#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// tools/devserver started on a free 127.0.0.1 port for one test, from a state file written
/// from `state`; stopped (its own process, by id) when the object goes. Writes go through the
/// same REST calls a person would use.
class DevServer {
  public:
    explicit DevServer(const nlohmann::json& state = nlohmann::json::object());
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    /// True when the server is up (the port was read).
    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    /// http://127.0.0.1:PORT
    std::string base() const;
    /// The realtime database's root address.
    std::string rtdbUrl() const { return base() + "/rtdb"; }
    /// PUT or PATCH `value` at the database `path` ("game_config/android"); the HTTP status.
    long Write(const std::string& method, const std::string& path, const nlohmann::json& value);
    /// Sets the database's test controls (tools/devserver/rtdb.py).
    long Control(const nlohmann::json& controls) { return Write("PUT", ".control", controls); }
    /// Replaces the whole state file (atomically); the next request sees it.
    void SetState(const nlohmann::json& state);
    /// The folder of the state file (relative picture files of the image host are found here).
    const std::filesystem::path& folder() const { return dir_; }
    /// Every web-service and image request so far, as "/path?query", oldest first.
    std::vector<std::string> Requests() const;

  private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};
