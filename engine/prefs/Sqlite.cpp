/*
 * Prepares, runs and judges SQLite statements: the handle from Prepare finalizes on every way out
 * of Exec, and result codes travel back for Classify to turn into a verdict.
 */
#include "engine/prefs/Sqlite.h"

namespace engine::prefs {

Statement Prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return Statement(stmt);
}

Verdict Classify(sqlite3* db, int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX, 779, masks to
    // 11, which is SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return {Outcome::Corrupt, reason};
    return {Outcome::Failed, reason};
}

int Exec(sqlite3* db, const char* sql, std::string* firstText) {
    int rc = SQLITE_OK;
    Statement stmt = Prepare(db, sql, rc);
    if (!stmt) return rc;
    bool first = true;
    // Steps through every row although only the first is kept, so the statement completes; with no
    // rows `firstText` stays as the caller left it.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first && firstText != nullptr) {
            const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
            *firstText = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Harden(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

void CloseQuietly(sqlite3* db) {
    if (db != nullptr) sqlite3_close_v2(db);
}

}  // namespace engine::prefs
