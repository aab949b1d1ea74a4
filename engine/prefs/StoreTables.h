#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

/// A value bound to a statement's parameter or read from a result column: a whole number, or
/// text (every other column type is read as its text).
using StoreValue = std::variant<int64_t, std::string>;

/// Tables of their own that code keeps in the preference store's file, beside the preferences
/// (the local leaderboard's, say), reached through this instead of SQLite directly. A connection
/// of its own to the file, hardened as the store's are (no schema code trusted, defensive mode),
/// on the same journal (WAL) and sync level (NORMAL); it waits up to 2 s for another
/// connection's lock. Each Run is its own transaction. Main thread only.
class StoreTables {
  public:
    /// Opens the tables of the store in `file` (empty: a database in memory). Null when the file
    /// cannot be opened or set up; `error` then says why.
    static std::unique_ptr<StoreTables> Open(const std::filesystem::path& file, std::string& error);
    ~StoreTables();
    StoreTables(const StoreTables&) = delete;
    StoreTables& operator=(const StoreTables&) = delete;

    /// Runs one statement, `params` bound to ?1, ?2, … in order, calling `row` with the columns
    /// of every row it returns. False when it fails (`error`, when given, says why).
    bool Run(const std::string& sql, const std::vector<StoreValue>& params = {},
             const std::function<void(const std::vector<StoreValue>&)>& row = {},
             std::string* error = nullptr);

  private:
    explicit StoreTables(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace engine
