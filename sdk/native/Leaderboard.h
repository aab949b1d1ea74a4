#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class StoreTables;
}

namespace sdk::native {

/// One leaderboard entry.
struct Entry {
    int score = 0;
    std::string date;  ///< local date of the submission, YYYY-MM-DD
};

/// The local leaderboard: a table of its own, `leaderboard(board, score, date)`, in the
/// preference database file, reached through the store's engine::StoreTables (a connection of
/// its own with the same journal, WAL, and sync level, NORMAL); each submission is one
/// committed transaction. Without a file (an
/// in-memory preference store) the table lives in memory. A database that cannot be opened or
/// written logs one line and keeps nothing.
class Leaderboard {
  public:
    explicit Leaderboard(const std::filesystem::path& file);
    ~Leaderboard();
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    /// Keeps `score` on `board` dated `date`; false (logged) when it could not be stored.
    bool Submit(const std::string& board, int score, const std::string& date);
    /// The best `count` scores of `board`, best first (ties: earlier first).
    std::vector<Entry> Top(const std::string& board, int count) const;

  private:
    std::unique_ptr<engine::StoreTables> tables_;  // null when the file could not be opened
};

}  // namespace sdk::native
