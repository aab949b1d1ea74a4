#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/DevServerProcess.h"

/// The dev server of one test (DevServerProcess) as the realtime database's clients see it:
/// its root address, and writes and test controls through the same REST calls a person would
/// use (tools/devserver/rtdb.py).
class DevServer {
  public:
    explicit DevServer(const nlohmann::json& state = nlohmann::json::object()) : process_(state) {}

    /// True when the server is up.
    bool ok() const { return process_.ok(); }
    /// http://127.0.0.1:PORT
    std::string base() const { return process_.base(); }
    /// The realtime database's root address.
    std::string rtdbUrl() const { return base() + "/rtdb"; }
    /// PUT or PATCH `value` at the database `path` ("game_config/android"); the HTTP status.
    long Write(const std::string& method, const std::string& path, const nlohmann::json& value);
    /// Sets the database's test controls.
    long Control(const nlohmann::json& controls) { return Write("PUT", ".control", controls); }

  private:
    DevServerProcess process_;
};
