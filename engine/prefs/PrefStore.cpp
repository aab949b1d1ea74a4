#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* ROWS_SQL = "SELECT key, kind, value FROM prefs";
// A second pass from the other end reaches the rows behind a damaged page.
constexpr const char* ROWS_BACKWARD_SQL = "SELECT key, kind, value FROM prefs ORDER BY rowid DESC";

// How long the writer thread lets SQLite wait for a lock before it counts the attempt as
// failed and backs off; it never holds up a frame, so this only paces the retries.
constexpr int WRITER_BUSY_MS = 50;
constexpr int RETRY_FIRST_MS = 10;
constexpr int RETRY_MAX_MS = 500;
// How long opening waits for another program's lock before the store is taken as locked: a
// lock that outlasts this is held for good (a tool with the file open), not a passing commit.
constexpr int OPEN_BUSY_MS = 100;
// On exit, how long commits that keep failing are retried before the rest is kept in the
// side file for the next start.
constexpr auto EXIT_GRACE = std::chrono::milliseconds(300);
// The writer thread folds the journal into the database once it holds this many pages, and a
// journal restarted after that is cut back to JOURNAL_LIMIT bytes: the journal stays small on
// a nearly full disk. Commits on the main thread never checkpoint (that would wait on fsync).
// Writes that come faster than a checkpoint keep the journal from restarting; at
// JOURNAL_MAX_PAGES the next commit folds the whole journal in and cuts it to nothing first.
constexpr int CHECKPOINT_PAGES = 16;
constexpr int JOURNAL_MAX_PAGES = 32;
constexpr int FOLD_BUSY_MS = 100;
constexpr int JOURNAL_LIMIT = 64 * 1024;
constexpr std::string_view UNSAVED_HEADER = "vormix-unsaved 1\n";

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
    return CheckObjects(db);
}

// Settings that keep a hostile file from running anything through its schema.
void Harden(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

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

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool NameTaken(const fs::path& p) {
    return Exists(p) || Exists(WithSuffix(p, "-wal")) || Exists(WithSuffix(p, "-shm"));
}

fs::path UnusedAsideName(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int n = 2; NameTaken(target); ++n) target = base + "-" + std::to_string(n);
    return target;
}

// Gives `from` the new name `to` as well, then drops the old one (a plain rename where the file
// system has no hard links). Until the old name goes, a kill leaves both names, never neither.
bool Relink(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) {
        fs::rename(from, to, ec);
        return !ec;
    }
    fs::remove(from, ec);
    return !ec;
}

// Moves the file and its journal companions to one unused timestamped name, so the moved set
// can still be opened as a database. All of them get the new name before any old name goes,
// and the database itself goes before its -wal: a kill at any point leaves a complete set under
// the new name, and at worst a -wal without its database under the old one, which Open moves
// aside as well instead of letting SQLite replay it into a fresh store. Empty on failure.
fs::path MoveAside(const fs::path& file) {
    fs::path target = UnusedAsideName(file);
    std::error_code ec;
    std::vector<std::pair<fs::path, fs::path>> linked;
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, suffix);
        if (!Exists(from)) continue;
        const fs::path to = WithSuffix(target, suffix);
        fs::create_hard_link(from, to, ec);
        if (ec) {
            // No hard links here: fall back to renames, database last so no -wal is stranded
            // in front of a fresh store without also being kept.
            for (auto& [f, t] : linked) fs::remove(t, ec);
            for (std::string_view s : {"-wal", "-shm", ""}) {
                const fs::path f = WithSuffix(file, s);
                if (Exists(f) && !Relink(f, WithSuffix(target, s))) return {};
            }
            return target;
        }
        linked.emplace_back(from, to);
    }
    for (auto& [from, to] : linked) {
        fs::remove(from, ec);
        if (ec) return {};
    }
    return target;
}

