#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/MoveAside.h"
#include "engine/prefs/Schema.h"
#include "engine/prefs/Sqlite.h"
#include "engine/prefs/Unsaved.h"

// Opening the store (moving a bad file aside, carrying over what still reads, replaying the
// writes an earlier run kept) and the read cache every getter answers from. The schema checks
// are in Schema.cpp, the moves in MoveAside.cpp, the writes in PrefWriter.cpp.

namespace engine {
namespace fs = std::filesystem;
using namespace prefs;

namespace {

// How long the writer thread lets SQLite wait for a lock before it counts the attempt as
// failed and backs off; it never holds up a frame, so this only paces the retries.
constexpr int WRITER_BUSY_MS = 50;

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

std::vector<PrefEntry> PrefStore::All() const {
    std::vector<PrefEntry> entries;
    for (const auto& [key, c] : cache_)
        if (c.readable) entries.push_back(c.entry);
    return entries;
}

void PrefStore::SetWriteObserver(std::function<void(const PrefEntry&)> observer) {
    observer_ = std::move(observer);
}

}  // namespace engine
