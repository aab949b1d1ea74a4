// The preference store's writes: a commit on the calling thread when the database is free, else
// the queue the writer thread drains in order, with its retries, checkpoints and exit grace.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Schema.h"
#include "engine/prefs/Sqlite.h"
#include "engine/prefs/Unsaved.h"

namespace engine {
using namespace prefs;

namespace {

constexpr int RETRY_FIRST_MS = 10;
constexpr int RETRY_MAX_MS = 500;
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

}  // namespace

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
    int prepared = SQLITE_OK;
    const Statement owned = Prepare(db, UPSERT_SQL, prepared);
    if (!owned) return fail(true);
    sqlite3_stmt* upsert = owned.get();
    int written = 0;
    for (const PrefEntry& entry : batch) {
        rc = BindEntry(upsert, entry);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) return fail(true);
        if (hook) hook(++written);
    }
    // The mark goes into every transaction's copy of the header (see MarkInFile).
    if (mark_ != 0) {
        char set[48];
        std::snprintf(set, sizeof set, "PRAGMA application_id=%d", static_cast<int>(mark_));
        if (sqlite3_exec(db, set, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
    return SQLITE_OK;
}

void PrefStore::JournalGrown(int pages) {
    {
        std::lock_guard lock(mutex_);
        journalPages_ = pages;
        if (pages < CHECKPOINT_PAGES || checkpointWanted_) return;
        checkpointWanted_ = true;
    }
    wake_.notify_one();
}

int PrefStore::Checkpoint(int mode) {
    // A passive one that could not finish because a commit was under way is asked for again
    // after the next commits.
    std::lock_guard one(checkpointing_);
    return sqlite3_wal_checkpoint_v2(writeDb_, nullptr, mode, nullptr, nullptr);
}

void PrefStore::WriterLoop() {
    std::unique_lock lock(mutex_);
    int backoffMs = RETRY_FIRST_MS;
    std::optional<std::chrono::steady_clock::time_point> giveUpAt;
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty() || checkpointWanted_; });
        if (queue_.empty() && !stop_) {
            CheckpointWhileIdle(lock);
            continue;
        }
        if (queue_.empty()) break;
        std::string error;
        if (CommitFront(lock, error) == SQLITE_OK) {
            FrontSaved();
            backoffMs = RETRY_FIRST_MS;
            continue;
        }
        if (!WaitToRetry(lock, error, backoffMs, giveUpAt)) break;
    }
}

void PrefStore::CheckpointWhileIdle(std::unique_lock<std::mutex>& lock) {
    checkpointWanted_ = false;
    // The next commit on the main thread folds it; a checkpoint now would only get in that
    // one's way.
    if (journalPages_ >= JOURNAL_MAX_PAGES) return;
    // Passive: commits on the main thread go on while the pages are copied.
    lock.unlock();
    Checkpoint(SQLITE_CHECKPOINT_PASSIVE);
    lock.lock();
}

int PrefStore::CommitFront(std::unique_lock<std::mutex>& lock, std::string& error) {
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
    int rc = Commit(writeDb_, batch, error);
    if ((rc & 0xff) == SQLITE_FULL && Checkpoint(SQLITE_CHECKPOINT_TRUNCATE) == SQLITE_OK) {
        // The journal took the last space: folded into the database and cut to nothing, it
        // gives it back.
        rc = Commit(writeDb_, batch, error);
    }
    lock.lock();
    busy_ = false;
    return rc;
}

void PrefStore::FrontSaved() {
    queue_.front().clear();
    spare_.splice(spare_.end(), queue_, queue_.begin());
    if (failing_) {
        failing_ = false;
        Log("prefs: saving to " + file_.string() + " works again");
    }
    if (queue_.empty()) drained_.notify_all();
}

bool PrefStore::WaitToRetry(std::unique_lock<std::mutex>& lock, const std::string& error,
                            int& backoffMs,
                            std::optional<std::chrono::steady_clock::time_point>& giveUpAt) {
    using Clock = std::chrono::steady_clock;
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
            return false;
        }
    }
    // An exit request cuts the wait short, so quitting is not held up by the back-off.
    const bool stopping = stop_;
    wake_.wait_for(lock, std::chrono::milliseconds(backoffMs), [&] { return stop_ != stopping; });
    backoffMs = std::min(backoffMs * 2, RETRY_MAX_MS);
    return true;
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

void PrefStore::SetFaultHook(std::function<void(int)> hook) {
    std::lock_guard lock(mutex_);
    faultHook_ = std::move(hook);
}

void PrefStore::SetCommitTimer(std::function<void(std::chrono::nanoseconds)> timer) {
    std::lock_guard lock(mutex_);
    commitTimer_ = std::move(timer);
}

}  // namespace engine