// A -wal or -shm with no database beside it is what a kill during an older move-aside left.
// SQLite would take it for the journal of the fresh database and replay or drop it; it is kept
// under a name of its own instead.
void MoveStrayJournal(const fs::path& file) {
    if (Exists(file)) return;
    const bool wal = Exists(WithSuffix(file, "-wal"));
    if (!wal && !Exists(WithSuffix(file, "-shm"))) return;
    const fs::path target = UnusedAsideName(file);
    for (std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, suffix);
        if (Exists(from) && !Relink(from, WithSuffix(target, suffix))) {
            Log("prefs: cannot move the stray " + from.string() + " aside");
            return;
        }
    }
    if (wal) Log("prefs: moved a journal without its database to " + target.string() + "-wal");
}

// The store's mark: a random number in the database header's application id (bytes 68 to 71,
// big-endian), which every commit writes again. So the journal's copy of the header always
// carries the mark of the store whose journal it is, and a journal whose mark differs from the
// database file's came from another store (a save restored beside a stale journal).
int32_t MarkInFile(const fs::path& file) {
    const std::optional<std::string> head = Files::ReadHead(file, 100);
    if (!head || head->size() < 100 || !head->starts_with("SQLite format 3")) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(head->data());
    return static_cast<int32_t>((uint32_t(b[68]) << 24) | (uint32_t(b[69]) << 16) |
                                (uint32_t(b[70]) << 8) | uint32_t(b[71]));
}

int32_t NewMark() {
    std::random_device random;
    int32_t mark = 0;
    while (mark == 0) mark = static_cast<int32_t>(random());
    return mark;
}

// The mark the database shows through its journal; `readable` is false when the two do not
// even read together.
int32_t MarkThroughJournal(const fs::path& file, bool& readable) {
    sqlite3* db = nullptr;
    readable = false;
    int32_t mark = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        Harden(db);
        sqlite3_busy_timeout(db, OPEN_BUSY_MS);
        std::string text;
        readable = Exec(db, "PRAGMA application_id", &text) == SQLITE_OK;
        if (readable) mark = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    }
    // Without a checkpoint: the journal stays as it is until it is judged.
    if (db != nullptr) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
    }
    return mark;
}

// A journal beside a marked database that shows another mark, or that does not read with it,
// belongs to another store: replayed, it would put that store's pages over this one's. It is
// moved aside (with its -shm) and the database kept as it is.
void MoveForeignJournal(const fs::path& file) {
    const fs::path wal = WithSuffix(file, "-wal");
    std::error_code ec;
    if (!Exists(wal) || fs::file_size(wal, ec) == 0 || ec) return;
    const int32_t own = MarkInFile(file);
    if (own == 0) return;  // a store from before the mark, or not one at all: nothing to judge
    bool readable = false;
    const int32_t shown = MarkThroughJournal(file, readable);
    if (readable && shown == own) return;
    const fs::path target = UnusedAsideName(file);
    for (std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, suffix);
        if (Exists(from) && !Relink(from, WithSuffix(target, suffix))) {
            Log("prefs: cannot move the journal " + from.string() + " of another store aside");
            return;
        }
    }
    Log("prefs: " + wal.string() + " is the journal of another store; moved it to " +
        target.string() + "-wal and kept the database as it is");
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

struct Row {
    PrefEntry entry;
    bool readable = false;
};

// Every row a scan of the table reaches, keyed; a read error ends a pass, not the result.
// `wholeTable` is false when some rows could not be reached.
std::map<std::string, Row, std::less<>> ScanRows(sqlite3* db, bool& wholeTable) {
    std::map<std::string, Row, std::less<>> rows;
    wholeTable = true;
    for (const char* sql : {ROWS_SQL, ROWS_BACKWARD_SQL}) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (key == nullptr) continue;
            Row row;
            row.entry.key.assign(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            row.readable = DecodeRow(stmt, 1, row.entry);
            rows.try_emplace(row.entry.key, std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE && wholeTable) break;  // the first pass saw everything
        wholeTable = false;
    }
    return rows;
}

// The rows a getter can read, for carrying into another store.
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

// "file:" URI of a path, with the characters a URI gives meaning to escaped.
std::string FileUri(const fs::path& file, std::string_view query) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + std::string(query);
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

