#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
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
/// synchronous=NORMAL). Keys are never deleted.
///
/// Reads come from a copy of the table kept in memory, so they never touch the disk and always
/// see the latest write. A write updates that copy and is committed at once on the calling
/// thread when the database is free: with the WAL journal and synchronous=NORMAL a commit is a
/// write into the journal file (the operating system's page cache), no wait on the disk, and a
/// killed process loses nothing committed. What cannot commit at once (another program holds
/// the file locked, a full disk, earlier writes still waiting) goes on a queue that a writer
/// thread commits in order, retrying until it lands, with one log line when saving starts
/// failing and one when it recovers; the writer thread also folds the journal into the
/// database (checkpoints, which wait on the disk) and keeps the journal small, cutting it back
/// when a commit fails for space. The writes made between BeginGroup and EndGroup (see
/// PrefGroup) share one transaction, so a killed process keeps all of them or none.
/// Destroying the store waits for the queue to drain; writes that still cannot be saved after a
/// short grace are kept in the side file `<file>.unsaved`, which the next Open commits, in
/// order, before anything else. What a power loss can still lose: the commits since the last
/// checkpoint that the operating system had not yet written out (synchronous=NORMAL), never a
/// torn transaction. Main thread only, apart from the writer thread it runs itself.
class PrefStore {
  public:
    /// Opens or creates the store at `file`. A file that is not a readable database of this
    /// shape is moved aside (linked to `<file>.corrupt-YYYYMMDD-HHMMSS[-N]`, with its -wal/-shm,
    /// before the old names go) and a fresh store is started with every row that could still be
    /// read from it, with one log line. A -wal left without its database by an interrupted
    /// move-aside is moved aside too, never replayed into a fresh store. nullptr (one log line)
    /// only when no store can be opened there at all, e.g. the folder is not writable or
    /// another process holds the file locked; a healthy database is never moved aside. A FIFO,
    /// device or symlink loop in place of the file or its journal counts as unreadable. With
    /// `failure` set, the line saying why the store cannot be opened goes there instead of the
    /// log, for a caller that says it together with what it does instead.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file,
                                           std::string* failure = nullptr);
    /// A store that lives in memory only: for tests, and as the fallback that keeps the game
    /// running when Open fails. Never nullptr.
    static std::unique_ptr<PrefStore> OpenInMemory();
    /// OpenInMemory seeded with every row that can still be read from `file`, which is opened
    /// read-only and never changed, and with the writes an earlier run kept in its side file:
    /// the fallback when Open failed (the file is locked, the folder read-only), so the game
    /// still shows the stored progress. With `keepWrites`, the values this run changes are
    /// added to the side file when the store is destroyed, for the next Open to save. One log
    /// line, starting with `why` when given. Never nullptr.
    static std::unique_ptr<PrefStore> OpenInMemoryFrom(const std::filesystem::path& file,
                                                       bool keepWrites = false,
                                                       std::string_view why = {});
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

    /// Stores an integer under `key` (replacing any value of any kind). Reads see it at once;
    /// the commit follows on the writer thread. False (one log line) only for a write that can
    /// never be stored.
    bool SetInt(std::string_view key, int value);
    /// Stores a float like SetInt. NaN cannot be stored (SQLite turns it into NULL): false.
    bool SetFloat(std::string_view key, float value);
    /// Stores a string like SetInt; any bytes, including NUL, come back as written. A key or
    /// value of 2 GiB or more cannot be stored: false.
    bool SetString(std::string_view key, std::string_view value);

    /// Starts a group: the writes up to the matching EndGroup are committed in one transaction.
    /// Groups nest; only the outermost EndGroup sends the writes.
    void BeginGroup();
    /// Ends the group BeginGroup started.
    void EndGroup();

    /// Waits until every queued write is committed, or `timeoutMs` has passed. True when
    /// nothing is left on the queue. For tests and the exit path; the game never waits.
    bool Flush(int timeoutMs = 5000);
    /// Whether the last commit attempt failed and writes wait to be retried.
    bool Failing() const;
    /// Called with the time each commit on the calling thread took (the benchmark's probe);
    /// pass {} to stop.
    void SetCommitTimer(std::function<void(std::chrono::nanoseconds)> timer);
    /// Notes the journal's size after a commit and asks the writer thread for a checkpoint when
    /// it is due; called from SQLite's journal hook on whichever thread committed.
    void JournalGrown(int pages);

    /// Every stored preference in key order (byte order), rows no getter can read left out.
    std::vector<PrefEntry> All() const;
    /// Called on the main thread with every accepted write, in order, once reads see it; pass
    /// {} to stop. Automation uses it to report each write.
    void SetWriteObserver(std::function<void(const PrefEntry&)> observer);
    /// Called on the writer thread after each row is written inside a transaction, before its
    /// commit, with the number of rows written so far in that transaction. Fault-injection tests
    /// kill the process there; pass {} to stop. Set it before the first write.
    void SetFaultHook(std::function<void(int)> hook);

    /// The file this store lives in (empty for an in-memory store).
    const std::filesystem::path& File() const { return file_; }
    /// A connection to the store's database for diagnostics and for code that keeps its own
    /// tables in the same file on the main thread. The writer thread commits through a
    /// connection of its own, so what this one reads lags the queue.
    sqlite3* Connection() const { return db_; }

  private:
    struct Cached {
        PrefEntry entry;
        bool readable = true;
    };
    using Batch = std::vector<PrefEntry>;

    PrefStore(sqlite3* db, std::filesystem::path file);
    void LoadCache();
    void Seed(const std::vector<PrefEntry>& rows);
    bool Accept(PrefEntry entry);
    /// Queues `batch` for the writer (or commits it at once without one) and leaves `batch`
    /// empty, holding a recycled vector.
    void Send(Batch& batch);
    /// Commits `batch` on the calling thread when nothing is queued or being committed; false
    /// when it was not committed (the caller queues it).
    bool CommitHere(const Batch& batch);
    void StartWriter(sqlite3* writeDb, sqlite3* mainDb);
    void WriterLoop();
    // The writer's steps, each called with `lock` (on mutex_) held and returning with it held.
    /// With nothing queued: folds the journal into the database unless the main thread will.
    void CheckpointWhileIdle(std::unique_lock<std::mutex>& lock);
    /// Commits the queue's front batch with the lock let go; the SQLite result.
    int CommitFront(std::unique_lock<std::mutex>& lock, std::string& error);
    /// After the front batch was saved: recycles it and says that saving works again.
    void FrontSaved();
    /// After a failed commit: says so once, then waits out the back-off before the retry;
    /// false when an exit's grace time is over and the writes were kept for the next start.
    bool WaitToRetry(std::unique_lock<std::mutex>& lock, const std::string& error, int& backoffMs,
                     std::optional<std::chrono::steady_clock::time_point>& giveUpAt);
    int Checkpoint(int mode);  ///< on the writer thread; the SQLite result
    /// SQLITE_OK, or the failed step's extended result code with `error` set.
    int Commit(sqlite3* db, const Batch& batch, std::string& error);
    void ReplayUnsaved();
    void MarkStore();
    void KeepQueueForNextStart();
    void KeepForNextStart();
    const Cached* Find(std::string_view key) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::map<std::string, Cached, std::less<>> cache_;
    std::function<void(const PrefEntry&)> observer_;
    int groupDepth_ = 0;
    Batch group_;
    Batch one_;                  ///< a single write outside a group, on its way to Send
    sqlite3* mainDb_ = nullptr;  ///< commits on the main thread; never waits for a lock
    int32_t mark_ = 0;           ///< this store's mark (0 in memory); see MarkInFile
    // An in-memory fallback that keeps its changes: the store file, and the keys written.
    std::filesystem::path unsavedFile_;
    std::set<std::string, std::less<>> dirty_;

    // Shared with the writer thread, under mutex_.
    mutable std::mutex mutex_;
    std::mutex checkpointing_;  ///< held by whichever thread runs a checkpoint
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::list<Batch> queue_;
    // Committed batches, emptied: their list nodes and vectors are spliced back into the
    // queue, so a steady stream of writes (a coin a second) allocates nothing.
    std::list<Batch> spare_;
    bool busy_ = false;
    bool stop_ = false;
    bool failing_ = false;
    bool checkpointWanted_ = false;
    int journalPages_ = 0;
    std::function<void(int)> faultHook_;
    std::function<void(std::chrono::nanoseconds)> commitTimer_;
    sqlite3* writeDb_ = nullptr;
    std::thread writer_;
};

}  // namespace engine
