#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
constexpr const char* SELECT_SQL = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* ALL_SQL = "SELECT key, kind, value FROM prefs ORDER BY key";

// How an attempt to open a database ended: Corrupt means the file itself is unusable and may
// be moved aside; Failed means something else (permissions, a lock, the disk) is in the way
// and the file must be left alone.
enum class Outcome { Ok, Corrupt, Failed };

struct Verdict {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

Verdict Classify(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return {Outcome::Corrupt, reason};
    return {Outcome::Failed, reason};
}

// Runs one statement to completion; `firstText` receives column 0 of the first row.
int Exec(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstText != nullptr) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstText = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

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

// The table, when present, must have exactly our three columns; any other shape would make
// reads and the upsert misbehave (a typed `value` column, for one, would convert what is stored).
Verdict CheckSchema(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return Classify(db, rc);
    int columns = 0;
    bool ok = true;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        switch (columns++) {
            case 0:
                ok = ColumnIs(stmt, "key", "TEXT", 0, 1);
                break;
            case 1:
                ok = ColumnIs(stmt, "kind", "INTEGER", 1, 0);
                break;
            case 2:
                ok = ColumnIs(stmt, "value", "", 0, 0);
                break;
            default:
                ok = false;
        }
    }
    sqlite3_finalize(stmt);
    if (ok && rc != SQLITE_DONE) return Classify(db, rc);
    // No table yet is fine: it gets created.
    if (!ok || (columns != 0 && columns != 3))
        return {Outcome::Corrupt, "the prefs table has another shape"};
    return {};
}

Verdict Configure(sqlite3* db, bool onDisk) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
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
    return rc == SQLITE_OK ? Verdict{} : Classify(db, rc);
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    return fs::path(p.string() + std::string(suffix));
}

bool NameTaken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || fs::exists(WithSuffix(p, "-wal"), ec) ||
           fs::exists(WithSuffix(p, "-shm"), ec);
}

// Renames the file and its journal companions to one unused timestamped name, so the moved
// set can still be opened as a database. Empty on failure.
fs::path MoveAside(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int n = 2; NameTaken(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return {};
    // A journal left under the old name would be replayed into the fresh database.
    for (std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, suffix);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(target, suffix), ec);
        if (ec) return {};
    }
    return target;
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

// Leaves a cached statement ready for its next use whichever way the caller leaves.
struct StmtReset {
    sqlite3_stmt* stmt;
    ~StmtReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void CloseQuietly(sqlite3* db) {
    if (db != nullptr) sqlite3_close_v2(db);
}

struct Attempt {
    std::unique_ptr<PrefStore> store;
    Verdict verdict;
};

}  // namespace

PrefStore::PrefStore(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

PrefStore::~PrefStore() {
    sqlite3_finalize(selectStmt_);
    sqlite3_finalize(upsertStmt_);
    sqlite3_finalize(allStmt_);
    CloseQuietly(db_);
}

bool PrefStore::Prepare() {
    return sqlite3_prepare_v3(db_, SELECT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &selectStmt_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &upsertStmt_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, ALL_SQL, -1, SQLITE_PREPARE_PERSISTENT, &allStmt_, nullptr) ==
               SQLITE_OK;
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& file) {
    auto attempt = [&file]() -> Attempt {
        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Verdict v = Classify(db, rc);
            CloseQuietly(db);
            return {nullptr, v};
        }
        std::unique_ptr<PrefStore> store(new PrefStore(db, file));
        Verdict v = Configure(db, true);
        if (v.outcome == Outcome::Ok && !store->Prepare()) v = Classify(db, sqlite3_errcode(db));
        if (v.outcome != Outcome::Ok) {
            // Closing would checkpoint and truncate a -wal that belongs to the bad file; it is
            // to be moved aside as it is.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            store.reset();
        }
        return {std::move(store), v};
    };

    Attempt first = attempt();
    if (first.verdict.outcome == Outcome::Ok) return std::move(first.store);
    if (first.verdict.outcome == Outcome::Corrupt) {
        const fs::path moved = MoveAside(file);
        if (moved.empty()) {
            Log("prefs: cannot move unreadable " + file.string() + " aside (" +
                first.verdict.reason + ")");
            return nullptr;
        }
        Attempt fresh = attempt();
        if (fresh.verdict.outcome == Outcome::Ok) {
            Log("prefs: moved unreadable " + file.string() + " to " + moved.string() + " (" +
                first.verdict.reason + "), starting fresh");
            return std::move(fresh.store);
        }
        first = std::move(fresh);
    }
    Log("prefs: cannot open " + file.string() + ": " + first.verdict.reason);
    return nullptr;
}

