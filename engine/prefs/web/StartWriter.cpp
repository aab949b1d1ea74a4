// The browser build has no threads: each commit runs on the page's thread, on the writer's
// connection (see PrefStore::Send), and SQLite checkpoints the journal itself.
#include "engine/prefs/PrefStore.h"

namespace engine {

void PrefStore::StartWriter(sqlite3* writeDb, sqlite3* mainDb) {
    writeDb_ = writeDb;
    mainDb_ = mainDb;
}

}  // namespace engine
