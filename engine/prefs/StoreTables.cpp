/*
 * Runs SQL with bound values over a SQLite connection that each StoreTables object owns. Open
 * hardens the connection and sets its lock wait before the first statement, then does the
 * remaining setup through Run, the same path that callers' statements take. Run prepares, binds
 * and steps, turning each row into values for the callback.
 */
#include "engine/prefs/StoreTables.h"

#include <sqlite3.h>

#include "engine/prefs/Sqlite.h"

namespace engine {
using namespace prefs;

namespace {

constexpr int TABLES_BUSY_MS = 2000;

int Bind(sqlite3_stmt* stmt, const std::vector<StoreValue>& params) {
    int index = 0;
    for (const StoreValue& p : params) {
        // SQLite numbers parameters from 1, so the index goes up before the bind.
        ++index;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<int64_t>(&p))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else
            rc =
                sqlite3_bind_text64(stmt, index, std::get<std::string>(p).data(),
                                    std::get<std::string>(p).size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

std::vector<StoreValue> Columns(sqlite3_stmt* stmt) {
    std::vector<StoreValue> columns;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER) {
            columns.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
        } else {
            // The text is fetched before its byte count, because converting a float, say, settles
            // the length. NULL gives a null pointer and becomes an empty string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            columns.emplace_back(
                text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                     : std::string());
        }
    }
    return columns;
}

}  // namespace

std::unique_ptr<StoreTables> StoreTables::Open(const std::filesystem::path& file,
                                               std::string& error) {
    const std::string name = file.empty() ? ":memory:" : file.string();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle; the message is read from it before it is closed.
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        CloseQuietly(db);
        return nullptr;
    }
    Harden(db);
    sqlite3_busy_timeout(db, TABLES_BUSY_MS);
    std::unique_ptr<StoreTables> tables(new StoreTables(db));
    if (!tables->Run("PRAGMA journal_mode=WAL", {}, {}, &error) ||
        !tables->Run("PRAGMA synchronous=NORMAL", {}, {}, &error))
        return nullptr;
    return tables;
}

StoreTables::~StoreTables() {
    CloseQuietly(db_);
}

bool StoreTables::Run(const std::string& sql, const std::vector<StoreValue>& params,
                      const std::function<void(const std::vector<StoreValue>&)>& row,
                      std::string* error) {
    int rc = SQLITE_OK;
    const Statement stmt = Prepare(db_, sql.c_str(), rc);
    if (stmt) rc = Bind(stmt.get(), params);
    if (stmt && rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            if (row) row(Columns(stmt.get()));
    }
    if (rc == SQLITE_DONE) return true;
    // Empty or comment-only SQL prepares to no statement yet reports SQLITE_OK, so it needs a
    // message of its own.
    if (error) *error = rc == SQLITE_OK ? "not a statement" : sqlite3_errmsg(db_);
    return false;
}

}  // namespace engine
