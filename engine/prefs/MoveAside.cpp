#include "engine/prefs/MoveAside.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/prefs/Sqlite.h"

namespace engine::prefs {
namespace fs = std::filesystem;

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

namespace {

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

}  // namespace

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

int32_t NewMark() {
    std::random_device random;
    int32_t mark = 0;
    while (mark == 0) mark = static_cast<int32_t>(random());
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

// A path that is there but not a regular file (a FIFO, a device, a folder, a symlink loop):
// SQLite would block reading it or fail on it; it is treated like a file that is no database.
std::string NotRegular(const fs::path& file) {
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        const fs::path p = WithSuffix(file, suffix);
        if (!Exists(p)) continue;
        const std::string why = Files::RegularFileProblem(p);
        if (why == "not a regular file" || why == ErrnoText(ELOOP))
            return p.filename().string() + " is " +
                   (why == "not a regular file" ? "not a regular file" : "a symlink loop");
    }
    return {};
}

}  // namespace engine::prefs
