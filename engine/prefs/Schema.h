#pragma once
// The preference table: its statements, the checks a file must pass before the store trusts
// it (integrity, the table's shape, nothing else attached to it), and reading and binding its
// rows. Included by the store's sources only.
#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Sqlite.h"

namespace engine::prefs {

constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

/// Checks a freshly opened `db` (quick_check, the table's shape, what else names the table)
/// before anything writes, then sets the journal (WAL, logged when a file on disk cannot have
/// it), the sync level and the journal's size limit and creates the table when missing.
Verdict Configure(sqlite3* db, bool onDisk);

/// True when `prefs` is a plain table (not a view), so its rows can be read.
bool TableIsPlain(sqlite3* db);

/// A row as read: its entry, and whether a getter can read it (known kind, matching type,
/// a value within the kind's range).
struct Row {
    PrefEntry entry;
    bool readable = false;
};

/// Every row a scan of the table reaches, keyed; a read error ends a pass, not the result.
/// `wholeTable` is false when some rows could not be reached.
std::map<std::string, Row, std::less<>> ScanRows(sqlite3* db, bool& wholeTable);

/// The rows a getter can read, for carrying into another store.
std::vector<PrefEntry> ReadableRows(sqlite3* db);

/// Binds `entry` to the upsert's three parameters; SQLite's result.
int BindEntry(sqlite3_stmt* s, const PrefEntry& entry);

}  // namespace engine::prefs