void CloseQuietly(sqlite3* db) {
    if (db != nullptr) sqlite3_close_v2(db);
}

struct Attempt {
    sqlite3* db = nullptr;
    Verdict verdict;
};

// The save is the player's own: readable by its owner only. SQLite gives the journal files the
// database's mode, so the database is created that way (an empty file is an empty database)
// and one left readable by others by an older build is narrowed.
void MakePrivate(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        const fs::path p = WithSuffix(file, suffix);
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
            ::chmod(p.c_str(), st.st_mode & 0700);
    }
}

Attempt OpenAndConfigure(const fs::path& file) {
    MakePrivate(file);
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Verdict v = Classify(db, rc);
        CloseQuietly(db);
        return {nullptr, v};
    }
    Verdict v = Configure(db, true);
    return {db, v};
}

// Closes a connection to a bad file without checkpointing: the checkpoint would fold and
// truncate a -wal that is to be moved aside as it is.
void CloseBad(sqlite3* db) {
    if (db == nullptr) return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseQuietly(db);
}

// A connection that commits: `busyMs` is how long it lets SQLite wait for a lock (0 on the
// main thread, which never waits).
sqlite3* OpenCommitter(const fs::path& file, int busyMs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        CloseQuietly(db);
        return nullptr;
    }
    Harden(db);
    sqlite3_busy_timeout(db, busyMs);
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(JOURNAL_LIMIT);
    if (Exec(db, "PRAGMA synchronous=NORMAL") != SQLITE_OK ||
        Exec(db, limit.c_str()) != SQLITE_OK) {
        CloseQuietly(db);
        return nullptr;
    }
    return db;
}

fs::path UnsavedFile(const fs::path& file) {
    return WithSuffix(file, ".unsaved");
}

// The side file: a header line, then per write "<kind> <key bytes> <value bytes>\n", the key,
// the value (decimal for numbers, the raw bytes of a string) and "\n".
void EncodeUnsaved(const PrefEntry& e, std::string& out) {
    std::string value;
    if (e.kind == PrefKind::Int) {
        value = std::to_string(e.intValue);
    } else if (e.kind == PrefKind::Float) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(e.floatValue));
        value = text;
    } else {
        value = e.stringValue;
    }
    out += std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.key.size()) + " " +
           std::to_string(value.size()) + "\n" + e.key + value + "\n";
}

