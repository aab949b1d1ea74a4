/*
 * Stores dated scores in an SQLite table and reads back the best of a board. The constructor opens
 * the connection and creates the table; if any step fails, db_ is left null. Submit and Top test
 * for that, so a failed open means scores are refused and lists come back empty.
 */
#include "sdk/native/Leaderboard.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace sdk::native {
namespace {

bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message, so it is freed with sqlite3_free, which accepts null;
        // errstr covers a failure without a message.
        engine::Log(std::string("leaderboard: ") + (error ? error : sqlite3_errstr(rc)));
        sqlite3_free(error);
        return false;
    }
    return true;
}

}  // namespace

Leaderboard::Leaderboard(const std::filesystem::path& file) {
    // An in-memory database belongs to this one connection and vanishes when it closes.
    std::string name = file.empty() ? ":memory:" : file.string();
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        engine::Log("leaderboard: cannot open " + name + "; scores are not kept");
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to 2000 ms for a lock held by another connection to the same file instead of
    // failing at once.
    sqlite3_busy_timeout(db_, 2000);
    bool ok = Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=NORMAL") &&
              Exec(db_,
                   "CREATE TABLE IF NOT EXISTS leaderboard(board TEXT NOT NULL, score INTEGER NOT "
                   "NULL, date TEXT NOT NULL)");
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Leaderboard::~Leaderboard() {
    if (db_) sqlite3_close(db_);
}

bool Leaderboard::Submit(const std::string& board, int score, const std::string& date) {
    if (!db_) return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "INSERT INTO leaderboard(board, score, date) VALUES(?, ?, ?)",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(stmt, 1, board.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, score);
        sqlite3_bind_text(stmt, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    // One test covers both steps: a failed prepare leaves its error in rc, and a successful insert
    // ends in SQLITE_DONE.
    if (rc != SQLITE_DONE) {
        engine::Log(std::string("leaderboard: score not kept: ") + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

std::vector<Entry> Leaderboard::Top(const std::string& board, int count) const {
    std::vector<Entry> out;
    if (!db_) return out;
    sqlite3_stmt* stmt = nullptr;
    // Ascending rowid puts the earlier of two equal scores first: 50, 80, 50 with a count of 2
    // gives 80 and the first 50.
    if (sqlite3_prepare_v2(db_,
                           "SELECT score, date FROM leaderboard WHERE board = ? ORDER BY score "
                           "DESC, rowid ASC LIMIT ?",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(stmt, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, count);
    // The text pointer is valid until the next step, so the date is copied into the Entry inside
    // the loop. The column is NOT NULL, which the string's construction relies on.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(stmt, 0),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))});
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace sdk::native
