#pragma once
// The preference store's small layer over SQLite: statements owned by a handle that finalizes
// them, one-statement runs, the hardening every connection gets, and how an error is judged.
// Included by the store's sources only.
#include <sqlite3.h>

#include <memory>
#include <string>

namespace engine::prefs {

/// How long opening waits for another program's lock before the store is taken as locked: a
/// lock that outlasts this is held for good (a tool with the file open), not a passing commit.
constexpr int OPEN_BUSY_MS = 100;
/// A journal restarted after a checkpoint is cut back to this many bytes.
constexpr int JOURNAL_LIMIT = 64 * 1024;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
/// A prepared statement, finalized when the handle goes.
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

/// Prepares `sql` on `db`; `rc` receives SQLite's result. Null on failure.
Statement Prepare(sqlite3* db, const char* sql, int& rc);

/// How an attempt to open a database ended: Corrupt means the file itself is unusable and may
/// be moved aside; Failed means something else (permissions, a lock, the disk) is in the way
/// and the file must be left alone.
enum class Outcome { Ok, Corrupt, Failed };

struct Verdict {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

/// The verdict on SQLite result `rc` of `db` (null: a connection that never opened).
Verdict Classify(sqlite3* db, int rc);

/// Runs one statement to completion; `firstText` receives column 0 of the first row.
int Exec(sqlite3* db, const char* sql, std::string* firstText = nullptr);

/// Settings that keep a hostile file from running anything through its schema.
void Harden(sqlite3* db);

/// Closes `db` (null is fine), finishing what SQLite still holds for it.
void CloseQuietly(sqlite3* db);

}  // namespace engine::prefs