std::optional<std::vector<PrefEntry>> DecodeUnsaved(std::string_view text) {
    if (!text.starts_with(UNSAVED_HEADER)) return std::nullopt;
    text.remove_prefix(UNSAVED_HEADER.size());
    std::vector<PrefEntry> out;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        if (eol == std::string_view::npos) return std::nullopt;
        int kind = -1;
        size_t keyBytes = 0, valueBytes = 0;
        const std::string line(text.substr(0, eol));
        if (std::sscanf(line.c_str(), "%d %zu %zu", &kind, &keyBytes, &valueBytes) != 3 ||
            kind < 0 || kind > 2)
            return std::nullopt;
        text.remove_prefix(eol + 1);
        if (text.size() < keyBytes + valueBytes + 1 || text[keyBytes + valueBytes] != '\n')
            return std::nullopt;
        PrefEntry e;
        e.kind = static_cast<PrefKind>(kind);
        e.key = std::string(text.substr(0, keyBytes));
        const std::string value(text.substr(keyBytes, valueBytes));
        text.remove_prefix(keyBytes + valueBytes + 1);
        char* end = nullptr;
        if (e.kind == PrefKind::Int) {
            const long long v = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
                return std::nullopt;
            e.intValue = static_cast<int>(v);
        } else if (e.kind == PrefKind::Float) {
            e.floatValue = std::strtof(value.c_str(), &end);
            if (value.empty() || *end != '\0' || std::isnan(e.floatValue)) return std::nullopt;
        } else {
            e.stringValue = value;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// What an earlier run could not save, oldest first; empty when there is nothing (or nothing
// readable: a side file that does not decode is kept under another name, with one line).
std::vector<PrefEntry> ReadUnsaved(const fs::path& file) {
    const fs::path side = UnsavedFile(file);
    std::optional<std::string> text = Files::ReadFile(side);
    if (!text) return {};
    std::optional<std::vector<PrefEntry>> writes = DecodeUnsaved(*text);
    if (writes) return std::move(*writes);
    const fs::path aside = WithSuffix(side, ".bad-" + Timestamp());
    std::error_code ec;
    fs::rename(side, aside, ec);
    Log("prefs: " + side.string() + " does not read as unsaved writes; kept as " + aside.string());
    return {};
}

// Adds `writes` after what the side file already holds, in one atomic replacement.
bool AppendUnsaved(const fs::path& file, const std::vector<PrefEntry>& writes) {
    const fs::path side = UnsavedFile(file);
    std::string text(UNSAVED_HEADER);
    for (const PrefEntry& e : ReadUnsaved(file)) EncodeUnsaved(e, text);
    for (const PrefEntry& e : writes) EncodeUnsaved(e, text);
    return Files::WriteFileAtomic(side, text);
}

// A path that is there but not a regular file (a FIFO, a device, a folder, a symlink loop):
// SQLite would block reading it or fail on it; it is treated like a file that is no database.
std::string NotRegular(const fs::path& file) {
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        const fs::path p = WithSuffix(file, suffix);
        if (!Exists(p)) continue;
        const std::string why = Files::RegularFileProblem(p);
        if (why == "not a regular file" || why == std::strerror(ELOOP))
            return p.filename().string() + " is " +
                   (why == "not a regular file" ? "not a regular file" : "a symlink loop");
    }
    return {};
}

}  // namespace

PrefStore::PrefStore(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

PrefStore::~PrefStore() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
    if (!unsavedFile_.empty() && !dirty_.empty()) KeepForNextStart();
    CloseQuietly(mainDb_);
    CloseQuietly(writeDb_);
    CloseQuietly(db_);
}

void PrefStore::KeepForNextStart() {
    std::vector<PrefEntry> writes;
    for (const std::string& key : dirty_)
        if (const Cached* c = Find(key); c != nullptr && c->readable) writes.push_back(c->entry);
    if (AppendUnsaved(unsavedFile_, writes))
        Log("prefs: kept this run's " + std::to_string(writes.size()) + " changed values in " +
            UnsavedFile(unsavedFile_).string() + " for the next start");
}

