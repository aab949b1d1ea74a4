#include "engine/prefs/Schema.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

namespace engine::prefs {
namespace {

constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
constexpr const char* ROWS_SQL = "SELECT key, kind, value FROM prefs";
// A second pass from the other end reaches the rows behind a damaged page.
constexpr const char* ROWS_BACKWARD_SQL = "SELECT key, kind, value FROM prefs ORDER BY rowid DESC";

bool SameWord(const unsigned char* text, std::string_view word) {
    std::string_view got = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    if (got.size() != word.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
        if ((got[i] | 0x20) != (word[i] | 0x20)) return false;
    return true;
}

bool ColumnIs(sqlite3_stmt* row, std::string_view name, std::string_view type, int notNull,
              int pk) {
    return SameWord(sqlite3_column_text(row, 1), name) &&
           SameWord(sqlite3_column_text(row, 2), type) && sqlite3_column_int(row, 3) == notNull &&
           sqlite3_column_int(row, 5) == pk;
}

// Triggers, views or a table of another kind named like ours would run or change behind every
// read and write, and a unique index would refuse ordinary writes; only the table, its key
// index and indexes that merely speed up reads (someone's own tool, say) may be there.
Verdict CheckObjects(sqlite3* db) {
    std::string other;
    const int rc = Exec(db,
                        "SELECT type || ' ' || name FROM sqlite_schema "
                        "WHERE lower(tbl_name) = 'prefs' AND NOT (type = 'table' AND name = "
                        "'prefs') AND NOT (type = 'index' AND (name LIKE "
                        "'sqlite_autoindex_prefs_%' OR name IN (SELECT name FROM "
                        "pragma_index_list('prefs') WHERE \"unique\" = 0)))",
                        &other);
    if (rc != SQLITE_OK) return Classify(db, rc);
    if (!other.empty()) return {Outcome::Corrupt, "the prefs table has an extra " + other};
    return {};
}

// The table, when present, must have exactly our three columns; any other shape would make
// reads and the upsert misbehave (a typed `value` column, for one, would convert what is stored).
Verdict CheckSchema(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement stmt = Prepare(db, "PRAGMA table_info(prefs)", rc);
    if (!stmt) return Classify(db, rc);
    int columns = 0;
    bool ok = true;
    while (ok && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        switch (columns++) {
            case 0:
                ok = ColumnIs(stmt.get(), "key", "TEXT", 0, 1);
                break;
            case 1:
                ok = ColumnIs(stmt.get(), "kind", "INTEGER", 1, 0);
                break;
            case 2:
                ok = ColumnIs(stmt.get(), "value", "", 0, 0);
                break;
            default:
                ok = false;
        }
    }
    stmt.reset();
    if (ok && rc != SQLITE_DONE) return Classify(db, rc);
    // No table yet is fine: it gets created.
    if (!ok || (columns != 0 && columns != 3))
        return {Outcome::Corrupt, "the prefs table has another shape"};
    return CheckObjects(db);
}

// The decoded row, or false when no getter could read it (unknown kind, mismatched type,
// a value outside the kind's range).
bool DecodeRow(sqlite3_stmt* stmt, int kindCol, PrefEntry& entry) {
    const int kind = sqlite3_column_int(stmt, kindCol);
    const int type = sqlite3_column_type(stmt, kindCol + 1);
    if (kind == static_cast<int>(PrefKind::Int) && type == SQLITE_INTEGER) {
        const int64_t v = sqlite3_column_int64(stmt, kindCol + 1);
        if (v < INT32_MIN || v > INT32_MAX) return false;
        entry.kind = PrefKind::Int;
        entry.intValue = static_cast<int>(v);
        return true;
    }
    if (kind == static_cast<int>(PrefKind::Float) &&
        (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        const double v = sqlite3_column_double(stmt, kindCol + 1);
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return false;
        entry.kind = PrefKind::Float;
        entry.floatValue = static_cast<float>(v);
        return true;
    }
    if (kind == static_cast<int>(PrefKind::String) && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, kindCol + 1));
        entry.kind = PrefKind::String;
        entry.stringValue.assign(text,
                                 static_cast<size_t>(sqlite3_column_bytes(stmt, kindCol + 1)));
        return true;
    }
    return false;
}

}  // namespace

Verdict Configure(sqlite3* db, bool onDisk) {
    Harden(db);
    sqlite3_busy_timeout(db, OPEN_BUSY_MS);
    std::string check;
    int rc = Exec(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return Classify(db, rc);
    if (check != "ok") return {Outcome::Corrupt, "quick_check: " + check};
    // Checked before anything writes, so a file that gets moved aside is moved as it was.
    if (Verdict v = CheckSchema(db); v.outcome != Outcome::Ok) return v;
    std::string mode;
    rc = Exec(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return Classify(db, rc);
    if (onDisk && mode != "wal") Log("prefs: WAL journal unavailable, using \"" + mode + "\"");
    rc = Exec(db, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) rc = Exec(db, CREATE_SQL);
    if (rc == SQLITE_OK)
        rc = Exec(db, ("PRAGMA journal_size_limit=" + std::to_string(JOURNAL_LIMIT)).c_str());
    return rc == SQLITE_OK ? Verdict{} : Classify(db, rc);
}

std::map<std::string, Row, std::less<>> ScanRows(sqlite3* db, bool& wholeTable) {
    std::map<std::string, Row, std::less<>> rows;
    wholeTable = true;
    for (const char* sql : {ROWS_SQL, ROWS_BACKWARD_SQL}) {
        int rc = SQLITE_OK;
        Statement owned = Prepare(db, sql, rc);
        sqlite3_stmt* stmt = owned.get();
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (key == nullptr) continue;
            Row row;
            row.entry.key.assign(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            row.readable = DecodeRow(stmt, 1, row.entry);
            rows.try_emplace(row.entry.key, std::move(row));
        }
        if (rc == SQLITE_DONE && wholeTable) break;  // the first pass saw everything
        wholeTable = false;
    }
    return rows;
}

std::vector<PrefEntry> ReadableRows(sqlite3* db) {
    bool whole = true;
    std::vector<PrefEntry> out;
    for (auto& [key, row] : ScanRows(db, whole))
        if (row.readable) out.push_back(std::move(row.entry));
    return out;
}

bool TableIsPlain(sqlite3* db) {
    std::string found;
    return Exec(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", &found) == SQLITE_OK &&
           found == "table";
}

int BindEntry(sqlite3_stmt* s, const PrefEntry& entry) {
    int rc = sqlite3_bind_text(s, 1, entry.key.data(), static_cast<int>(entry.key.size()),
                               SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(entry.kind));
    if (rc != SQLITE_OK) return rc;
    switch (entry.kind) {
        case PrefKind::Int:
            return sqlite3_bind_int(s, 3, entry.intValue);
        case PrefKind::Float:
            return sqlite3_bind_double(s, 3, entry.floatValue);
        case PrefKind::String:
            return sqlite3_bind_text(s, 3, entry.stringValue.data(),
                                     static_cast<int>(entry.stringValue.size()), SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

}  // namespace engine::prefs
