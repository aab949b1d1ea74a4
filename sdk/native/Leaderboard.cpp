/*
 * Keeps scores as rows of one SQL table and reads back the best of a board. The constructor opens
 * the database and creates the table; when either fails, tables_ is left null. Submit then returns
 * false and Top an empty list, so callers need no check of their own.
 */
#include "sdk/native/Leaderboard.h"

#include <cstdint>
#include <variant>

#include "engine/core/Log.h"
#include "engine/prefs/StoreTables.h"

namespace sdk::native {

Leaderboard::Leaderboard(const std::filesystem::path& file) {
    std::string error;
    tables_ = engine::StoreTables::Open(file, error);
    std::string name = file.empty() ? ":memory:" : file.string();
    if (!tables_) {
        engine::Log("leaderboard: cannot open " + name + " (" + error + "); scores are not kept");
        return;
    }
    if (!tables_->Run("CREATE TABLE IF NOT EXISTS leaderboard(board TEXT NOT NULL, score INTEGER "
                      "NOT NULL, date TEXT NOT NULL)",
                      {}, {}, &error)) {
        engine::Log("leaderboard: " + error);
        tables_.reset();
    }
}

Leaderboard::~Leaderboard() = default;

bool Leaderboard::Submit(const std::string& board, int score, const std::string& date) {
    if (!tables_) return false;
    std::string error;
    if (!tables_->Run("INSERT INTO leaderboard(board, score, date) VALUES(?, ?, ?)",
                      {board, int64_t{score}, date}, {}, &error)) {
        engine::Log("leaderboard: score not kept: " + error);
        return false;
    }
    return true;
}

std::vector<Entry> Leaderboard::Top(const std::string& board, int count) const {
    std::vector<Entry> out;
    if (!tables_) return out;
    // Equal scores are ordered by rowid, so of two scores of 50 the row inserted first is listed
    // first.
    tables_->Run(
        "SELECT score, date FROM leaderboard WHERE board = ? ORDER BY score DESC, rowid ASC "
        "LIMIT ?",
        {board, int64_t{count}}, [&out](const std::vector<engine::StoreValue>& row) {
            // get_if gives null for a value of another type, so such a row yields 0 or an empty
            // date instead of an exception.
            const auto* score = std::get_if<int64_t>(&row[0]);
            const auto* date = std::get_if<std::string>(&row[1]);
            out.push_back({score ? static_cast<int>(*score) : 0, date ? *date : std::string()});
        });
    return out;
}

}  // namespace sdk::native
