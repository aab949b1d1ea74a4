#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

/// Sets (or, with no value, unsets) one environment variable for the life of the object, then
/// puts back what was there. For the test's own thread between game runs: POSIX has no way to
/// write the environment that is safe beside a thread reading it, so none may be running.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Put(name_, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : ScopedEnv(name, value ? value->c_str() : nullptr) {}
    ~ScopedEnv() { Put(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    static void Put(const std::string& name, const std::optional<std::string>& value) {
        // NOLINTBEGIN(concurrency-mt-unsafe): only the test's thread runs here (see above).
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
        // NOLINTEND(concurrency-mt-unsafe)
    }

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace testsupport
