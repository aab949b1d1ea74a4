// The desktop build commits from a writer thread of its own.
#include <sqlite3.h>

#include "engine/prefs/PrefStore.h"

namespace engine {
namespace {

// Called by SQLite after each commit with the journal's size in pages; stands in for SQLite's
// own automatic checkpoint, which would run on whichever thread committed.
int OnJournalGrown(void* store, sqlite3* /*db*/, const char* /*name*/, int pages) {
    static_cast<PrefStore*>(store)->JournalGrown(pages);
    return SQLITE_OK;
}

}  // namespace

void PrefStore::StartWriter(sqlite3* writeDb, sqlite3* mainDb) {
    writeDb_ = writeDb;
    mainDb_ = mainDb;
    for (sqlite3* db : {db_, writeDb_, mainDb_}) sqlite3_wal_hook(db, OnJournalGrown, this);
    writer_ = std::thread([this] { WriterLoop(); });
}

}  // namespace engine
