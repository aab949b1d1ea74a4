#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The stored kind of a preference; the numbers are the `kind` column of the table.
enum class PrefKind : int { Int = 0, Float = 1, String = 2 };

/// One stored preference. Only the field matching `kind` is meaningful; the others stay at
/// their zero values (a flat struct so it is easy to print or turn into JSON).
struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

/// The persistent key-value store of 32-bit integers, 32-bit floats and strings, kept in one
/// SQLite file (table `prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)`, WAL journal,
/// synchronous=NORMAL). Every write is its own committed statement, so a killed process keeps
/// every write that returned true. Keys are never deleted. Main thread only.
class PrefStore {
  public:
    /// Opens or creates the store at `file`. A file that is not a readable database of this
    /// shape is moved aside (renamed `<file>.corrupt-YYYYMMDD-HHMMSS[-N]`, with its -wal/-shm)
    /// and a fresh store is started, with one log line. nullptr (one log line) only when no
    /// store can be opened there at all, e.g. the folder is not writable or another process
    /// holds the file locked; a healthy database is never moved aside.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file);
    /// A store that lives in memory only: for tests, and as the fallback that keeps the game
    /// running when Open fails. Never nullptr.
    static std::unique_ptr<PrefStore> OpenInMemory();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// The stored integer, or `def` when the key is absent, holds another kind or cannot be read.
    int GetInt(std::string_view key, int def = 0) const;
    /// The stored float, or `def` when the key is absent, holds another kind or cannot be read.
    float GetFloat(std::string_view key, float def = 0.0f) const;
    /// The stored string, or `def` when the key is absent, holds another kind or cannot be read.
    std::string GetString(std::string_view key, std::string_view def = "") const;
    /// True when the key holds a value of any kind.
    bool HasKey(std::string_view key) const;

    /// Stores an integer under `key` (replacing any value of any kind) and commits it. False
    /// with one log line when the write fails.
    bool SetInt(std::string_view key, int value);
    /// Stores a float like SetInt. NaN cannot be stored (SQLite turns it into NULL): false.
    bool SetFloat(std::string_view key, float value);
    /// Stores a string like SetInt; any bytes, including NUL, come back as written.
    bool SetString(std::string_view key, std::string_view value);

    /// Every stored preference in key order (byte order). Empty on a read failure (logged).
    std::vector<PrefEntry> All() const;
    /// Called after every committed write with what was written; pass {} to stop. Automation
    /// uses it to report each write.
    void SetWriteObserver(std::function<void(const PrefEntry&)> observer);

    /// The file this store lives in (empty for an in-memory store).
    const std::filesystem::path& File() const { return file_; }
    /// The open SQLite connection, still owned by the store: for code that keeps its own
    /// tables in the same file on the main thread, and for diagnostics.
    sqlite3* Connection() const { return db_; }

  private:
    PrefStore(sqlite3* db, std::filesystem::path file);
    bool Prepare();
    sqlite3_stmt* Find(std::string_view key) const;
    bool Write(const PrefEntry& entry);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* selectStmt_ = nullptr;
    sqlite3_stmt* upsertStmt_ = nullptr;
    sqlite3_stmt* allStmt_ = nullptr;
    std::function<void(const PrefEntry&)> observer_;
};

}  // namespace engine