void PrefStore::MarkStore() {
    std::string text;
    if (Exec(db_, "PRAGMA application_id", &text) == SQLITE_OK)
        mark_ = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    if (mark_ != 0) return;
    // A new store, or one from before the mark: marked now, and folded into the file at once
    // so the file carries the mark its journals are checked against.
    mark_ = NewMark();
    const std::string set = "PRAGMA application_id=" + std::to_string(mark_);
    if (Exec(db_, set.c_str()) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void PrefStore::LoadCache() {
    bool whole = true;
    for (auto& [key, row] : ScanRows(db_, whole))
        cache_[key] = Cached{std::move(row.entry), row.readable};
    if (!whole) Log("prefs: some rows of " + file_.string() + " could not be read");
}

void PrefStore::Seed(const std::vector<PrefEntry>& rows) {
    if (rows.empty()) return;
    std::string error;
    if (Commit(db_, rows, error) != SQLITE_OK)
        Log("prefs: cannot carry the readable rows over: " + error);
    for (const PrefEntry& e : rows) cache_[e.key] = Cached{e, true};
}

void PrefStore::ReplayUnsaved() {
    const std::vector<PrefEntry> writes = ReadUnsaved(file_);
    const fs::path side = UnsavedFile(file_);
    if (writes.empty()) {
        std::error_code ec;
        if (Exists(side)) fs::remove(side, ec);  // an empty one from an earlier run
        return;
    }
    std::string error;
    if (Commit(db_, writes, error) != SQLITE_OK) {
        Log("prefs: cannot save the " + std::to_string(writes.size()) + " writes kept in " +
            side.string() + " (" + error + "); they stay there");
        return;
    }
    for (const PrefEntry& e : writes) cache_[e.key] = Cached{e, true};
    // Committed first: a kill before the removal only replays the same values again.
    std::error_code ec;
    fs::remove(side, ec);
    Log("prefs: saved the " + std::to_string(writes.size()) + " writes an earlier run kept in " +
        side.string());
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& file, std::string* failure) {
    MoveStrayJournal(file);
    if (NotRegular(file).empty()) MoveForeignJournal(file);
    Attempt first;
    if (std::string why = NotRegular(file); !why.empty())
        first.verdict = {Outcome::Corrupt, why};
    else
        first = OpenAndConfigure(file);
    std::vector<PrefEntry> carried;
    if (first.verdict.outcome == Outcome::Corrupt) {
        if (first.db != nullptr && TableIsPlain(first.db)) carried = ReadableRows(first.db);
        CloseBad(first.db);
        first.db = nullptr;
        const fs::path moved = MoveAside(file);
        if (moved.empty()) {
            Log("prefs: cannot move unreadable " + file.string() + " aside (" +
                first.verdict.reason + ")");
            return nullptr;
        }
        Attempt fresh = OpenAndConfigure(file);
        if (fresh.verdict.outcome == Outcome::Ok) {
            Log("prefs: moved unreadable " + file.string() + " to " + moved.string() + " (" +
                first.verdict.reason + "), starting fresh with the " +
                std::to_string(carried.size()) + " rows still readable");
        }
        first = std::move(fresh);
    }
    sqlite3* writer =
        first.verdict.outcome == Outcome::Ok ? OpenCommitter(file, WRITER_BUSY_MS) : nullptr;
    sqlite3* main = writer != nullptr ? OpenCommitter(file, 0) : nullptr;
    if (first.verdict.outcome == Outcome::Ok && main == nullptr)
        first.verdict = {Outcome::Failed, "no connections for the commits"};
    if (first.verdict.outcome != Outcome::Ok) {
        CloseBad(first.db);
        CloseQuietly(writer);
        const std::string line = "cannot open " + file.string() + ": " + first.verdict.reason;
        if (failure != nullptr)
            *failure = line;
        else
            Log("prefs: " + line);
        return nullptr;
    }
    std::unique_ptr<PrefStore> store(new PrefStore(first.db, file));
    store->MarkStore();
    store->Seed(carried);
    store->LoadCache();
    store->ReplayUnsaved();
    store->StartWriter(writer, main);
    return store;
}

std::unique_ptr<PrefStore> PrefStore::OpenInMemory() {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<PrefStore> store(new PrefStore(db, {}));
    // Only running out of memory can stop this, and then nothing else would work either.
    VX_ASSERT(rc == SQLITE_OK && Configure(db, false).outcome == Outcome::Ok);
    return store;
}

namespace {

// Every row readable in `file` without changing it, even while another program holds it
// locked; empty when there is nothing to read.
std::vector<PrefEntry> ReadRowsUntouched(const fs::path& file) {
    if (!Exists(file) || !NotRegular(file).empty()) return {};
    // Read-only first; a file held under an exclusive lock is read as it lies on disk.
    for (const char* mode : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = FileUri(file, mode);
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            CloseQuietly(db);
            continue;
        }
        Harden(db);
        sqlite3_busy_timeout(db, OPEN_BUSY_MS);
        std::vector<PrefEntry> rows;
        if (TableIsPlain(db)) rows = ReadableRows(db);
        CloseQuietly(db);
        if (!rows.empty()) return rows;
    }
    return {};
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::OpenInMemoryFrom(const fs::path& file, bool keepWrites,
                                                       std::string_view why) {
    std::unique_ptr<PrefStore> store = OpenInMemory();
    const std::vector<PrefEntry> rows = ReadRowsUntouched(file);
    store->Seed(rows);
    // What an earlier run kept aside belongs on top of what the file shows.
    const std::vector<PrefEntry> unsaved = ReadUnsaved(file);
    store->Seed(unsaved);
    if (keepWrites) store->unsavedFile_ = file;
    std::string line = "prefs: ";
    if (!why.empty()) line += std::string(why) + ": ";
    line += "playing from memory with the " + std::to_string(rows.size()) + " rows readable in " +
            file.string();
    if (!unsaved.empty())
        line += " and the " + std::to_string(unsaved.size()) + " writes an earlier run kept";
    line += keepWrites ? "; this run's changes are kept in " + UnsavedFile(file).string() +
                             " for the next start"
                       : "; this run's changes are not saved";
    Log(line);
    return store;
}

const PrefStore::Cached* PrefStore::Find(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

int PrefStore::GetInt(std::string_view key, int def) const {
    const Cached* c = Find(key);
    return c && c->readable && c->entry.kind == PrefKind::Int ? c->entry.intValue : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
    const Cached* c = Find(key);
    return c && c->readable && c->entry.kind == PrefKind::Float ? c->entry.floatValue : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    const Cached* c = Find(key);
    if (c && c->readable && c->entry.kind == PrefKind::String) return c->entry.stringValue;
    return std::string(def);
}

bool PrefStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

bool PrefStore::Accept(PrefEntry entry) {
    if (entry.key.size() > INT32_MAX || entry.stringValue.size() > INT32_MAX) {
        Log("prefs: cannot write a key or value of 2 GiB or more");
        return false;
    }
    cache_.insert_or_assign(entry.key, Cached{entry, true});
    if (!unsavedFile_.empty()) dirty_.insert(entry.key);
    // After the copy is updated, so an observer may itself read or write.
    if (observer_) observer_(entry);
    if (groupDepth_ > 0) {
        group_.push_back(std::move(entry));
    } else {
        one_.push_back(std::move(entry));
        Send(one_);
    }
    return true;
}

bool PrefStore::SetInt(std::string_view key, int value) {
    return Accept(PrefEntry{std::string(key), PrefKind::Int, value, 0.0f, {}});
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log("prefs: cannot write \"" + std::string(key) + "\": NaN is not storable");
        return false;
    }
    return Accept(PrefEntry{std::string(key), PrefKind::Float, 0, value, {}});
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Accept(PrefEntry{std::string(key), PrefKind::String, 0, 0.0f, std::string(value)});
}

void PrefStore::BeginGroup() {
    ++groupDepth_;
}

void PrefStore::EndGroup() {
    VX_ASSERT(groupDepth_ > 0);
    if (--groupDepth_ > 0 || group_.empty()) return;
    Send(group_);
}

bool PrefStore::CommitHere(const Batch& batch) {
    bool fold = false;
    {
        std::lock_guard lock(mutex_);
        // Behind writes still queued it would land out of order; the writer keeps the order.
        if (!queue_.empty() || busy_) return false;
        busy_ = true;
        fold = journalPages_ >= JOURNAL_MAX_PAGES;
    }
    const auto start = std::chrono::steady_clock::now();
    // Writes come faster than the writer's checkpoints can restart the journal (a tight loop,
    // not a frame's pace): this one commit waits for the fold, which keeps the journal bounded
    // and what was written safe from a kill, letting a checkpoint of the writer's finish first
    // (SQLite refuses a second checkpoint at once instead of waiting for the first).
    if (fold) {
        std::lock_guard one(checkpointing_);
        sqlite3_busy_timeout(mainDb_, FOLD_BUSY_MS);
        const int rc = sqlite3_wal_checkpoint_v2(mainDb_, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                 nullptr, nullptr);
        sqlite3_busy_timeout(mainDb_, 0);
        std::lock_guard lock(mutex_);
        if (rc == SQLITE_OK) journalPages_ = 0;
    }
    std::string error;
    const bool ok = Commit(mainDb_, batch, error) == SQLITE_OK;
    const auto spent = std::chrono::steady_clock::now() - start;
    std::lock_guard lock(mutex_);
    busy_ = false;
    if (commitTimer_) commitTimer_(spent);
    return ok;
}

void PrefStore::Send(Batch& batch) {
    if (writer_.joinable() && CommitHere(batch)) {
        batch.clear();
        return;
    }
    std::list<Batch> node;
    {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) spare_.emplace_back();
        node.splice(node.end(), spare_, spare_.begin());
    }
    node.front().swap(batch);  // `batch` takes the spare's emptied vector
    if (!writer_.joinable()) {
        // In memory nothing can block or fail short of running out of memory. The browser
        // build has no threads: there the file's commit runs here, on its own connection.
        std::string error;
        if (Commit(writeDb_ ? writeDb_ : db_, node.front(), error) != SQLITE_OK)
            Log("prefs: cannot write: " + error);
        node.front().clear();
        std::lock_guard lock(mutex_);
        spare_.splice(spare_.end(), node);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.splice(queue_.end(), node);
    }
    wake_.notify_one();
}

int PrefStore::Commit(sqlite3* db, const Batch& batch, std::string& error) {
    std::function<void(int)> hook;
    if (db == writeDb_ || db == mainDb_) {
        std::lock_guard lock(mutex_);
        hook = faultHook_;
    }
    int rc = SQLITE_OK;
    auto fail = [&](bool rollback) {
        rc = sqlite3_extended_errcode(db);
        error = sqlite3_errmsg(db);
        if (rollback) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    };
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(false);
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db, UPSERT_SQL, -1, &upsert, nullptr) != SQLITE_OK) return fail(true);
    int written = 0;
    for (const PrefEntry& entry : batch) {
        rc = BindEntry(upsert, entry);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(upsert);
            return fail(true);
        }
        if (hook) hook(++written);
    }
    sqlite3_finalize(upsert);
    // The mark goes into every transaction's copy of the header (see MarkInFile).
    if (mark_ != 0) {
        char set[48];
        std::snprintf(set, sizeof set, "PRAGMA application_id=%d", static_cast<int>(mark_));
        if (sqlite3_exec(db, set, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
    return SQLITE_OK;
}

namespace {

// Called by SQLite after each commit with the journal's size in pages; stands in for SQLite's
// own automatic checkpoint, which would run on whichever thread committed.
int OnJournalGrown(void* store, sqlite3* /*db*/, const char* /*name*/, int pages) {
    static_cast<PrefStore*>(store)->JournalGrown(pages);
    return SQLITE_OK;
}

}  // namespace

void PrefStore::JournalGrown(int pages) {
    {
        std::lock_guard lock(mutex_);
        journalPages_ = pages;
        if (pages < CHECKPOINT_PAGES || checkpointWanted_) return;
        checkpointWanted_ = true;
    }
    wake_.notify_one();
}

void PrefStore::StartWriter(sqlite3* writeDb, sqlite3* mainDb) {
    writeDb_ = writeDb;
    mainDb_ = mainDb;
#ifndef __EMSCRIPTEN__
    for (sqlite3* db : {db_, writeDb_, mainDb_}) sqlite3_wal_hook(db, OnJournalGrown, this);
    writer_ = std::thread([this] { WriterLoop(); });
#endif
}

int PrefStore::Checkpoint(int mode) {
    // A passive one that could not finish because a commit was under way is asked for again
    // after the next commits.
    std::lock_guard one(checkpointing_);
    return sqlite3_wal_checkpoint_v2(writeDb_, nullptr, mode, nullptr, nullptr);
}

void PrefStore::WriterLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    int backoffMs = RETRY_FIRST_MS;
    std::optional<Clock::time_point> giveUpAt;
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty() || checkpointWanted_; });
        if (queue_.empty() && !stop_ && journalPages_ >= JOURNAL_MAX_PAGES) {
            // The next commit on the main thread folds it; a checkpoint now would only get in
            // that one's way.
            checkpointWanted_ = false;
            continue;
        }
        if (queue_.empty() && !stop_) {
            // Passive: commits on the main thread go on while the pages are copied.
            checkpointWanted_ = false;
            lock.unlock();
            Checkpoint(SQLITE_CHECKPOINT_PASSIVE);
            lock.lock();
            continue;
        }
        if (queue_.empty()) break;
        // Only this thread takes batches off the queue, and splicing more onto its end moves no
        // element, so the front stays in place while the lock is let go.
        const Batch& batch = queue_.front();
        busy_ = true;
        const bool fold = journalPages_ >= JOURNAL_MAX_PAGES;
        lock.unlock();
        // No commit runs beside the writer's while busy_ is set, so the journal can restart.
        if (fold && Checkpoint(SQLITE_CHECKPOINT_TRUNCATE) == SQLITE_OK) {
            lock.lock();
            journalPages_ = 0;
            lock.unlock();
        }
        std::string error;
        int rc = Commit(writeDb_, batch, error);
        if ((rc & 0xff) == SQLITE_FULL && Checkpoint(SQLITE_CHECKPOINT_TRUNCATE) == SQLITE_OK) {
            // The journal took the last space: folded into the database and cut to nothing, it
            // gives it back.
            rc = Commit(writeDb_, batch, error);
        }
        lock.lock();
        busy_ = false;
        if (rc == SQLITE_OK) {
            queue_.front().clear();
            spare_.splice(spare_.end(), queue_, queue_.begin());
            if (failing_) {
                failing_ = false;
                Log("prefs: saving to " + file_.string() + " works again");
            }
            backoffMs = RETRY_FIRST_MS;
            if (queue_.empty()) drained_.notify_all();
            continue;
        }
        if (!failing_) {
            failing_ = true;
            Log("prefs: cannot save to " + file_.string() + " (" + error +
                "); keeping the writes and retrying");
        }
        if (stop_) {
            if (!giveUpAt) giveUpAt = Clock::now() + EXIT_GRACE;
            if (Clock::now() >= *giveUpAt) {
                KeepQueueForNextStart();
                drained_.notify_all();
                break;
            }
        }
        // An exit request cuts the wait short, so quitting is not held up by the back-off.
        const bool stopping = stop_;
        wake_.wait_for(lock, std::chrono::milliseconds(backoffMs),
                       [&] { return stop_ != stopping; });
        backoffMs = std::min(backoffMs * 2, RETRY_MAX_MS);
    }
}