std::unique_ptr<PrefStore> PrefStore::OpenInMemory() {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<PrefStore> store(new PrefStore(db, {}));
    // Only running out of memory can stop this, and then nothing else would work either.
    VX_ASSERT(rc == SQLITE_OK && Configure(db, false).outcome == Outcome::Ok && store->Prepare());
    return store;
}

sqlite3_stmt* PrefStore::Find(std::string_view key) const {
    sqlite3_reset(selectStmt_);
    int rc = sqlite3_bind_text(selectStmt_, 1, key.data(), static_cast<int>(key.size()),
                               SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(selectStmt_);
    if (rc == SQLITE_ROW) return selectStmt_;
    if (rc != SQLITE_DONE)
        Log("prefs: cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    return nullptr;
}

int PrefStore::GetInt(std::string_view key, int def) const {
    StmtReset guard{selectStmt_};
    PrefEntry entry;
    sqlite3_stmt* row = Find(key);
    if (row == nullptr || !DecodeRow(row, 0, entry) || entry.kind != PrefKind::Int) return def;
    return entry.intValue;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
    StmtReset guard{selectStmt_};
    PrefEntry entry;
    sqlite3_stmt* row = Find(key);
    if (row == nullptr || !DecodeRow(row, 0, entry) || entry.kind != PrefKind::Float) return def;
    return entry.floatValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    StmtReset guard{selectStmt_};
    PrefEntry entry;
    sqlite3_stmt* row = Find(key);
    if (row == nullptr || !DecodeRow(row, 0, entry) || entry.kind != PrefKind::String)
        return std::string(def);
    return std::move(entry.stringValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    StmtReset guard{selectStmt_};
    return Find(key) != nullptr;
}

bool PrefStore::Write(const PrefEntry& entry) {
    if (entry.key.size() > INT32_MAX || entry.stringValue.size() > INT32_MAX) {
        Log("prefs: cannot write a key or value of 2 GiB or more");
        return false;
    }
    int rc = SQLITE_OK;
    {
        StmtReset guard{upsertStmt_};
        sqlite3_stmt* s = upsertStmt_;
        rc = sqlite3_bind_text(s, 1, entry.key.data(), static_cast<int>(entry.key.size()),
                               SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(entry.kind));
        if (rc == SQLITE_OK) {
            switch (entry.kind) {
                case PrefKind::Int:
                    rc = sqlite3_bind_int(s, 3, entry.intValue);
                    break;
                case PrefKind::Float:
                    rc = sqlite3_bind_double(s, 3, entry.floatValue);
                    break;
                case PrefKind::String:
                    rc = sqlite3_bind_text(s, 3, entry.stringValue.data(),
                                           static_cast<int>(entry.stringValue.size()),
                                           SQLITE_STATIC);
                    break;
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            Log("prefs: cannot write \"" + entry.key + "\": " + sqlite3_errmsg(db_));
            return false;
        }
    }
    // After the statement is reset, so an observer may itself read or write.
    if (observer_) observer_(entry);
    return true;
}

bool PrefStore::SetInt(std::string_view key, int value) {
    PrefEntry entry{std::string(key), PrefKind::Int, value, 0.0f, {}};
    return Write(entry);
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log("prefs: cannot write \"" + std::string(key) + "\": NaN is not storable");
        return false;
    }
    PrefEntry entry{std::string(key), PrefKind::Float, 0, value, {}};
    return Write(entry);
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    PrefEntry entry{std::string(key), PrefKind::String, 0, 0.0f, std::string(value)};
    return Write(entry);
}

std::vector<PrefEntry> PrefStore::All() const {
    StmtReset guard{allStmt_};
    std::vector<PrefEntry> entries;
    int rc;
    while ((rc = sqlite3_step(allStmt_)) == SQLITE_ROW) {
        PrefEntry entry;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(allStmt_, 0));
        entry.key.assign(key != nullptr ? key : "",
                         static_cast<size_t>(sqlite3_column_bytes(allStmt_, 0)));
        if (DecodeRow(allStmt_, 1, entry)) entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        Log(std::string("prefs: cannot list the store: ") + sqlite3_errmsg(db_));
        entries.clear();
    }
    return entries;
}

void PrefStore::SetWriteObserver(std::function<void(const PrefEntry&)> observer) {
    observer_ = std::move(observer);
}

}  // namespace engine