void PrefStore::KeepQueueForNextStart() {
    std::vector<PrefEntry> writes;
    for (const Batch& batch : queue_) writes.insert(writes.end(), batch.begin(), batch.end());
    const size_t count = writes.size();
    queue_.clear();
    if (AppendUnsaved(file_, writes))
        Log("prefs: exiting with " + std::to_string(count) + " writes not saved to " +
            file_.string() + "; kept them in " + UnsavedFile(file_).string() +
            " for the next start");
    else
        Log("prefs: exiting with " + std::to_string(count) + " writes not saved to " +
            file_.string());
}

bool PrefStore::Flush(int timeoutMs) {
    if (!writer_.joinable()) return true;
    std::unique_lock lock(mutex_);
    return drained_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return queue_.empty() && !busy_; });
}

bool PrefStore::Failing() const {
    std::lock_guard lock(mutex_);
    return failing_;
}

std::vector<PrefEntry> PrefStore::All() const {
    std::vector<PrefEntry> entries;
    for (const auto& [key, c] : cache_)
        if (c.readable) entries.push_back(c.entry);
    return entries;
}

void PrefStore::SetWriteObserver(std::function<void(const PrefEntry&)> observer) {
    observer_ = std::move(observer);
}

void PrefStore::SetFaultHook(std::function<void(int)> hook) {
    std::lock_guard lock(mutex_);
    faultHook_ = std::move(hook);
}

void PrefStore::SetCommitTimer(std::function<void(std::chrono::nanoseconds)> timer) {
    std::lock_guard lock(mutex_);
    commitTimer_ = std::move(timer);
}

}  // namespace engine
