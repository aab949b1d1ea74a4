/*
 * Checks a preference store kept in an SQLite file by driving its public calls, while plain SQLite
 * connections inspect, damage or lock the same file from outside. Many cases close the store and
 * open it again, so the values read the second time have to come from disk. Captured log output is
 * part of the checks: how many messages appear matters as much as their text. The kill test runs
 * this same binary again as a writer process, selected by environment variables, and the
 * small-disk test forks a child that reports through its exit code. Paths come from the fixture's
 * per-test folder, so cases that loop over several files have to clear it themselves.
 */
#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/StoreFolder.h"
#include "tests/support/CaseNames.h"

// POSIX leaves this declaration to the program; RunWriterAndKill copies the list to build the
// writer's environment.
extern char** environ;

namespace engine {
namespace {
namespace fs = std::filesystem;

// Its presence alone turns a run of this binary into the writer. RunWriterAndKill puts it only
// into the child's environment block, so the parent's own environment stays unchanged.
constexpr const char* KILL_CHILD_ENV = "VORMIX_PREFS_KILL_CHILD";
// Only presence counts; the value is not looked at.
constexpr const char* NO_FLUSH_ENV = "VORMIX_PREFS_KILL_NO_FLUSH";
// The writer process and KillWriterRounds must agree on this key, since the parent reads back what
// the child wrote.
constexpr const char* COUNTER_KEY = "Counter";

// The writer half of the kill test. The test binary re-executes itself with KILL_CHILD_ENV set
// to "<fd>:<file>"; this runs during static initialisation, before gtest starts, and writes
// increasing values forever, reporting each one on the pipe only after its write committed
// (Flush returned).
[[maybe_unused]] const bool KILL_CHILD_RAN = [] {
    const char* childArg = std::getenv(KILL_CHILD_ENV);
    if (childArg == nullptr) return false;
    char* rest = nullptr;
    // strtol stops at the first character that is no digit: for "5:/tmp/d/prefs.sqlite" fd becomes
    // 5, rest points at the colon, and rest + 1 is the path. Later colons in the path do no harm.
    const int fd = static_cast<int>(std::strtol(childArg, &rest, 10));
    // Each failing step has its own exit code. The parent prints the raw wait status, in which
    // code 3 shows up as 768 (3 * 256).
    if (rest == nullptr || *rest != ':') _exit(2);
    std::unique_ptr<PrefStore> store = PrefStore::Open(rest + 1);
    if (!store) _exit(3);
    // Without the flush, a value counts as kept as soon as SetInt returns, as a frame shows it.
    const bool flush = std::getenv(NO_FLUSH_ENV) == nullptr;
    // Starts one above the stored value, so the numbers keep rising from one killed writer to the
    // next: a file holding 230 continues with 231. The loop has no normal end, so in a writer
    // process the lambda never returns and gtest never starts.
    for (int v = store->GetInt(COUNTER_KEY, 0) + 1;; ++v) {
        if (!store->SetInt(COUNTER_KEY, v) || (flush && !store->Flush())) _exit(4);
        // An int is far below PIPE_BUF, so the kernel writes it to the pipe whole or not at all,
        // and the reader never sees half a value.
        if (::write(fd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(5);
    }
}();

// Returns the first column of the first row as text. "<error>" stands for a failed prepare or no
// row, and a NULL column gives an empty string, so the two outcomes stay distinct.
std::string QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        // The text belongs to the statement and dies with it, so it is copied into out before the
        // finalize below.
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    // Finalizing a null statement does nothing, so this also holds after a failed prepare.
    sqlite3_finalize(stmt);
    return out;
}

// Runs SQL over a short-lived connection of its own. sqlite3_open creates a missing file, which
// the bad-file cases rely on. A failed ASSERT returns from this helper only; the calling test goes
// on with the failure recorded.
void ExecOn(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs all statements of a semicolon-separated list, which several callers pass.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Matches by prefix, so a moved "-wal" or "-shm" is listed beside its database; callers that count
// databases filter those out. Sorting gives a fixed order, as directory iteration has none.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-"))
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty content also
// proves that the file exists.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Another connection holding `file` in a transaction begun with `begin`: IMMEDIATE keeps other
// writers out, EXCLUSIVE (on a file out of WAL mode) readers too. Release commits and closes.
sqlite3* HoldWriteLock(const fs::path& file, const char* begin = "BEGIN IMMEDIATE") {
    // The caller owns the returned connection and hands it to Release, which ends the transaction
    // and frees it.
    sqlite3* holder = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(holder, begin, nullptr, nullptr, nullptr), SQLITE_OK);
    return holder;
}

void Release(sqlite3* holder) {
    EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
}

class PrefStoreTest : public StoreFolderTest {
  protected:
    // Defined further down, after RunWriterAndKill, which it calls. It is a member so that it can
    // use file_ and OpenOk.
    void KillWriterRounds(bool flush);

    // Uses EXPECT because fatal assertions need a function returning void. A failed open is
    // therefore recorded and null is returned, which is why some callers assert on the result
    // again.
    std::unique_ptr<PrefStore> OpenOk() {
        auto store = PrefStore::Open(file_);
        EXPECT_NE(store, nullptr);
        return store;
    }
};

TEST_F(PrefStoreTest, EveryKindSurvivesReopen) {
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // end at the NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = OpenOk();
        ASSERT_TRUE(store->SetInt("Coin", INT_MAX));
        ASSERT_TRUE(store->SetInt("Neg", INT_MIN));
        ASSERT_TRUE(store->SetFloat("MUSIC_VOLUME", 0.4f));
        // 1e-38f lies below the smallest normal float, about 1.18e-38, so a subnormal value has to
        // come back unchanged too.
        ASSERT_TRUE(store->SetFloat("Tiny", 1e-38f));
        ASSERT_TRUE(store->SetString("TimeStartReward", "638712345678901234"));
        ASSERT_TRUE(store->SetString("Bytes", withNul));
        ASSERT_TRUE(store->SetString("Empty", ""));
        ASSERT_TRUE(store->SetInt("Coin", 17));  // a write replaces the old value
    }
    auto store = OpenOk();
    EXPECT_EQ(store->GetInt("Coin"), 17);
    EXPECT_EQ(store->GetInt("Neg"), INT_MIN);
    EXPECT_EQ(store->GetFloat("MUSIC_VOLUME"), 0.4f);  // exactly the float written
    EXPECT_EQ(store->GetFloat("Tiny"), 1e-38f);
    EXPECT_EQ(store->GetString("TimeStartReward"), "638712345678901234");
    EXPECT_EQ(store->GetString("Bytes"), withNul);
    EXPECT_TRUE(store->HasKey("Empty"));
    // Getting "def" here would mean that a stored empty string is taken for a missing key.
    EXPECT_EQ(store->GetString("Empty", "def"), "");
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetInt("Level", 1), 1);

    std::vector<std::string> keys;
    for (const PrefEntry& e : store->All()) keys.push_back(e.key);
    // The expected order is by key, not by time of writing: "Coin" was written first but follows
    // "Bytes", and "TimeStartReward" precedes "Tiny" because 'm' sorts before 'n'.
    EXPECT_EQ(keys, (std::vector<std::string>{"Bytes", "Coin", "Empty", "MUSIC_VOLUME", "Neg",
                                              "TimeStartReward", "Tiny"}));
}

// The getters do not convert between kinds: the string "7" does not read as the int 7, nor the int
// 5 as 5.0. Each default differs from what a conversion would give, so either outcome is visible.
TEST_F(PrefStoreTest, ReadingAnotherKindGivesTheDefault) {
    auto store = OpenOk();
    store->SetInt("i", 5);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "7");
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetString("f", "d"), "d");
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);

    // Rewriting under another kind changes the kind.
    store->SetString("i", "now a string");
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetString("i"), "now a string");
}

TEST_F(PrefStoreTest, RowsWrittenByHandThatNoGetterCanReadGiveTheDefault) {
    // The returned store is a temporary and is closed at the end of this statement, leaving a file
    // with an empty prefs table for the rows below.
    OpenOk();
    // One row per way to be unreadable: 4294967296 is 2^32 and does not fit an int, 1e300 is
    // beyond the float maximum of about 3.4e38, kind 9 matches no getter, and 'mixed' holds text
    // under the int kind.
    ExecOn(file_,
           "INSERT INTO prefs VALUES('big', 0, 4294967296), ('huge', 1, 1e300), "
           "('odd', 9, 1), ('mixed', 0, 'text')");
    auto store = OpenOk();
    EXPECT_EQ(store->GetInt("big", -1), -1);
    EXPECT_EQ(store->GetFloat("huge", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("odd", -1), -1);
    EXPECT_EQ(store->GetInt("mixed", -1), -1);
    // The listing leaves such rows out as well, so it never offers a key whose getter would give
    // the default.
    EXPECT_TRUE(store->All().empty());
}

TEST_F(PrefStoreTest, WalAndNormalSyncAreInForce) {
    auto store = OpenOk();
    EXPECT_EQ(QueryText(store->Connection(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(store->Connection(), "PRAGMA synchronous"), "1");  // NORMAL
    store->SetInt("Coin", 1);
    ASSERT_TRUE(store->Flush());
    // Looked for while the store is still open, since SQLite normally deletes the -wal when the
    // last connection closes.
    EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite-wal"));
}

TEST_F(PrefStoreTest, KeysAreBoundNotSpliced) {
    auto store = OpenOk();
    // Pasted into the SQL text, the quote would end the literal and the rest would drop the table.
    // The write after it shows that the table is still there.
    const std::string nasty = "x'); DROP TABLE prefs; --";
    ASSERT_TRUE(store->SetInt(nasty, 3));
    EXPECT_EQ(store->GetInt(nasty), 3);
    EXPECT_TRUE(store->SetInt("after", 1));
}

TEST_F(PrefStoreTest, ObserverSeesEachCommittedWriteOnly) {
    auto store = OpenOk();
    std::vector<PrefEntry> seen;
    store->SetWriteObserver([&](const PrefEntry& e) {
        seen.push_back(e);
        // An observer may read the store while it is told of a write.
        EXPECT_TRUE(store->HasKey(e.key));
    });
    store->SetInt("Coin", 3);
    store->SetFloat("EFFECT_VOLUME", 0.5f);
    store->SetString("LINK_ADS_101", "http://x");
    {
        LogCapture quiet;
        // A NaN is refused with one message. The size check below shows that the observer was not
        // told, and HasKey that nothing was stored.
        EXPECT_FALSE(store->SetFloat("Bad", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_EQ(quiet.Count(), 1);
    }
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, PrefKind::Int);
    EXPECT_EQ(seen[0].intValue, 3);
    EXPECT_EQ(seen[1].kind, PrefKind::Float);
    EXPECT_EQ(seen[1].floatValue, 0.5f);
    EXPECT_EQ(seen[2].kind, PrefKind::String);
    EXPECT_EQ(seen[2].stringValue, "http://x");
    EXPECT_FALSE(store->HasKey("Bad"));
}

// Another process holding a write transaction used to block every write for 2 s and then
// drop it while the game went on showing the new value.
TEST_F(PrefStoreTest, ALockedFileHoldsNoWriteUpAndLosesNone) {
    auto store = OpenOk();
    store->SetInt("Coin", 500);
    // Puts 500 on disk before the lock is taken, so whatever is pending afterwards was written
    // under the lock.
    ASSERT_TRUE(store->Flush());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    // Makes 98 writes. Waiting 2 s for each would add up to 196 s, so the limit below can only be
    // met if SetInt does not wait for the file.
    for (int coin = 501; coin <= 598; ++coin) ASSERT_TRUE(store->SetInt("Coin", coin));
    store->BeginGroup();
    store->SetInt("CoinUpgradeSpeed", 4);
    store->SetInt("ParamSpeed", 3);
    store->EndGroup();
    // Generous for a loaded machine; a blocked write took 2000 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(store->GetInt("Coin"), 598);  // reads see the queued values
    // With a limit, Flush gives up and returns false, as the holder still has the write lock. The
    // writes stay queued and land after the COMMIT below.
    EXPECT_FALSE(store->Flush(300));
    EXPECT_TRUE(store->Failing());
    // One message covers the whole outage, however many writes and retries fall into it; the
    // second one comes only with the recovery.
    EXPECT_EQ(log.Count(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("retrying")) << log.Text();

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->Failing());
    EXPECT_EQ(log.Count(), 2) << log.Text();
    EXPECT_TRUE(log.Contains("works again")) << log.Text();
    // Asked through the other connection, so the answer comes from the database and not from the
    // store's own view of its queue.
    EXPECT_EQ(QueryText(holder, "SELECT value FROM prefs WHERE key = 'Coin'"), "598");
    EXPECT_EQ(QueryText(holder, "SELECT value FROM prefs WHERE key = 'ParamSpeed'"), "3");
    sqlite3_close(holder);
}

// The queue drains in order while the lock comes and goes, and a clean exit waits for it.
TEST_F(PrefStoreTest, QueuedWritesLandInOrderByExit) {
    // Declared outside the block because it outlives the store and is used to read the file after
    // the store has closed.
    sqlite3* holder = nullptr;
    {
        auto store = OpenOk();
        ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        LogCapture quiet;
        for (int i = 1; i <= 50; ++i) store->SetInt("Counter", i);
        store->SetString("Last", "done");
        // The lock goes before the block ends, so the store's destructor finds the file writable
        // and can finish the queue.
        ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // All 50 writes went to one key, so any order that did not end with the last one would leave a
    // smaller number here.
    EXPECT_EQ(QueryText(holder, "SELECT value FROM prefs WHERE key = 'Counter'"), "50");
    EXPECT_EQ(QueryText(holder, "SELECT value FROM prefs WHERE key = 'Last'"), "done");
    sqlite3_close(holder);
}

// One way to spoil the store file: make creates it at the given path before the store is opened.
// gtest finds PrintTo by argument lookup and shows the case's name instead of the struct's raw
// bytes.
struct BadFile {
    const char* name;
    // A plain function pointer, so the lambdas in the case list must not capture anything.
    void (*make)(const fs::path& file);
    friend void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }
};

class PrefStoreBadFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefStoreBadFileTest, IsMovedAsideAndAFreshStoreWorks) {
    GetParam().make(file_);
    // Taken before Open touches the file, as the reference for the moved copy.
    const std::string original = Slurp(file_);
    std::unique_ptr<PrefStore> store;
    {
        LogCapture log;
        store = PrefStore::Open(file_);
        EXPECT_EQ(log.Count(), 1);
        EXPECT_TRUE(log.Contains(file_.string())) << log.Text();
    }
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->All().empty());
    EXPECT_TRUE(store->SetInt("Coin", 4));
    EXPECT_EQ(store->GetInt("Coin"), 4);

    const auto moved = MovedAside(dir_);
    ASSERT_EQ(moved.size(), 1u);
    // Compared inside EXPECT_TRUE, which keeps thousands of raw bytes out of a failure message.
    EXPECT_TRUE(Slurp(moved[0]) == original) << "the moved file was changed";

    // The fresh store is healthy: opening it again moves nothing.
    store.reset();
    LogCapture log;
    store = OpenOk();
    EXPECT_EQ(log.Count(), 0) << log.Text();
    EXPECT_EQ(store->GetInt("Coin"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreBadFileTest,
    ::testing::Values(
        BadFile{"Garbage",
                [](const fs::path& f) {
                    std::ofstream(f, std::ios::binary) << std::string(8192, '\x5a') << "not sqlite";
                }},
        BadFile{"WrongTable",
                [](const fs::path& f) { ExecOn(f, "CREATE TABLE prefs(name TEXT, data BLOB)"); }},
        BadFile{
            "TypedValueColumn",
            [](const fs::path& f) {
                // Key and kind look right, but a REAL column makes SQLite turn integers into
                // floating point, so an int 17 would be kept as 17.0.
                ExecOn(
                    f,
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value REAL)");
            }},
        BadFile{"DamagedPage",
                [](const fs::path& f) {
                    // At the default page size of 4096, a blob of 20000 bytes needs several pages,
                    // so the second page is in use.
                    ExecOn(f, "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(20000));");
                    // Opening for input and output keeps the existing content; output alone would
                    // cut the file to nothing.
                    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                    // Writing 3000 bytes from offset 4196 ends at 7196, inside page two (4096 to
                    // 8191). The file header on page one stays intact, so the damage shows only
                    // when that page is checked.
                    io.seekp(4096 + 100);  // into the second page, past the first header
                    io << std::string(3000, '\xff');
                }}),
    testsupport::NamedCase());

TEST_F(PrefStoreTest, MovedAsideKeepsItsJournalAndNeverOverwritesAnEarlierOne) {
    const std::string junk(4096, '\x33');
    std::ofstream(file_, std::ios::binary) << junk;
    std::ofstream(dir_ / "prefs.sqlite-wal", std::ios::binary) << "wal bytes";
    LogCapture quiet;
    ASSERT_NE(PrefStore::Open(file_), nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite-wal"));

    // A second bad file within the same second must get a name of its own.
    fs::remove(dir_ / "prefs.sqlite-wal");
    fs::remove(dir_ / "prefs.sqlite-shm");
    // The different start tells the two moved files apart by content, so overwriting the first one
    // would be noticed.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << "second junk" << junk;
    ASSERT_NE(PrefStore::Open(file_), nullptr);

    std::vector<fs::path> mains;
    for (const fs::path& p : MovedAside(dir_))
        if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) mains.push_back(p);
    ASSERT_EQ(mains.size(), 2u);
    // The names do not say which file was moved first, so the content decides. The reference
    // points into mains, which must stay unchanged while it is used.
    const fs::path& first = Slurp(mains[0]) == junk ? mains[0] : mains[1];
    EXPECT_TRUE(Slurp(first) == junk);
    // The journal keeps the new name of its database plus "-wal", so the pair still belongs
    // together for SQLite.
    EXPECT_EQ(Slurp(first.string() + "-wal"), "wal bytes");
    EXPECT_TRUE(Slurp(mains[0]) != Slurp(mains[1]));
}

// A damaged page of another table failed the check and used to wipe all shown progress.
TEST_F(PrefStoreTest, MovingAsideCarriesTheRowsStillReadable) {
    {
        auto store = OpenOk();
        store->SetInt("Coin", 500);
        store->SetInt("Level", 7);
        store->SetString("TimeStartReward", "638712345678901234");
    }
    // Leaving WAL mode folds the journal into the main file, so the bytes overwritten below are
    // the ones in use and no -wal holds a good copy of them.
    ExecOn(file_,
           "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(40000));");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    const std::string rootPage = QueryText(db, "SELECT rootpage FROM sqlite_schema WHERE name='t'");
    const std::string pageSize = QueryText(db, "PRAGMA page_size");
    sqlite3_close(db);
    {
        std::fstream io(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Page numbers start at 1, so page 4 of 4096-byte pages begins at 3 * 4096 = 12288. The
        // 200 bytes wipe that page's header and leave the pages of prefs untouched.
        io.seekp((std::stol(rootPage) - 1) * std::stol(pageSize));  // t's root page
        io << std::string(200, '\xff');
    }
    LogCapture log;
    auto store = OpenOk();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(MovedAside(dir_).size(), 1u) << log.Text();
    // The three rows are the three keys written at the start.
    EXPECT_TRUE(log.Contains("3 rows")) << log.Text();
    EXPECT_EQ(store->GetInt("Coin"), 500);
    EXPECT_EQ(store->GetInt("Level"), 7);
    EXPECT_EQ(store->GetString("TimeStartReward"), "638712345678901234");
    // Carried into the fresh file, not just shown.
    store.reset();
    EXPECT_EQ(OpenOk()->GetInt("Coin"), 500);
}

// A trigger on the table would change what every write stores, and a unique index would refuse
// ordinary writes: such a file is no store of ours. A plain index only speeds up reads.
TEST_F(PrefStoreTest, TriggersOnTheTableAreRefusedHarmlessExtrasIgnored) {
    // The flag says whether the store has to refuse the file. Both plain indexes, the partial one
    // included, and the view leave the result of a write unchanged.
    const std::pair<const char*, bool> cases[] = {
        {"CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN UPDATE prefs SET value = 0; END", true},
        {"CREATE UNIQUE INDEX oneOfAKind ON prefs(kind)", true},
        {"CREATE INDEX byValue ON prefs(value)", false},
        {"CREATE INDEX byKind ON prefs(kind) WHERE kind = 2", false},
        {"CREATE VIEW pv AS SELECT * FROM prefs", false}};
    for (const auto& [object, refused] : cases) {
        SCOPED_TRACE(object);
        // Files moved aside by one case would be counted in the next, so each case starts with an
        // empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        OpenOk()->SetInt("Coin", 42);
        ExecOn(file_, object);
        LogCapture log;
        auto store = OpenOk();
        EXPECT_EQ(log.Count(), refused ? 1 : 0) << log.Text();
        if (refused) {
            EXPECT_TRUE(log.Contains("has an extra")) << log.Text();
        }
        const auto moved = MovedAside(dir_);
        // Counts databases only, as a journal may have been moved along with its database.
        EXPECT_EQ(std::count_if(moved.begin(), moved.end(),
                                [](const fs::path& p) {
                                    return !p.string().ends_with("-wal") &&
                                           !p.string().ends_with("-shm");
                                }),
                  refused ? 1 : 0)
            << log.Text();
        // Holds in both outcomes: an accepted file still has its row, and a refused one had it
        // carried into the fresh file.
        EXPECT_EQ(store->GetInt("Coin"), 42);
        store->SetInt("Coin", 43);
        store.reset();
        // With the trigger still in force the update to 43 would have ended as 0, so this also
        // shows that it did not come along.
        EXPECT_EQ(OpenOk()->GetInt("Coin"), 43);
    }
}

// A kill between the renames of a move-aside left the old -wal under the live name, where
// SQLite took it for the journal of the fresh database.
TEST_F(PrefStoreTest, AJournalWithoutItsDatabaseIsKeptNotReplayed) {
    std::ofstream(dir_ / "prefs.sqlite-wal", std::ios::binary) << "wal of a moved file";
    LogCapture log;
    auto store = OpenOk();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains("journal without its database")) << log.Text();
    std::vector<fs::path> kept;
    for (const fs::path& p : MovedAside(dir_))
        if (Slurp(p) == "wal of a moved file") kept.push_back(p);
    // Found by content, since part of the new name varies from run to run.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].string().ends_with("-wal"));
    EXPECT_TRUE(store->All().empty());
}

TEST_F(PrefStoreTest, KeepsOtherTablesInTheSameFile) {
    OpenOk()->SetInt("BestScore", 9);
    // Another table does not affect writes to prefs, unlike a trigger or a unique index on it, so
    // the file has to be accepted without a message.
    ExecOn(file_, "CREATE TABLE leaderboard(name TEXT, score INTEGER)");
    LogCapture log;
    auto store = OpenOk();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(store->GetInt("BestScore"), 9);
    EXPECT_TRUE(MovedAside(dir_).empty());
}

TEST_F(PrefStoreTest, AHealthyButLockedDatabaseIsLeftAlone) {
    OpenOk()->SetInt("Coin", 5);
    // Leaving WAL mode is recorded in the file, so the holder opened next is out of it too and its
    // exclusive lock also stops readers.
    ExecOn(file_, "PRAGMA journal_mode=DELETE");
    sqlite3* holder = HoldWriteLock(file_, "BEGIN EXCLUSIVE");
    {
        LogCapture log;
        // A locked file is not a damaged one: Open returns null and logs once, and the check after
        // the release shows that nothing was moved.
        EXPECT_EQ(PrefStore::Open(file_), nullptr);
        EXPECT_EQ(log.Count(), 1);
    }
    {
        // The fallback still shows the progress it can read instead of a fresh start.
        LogCapture log;
        auto memory = PrefStore::OpenInMemoryFrom(file_);
        EXPECT_EQ(memory->GetInt("Coin"), 5);
        // An empty path marks a store with no file behind it, even though its values were read
        // from one.
        EXPECT_TRUE(memory->File().empty());
        EXPECT_TRUE(log.Contains("not saved")) << log.Text();
    }
    Release(holder);
    EXPECT_TRUE(MovedAside(dir_).empty());
    EXPECT_EQ(OpenOk()->GetInt("Coin"), 5);
}

TEST_F(PrefStoreTest, MissingFolderIsAnErrorNotACrash) {
    LogCapture log;
    // Open does not create missing folders, so this gives null and one message.
    EXPECT_EQ(PrefStore::Open(dir_ / "absent" / "prefs.sqlite"), nullptr);
    EXPECT_EQ(log.Count(), 1);
    auto memory = PrefStore::OpenInMemory();
    EXPECT_TRUE(memory->SetInt("Coin", 1));
    EXPECT_EQ(memory->GetInt("Coin"), 1);
}

// Spawns the writer, lets it commit at least `atLeast` more values, kills it with SIGKILL in
// the middle of its loop and returns the last value it reported as committed (0 if none).
int RunWriterAndKill(const fs::path& file, int atLeast, bool flush = true) {
    int fds[2];
    // The -1 fails the caller's lower bound check, so a missing pipe cannot pass for a good round.
    if (::pipe(fds) != 0) return -1;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The strings are built before fork: in the child of a process with threads, only
    // async-signal-safe calls are allowed until execve, and allocating is not one of them.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    // The write end has no close-on-exec flag, so it stays open in the new program under the same
    // number, and passing that number as text is enough.
    env.push_back(std::string(KILL_CHILD_ENV) + "=" + std::to_string(fds[1]) + ":" + file.string());
    if (!flush) env.push_back(std::string(NO_FLUSH_ENV) + "=1");
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    // These pointers reach into the strings of env, so env must not change from here until execve.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string noTests = "--gtest_filter=-*";  // in case the writer hook did not take over
    char* argv[] = {exe.data(), noTests.data(), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv, envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now, so the child holds the last one. Once
    // the child is dead and the pipe is drained, read returns 0 and the loop ends.
    int last = 0, reports = 0;
    bool killed = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;  // a stuck writer fails the checks below
        int v = 0;
        if (::read(fds[0], &v, sizeof v) != static_cast<ssize_t>(sizeof v)) break;
        // Reading goes on after the kill, because the pipe may still hold values the child
        // reported before it died. With atLeast 200, last can therefore end up above the 200th
        // report.
        last = v;
        if (++reports == atLeast && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    ::close(fds[0]);
    // Covers a writer that stalled or quit early; without it, waitpid could block on a stalled
    // one.
    if (!killed) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(killed) << "writer stopped after " << reports << " reports, status " << status;
    // A writer that exited by itself fails here, so each accepted round did end in a kill.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    return last;
}

TEST_F(PrefStoreTest, KilledWriterLosesNoCommittedWrite) {
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "reported after Flush" : "reported as soon as SetInt returned");
        // Both modes share the test's folder. The journal files must go with the database, or the
        // second mode would not start from an empty store.
        fs::remove(file_);
        fs::remove(fs::path(file_.string() + "-wal"));
        fs::remove(fs::path(file_.string() + "-shm"));
        KillWriterRounds(flush);
    }
}

// Runs three killed writers in a row on one file, each continuing from what the last one left, so
// recovery after a kill is itself followed by more writing.
void PrefStoreTest::KillWriterRounds(bool flush) {
    int expectedAtLeast = 0;
    for (int round : {200, 350, 120}) {
        const int reported = RunWriterAndKill(file_, round, flush);
        // Each report is one higher than the one before: if the last round left 230 in the file,
        // 350 more reports must reach at least 580.
        ASSERT_GE(reported, expectedAtLeast + round);
        LogCapture log;
        auto store = OpenOk();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(log.Count(), 0) << log.Text();
        // The writer reports after each commit, so at most one commit went unreported.
        const int stored = store->GetInt(COUNTER_KEY, -1);
        // With 580 as the last report, the file may hold 580, or 581 if the kill fell between the
        // write and its report. Less would mean that a reported write was lost.
        EXPECT_GE(stored, reported);
        EXPECT_LE(stored, reported + 1);
        EXPECT_EQ(QueryText(store->Connection(), "PRAGMA integrity_check"), "ok");
        expectedAtLeast = stored;
    }
}

// An exit while another program held the file dropped the session's writes after 1.5 s.
TEST_F(PrefStoreTest, WritesThatCannotBeSavedAtExitWaitInASideFileForTheNextStart) {
    OpenOk()->SetInt("Coin", 5);
    // The store's file is in WAL mode, where this lock stops writers only, so the store below can
    // still open and read.
    sqlite3* holder = HoldWriteLock(file_);
    const fs::path side = file_.string() + ".unsaved";
    {
        auto store = OpenOk();
        LogCapture log;
        for (int coin = 6; coin <= 40; ++coin) store->SetInt("Coin", coin);
        store->BeginGroup();
        // The NUL and the newline would cut the value short in a side file read as C strings or
        // line by line.
        store->SetString("Name", std::string("a\0b\nc", 5));
        store->SetFloat("Rate", 0.1f);
        store->SetInt("Coin", 41);
        store->EndGroup();
        store->SetInt("Level", -7);
        const auto start = std::chrono::steady_clock::now();
        store.reset();
        // The destructor must give up on the locked file quickly and put the pending writes in the
        // side file.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_TRUE(log.Contains("kept them in " + side.string())) << log.Text();
    }
    ASSERT_TRUE(fs::exists(side));
    // Owner read and write only, mode 0600; the mask limits the comparison to the permission bits.
    EXPECT_EQ(fs::status(side).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    Release(holder);
    {
        LogCapture log;
        auto store = OpenOk();
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("saved the")) << log.Text();
        EXPECT_EQ(store->GetInt("Coin"), 41);
        EXPECT_EQ(store->GetString("Name"), std::string("a\0b\nc", 5));
        EXPECT_EQ(store->GetFloat("Rate"), 0.1f);
        EXPECT_EQ(store->GetInt("Level"), -7);
    }
    // A side file left behind could be applied again at a later start, putting 41 over newer
    // progress.
    EXPECT_FALSE(fs::exists(side));
    LogCapture log;
    EXPECT_EQ(OpenOk()->GetInt("Coin"), 41);  // saved in the file itself
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

// A locked store cost 2.1 s at start, and the fallback forgot the run's progress.
TEST_F(PrefStoreTest, ALockedStoreOpensAtOnceAndTheRunsChangesAreKeptForLater) {
    OpenOk()->SetInt("Coin", 5);
    ExecOn(file_, "PRAGMA journal_mode=DELETE");
    sqlite3* holder = HoldWriteLock(file_, "BEGIN EXCLUSIVE");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("locked run " + std::to_string(run));
        LogCapture log;
        std::string failure;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PrefStore::Open(file_, &failure), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_NE(failure.find("locked"), std::string::npos) << failure;
        auto memory = PrefStore::OpenInMemoryFrom(file_, true, failure);
        // Run 1 sees 5 and writes 6; run 2 sees 6, although the file still holds 5, and writes 7.
        EXPECT_EQ(memory->GetInt("Coin"), 4 + run);  // the earlier locked run's value shows
        // Open and the fallback log one message between them, which carries the reason passed on
        // in failure.
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("locked")) << log.Text();
        memory->SetInt("Coin", 5 + run);
        memory->SetInt("Run" + std::to_string(run), run);
    }
    Release(holder);
    LogCapture log;
    auto store = OpenOk();
    // Two writes in each of two runs make 4. The count also shows that the second run added to the
    // first run's writes instead of replacing them.
    EXPECT_TRUE(log.Contains("saved the 4 writes")) << log.Text();
    EXPECT_EQ(store->GetInt("Coin"), 7);
    EXPECT_EQ(store->GetInt("Run1"), 1);
    EXPECT_EQ(store->GetInt("Run2"), 2);
    EXPECT_TRUE(MovedAside(dir_).empty());
}

TEST_F(PrefStoreTest, ASideFileThatDoesNotReadIsKeptAsideNotReplayed) {
    OpenOk()->SetInt("Coin", 5);
    // A record gives kind, key length and value length, then key and value run together. In turn:
    // no header at all, three value bytes promised but only "12" present, 99 promised, "xy" as an
    // int, and "nan" as a float.
    for (const char* text :
         {"garbage", "vormix-unsaved 1\n0 4 3\nCoin12", "vormix-unsaved 1\n0 4 99\nCoin1\n",
          "vormix-unsaved 1\n0 4 2\nCoinxy\n", "vormix-unsaved 1\n1 4 3\nRatenan\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(file_.string() + ".unsaved", std::ios::binary) << text;
        LogCapture log;
        auto store = OpenOk();
        EXPECT_EQ(store->GetInt("Coin"), 5);
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("does not read")) << log.Text();
        // The name is free again afterwards, so the next text starts from the same state.
        EXPECT_FALSE(fs::exists(file_.string() + ".unsaved"));
    }
}

// A journal from another store beside a healthy database was replayed over the real progress.
TEST_F(PrefStoreTest, AJournalOfAnotherStoreIsMovedAsideAndTheDatabaseKept) {
    {
        auto store = OpenOk();
        store->SetInt("Coin", 5);
        store->SetInt("Level", 3);
    }
    const fs::path other = dir_ / "other";
    fs::create_directories(other);
    // Stays open while its journal is copied, since closing the last connection would normally
    // remove the -wal.
    auto foreign = PrefStore::Open(other / "prefs.sqlite");
    ASSERT_NE(foreign, nullptr);
    for (int coin = 999990; coin <= 999999; ++coin) foreign->SetInt("Coin", coin);
    foreign->SetString("Name", "someone else");
    ASSERT_TRUE(foreign->Flush());
    // Its journal, as a restore from a backup would leave it beside this store's database.
    fs::copy_file(other / "prefs.sqlite-wal", file_.string() + "-wal");
    // Kept to recognise the moved journal by its bytes, whatever name it was given.
    const std::string journal = Slurp(file_.string() + "-wal");
    LogCapture log;
    auto store = OpenOk();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("journal of another store")) << log.Text();
    EXPECT_EQ(store->GetInt("Coin"), 5);
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_FALSE(store->HasKey("Name"));
    std::vector<fs::path> kept;
    for (const fs::path& p : MovedAside(dir_))
        if (Slurp(p) == journal) kept.push_back(p);
    EXPECT_EQ(kept.size(), 1u);
    store->SetInt("Coin", 6);
    store.reset();
    LogCapture again;
    EXPECT_EQ(OpenOk()->GetInt("Coin"), 6);
    EXPECT_EQ(again.Count(), 0) << again.Text();
}

// A FIFO in place of the file hung the locked-store fallback in open() for ever.
TEST_F(PrefStoreTest, AFifoInPlaceOfTheStoreIsRefusedAtOnce) {
    // Opening a FIFO for reading blocks until some process opens it for writing, and here none
    // does.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    {
        LogCapture log;
        auto memory = PrefStore::OpenInMemoryFrom(file_);
        EXPECT_TRUE(memory->All().empty());
    }
    LogCapture log;
    auto store = OpenOk();  // moved aside like any file that is no database
    EXPECT_EQ(log.Count(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("not a regular file")) << log.Text();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetInt("Coin", 1));
    EXPECT_EQ(MovedAside(dir_).size(), 1u);
}

// Mounts a tmpfs of `kib` KiB at `dir` in a mount namespace of this (single-threaded, forked)
// process, as an unprivileged user can; false when the system does not allow it.
bool MountSmallVolume(const fs::path& dir, int kib) {
    // Read before unshare: inside a new user namespace with no mapping yet, both calls return the
    // overflow id instead.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The kernel lets an unprivileged process write gid_map only after setgroups is denied, so
    // this comes first. Each stream is a temporary, so its text is written out by the end of its
    // statement.
    std::ofstream("/proc/self/setgroups") << "deny";
    // Maps id 0 inside to the real user outside, for a range of one id: for user 1000 the line
    // reads "0 1000 1".
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    const std::string options = "size=" + std::to_string(kib) + "k";
    // The mount exists only in this process's namespace and goes away with it, so the parent's
    // TearDown finds an ordinary folder.
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// On a 400 KB volume the journal took the last space and saving stopped for the session.
TEST_F(PrefStoreTest, ANearlyFullDiskKeepsSavingWithABoundedJournal) {
    // The child reports through exit codes, because gtest failures recorded in a forked process do
    // not reach the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!MountSmallVolume(dir_, 400)) _exit(77);
        LogCapture log;
        int coin = 0;
        {
            auto store = PrefStore::Open(file_);
            if (!store) _exit(2);
            const std::string filler(300, 'x');
            for (int i = 0; i < 6000; ++i) {
                store->SetInt("Coin", ++coin);
                // Every 20th round writes one of 20 keys, Key0 to Key380, so the 300 long writes
                // leave only about 6 KB of live text. What could fill the volume is the journal,
                // not the data.
                if (i % 20 == 0) store->SetString("Key" + std::to_string(i % 400), filler);
            }
            if (!store->Flush(20000)) {
                std::fprintf(stderr, "%s\n", log.Text().c_str());
                _exit(3);
            }
            // With the error code, a missing journal is no failure; only one larger than 307200
            // bytes is.
            std::error_code ec;
            const auto wal = fs::file_size(file_.string() + "-wal", ec);
            if (!ec && wal > uintmax_t{300} * 1024) _exit(4);
        }
        // The first store is closed by now, so this reads the volume itself: Coin must be 6000,
        // and Key380 is the last of the repeating keys.
        auto again = PrefStore::Open(file_);
        if (!again || again->GetInt("Coin") != coin || !again->HasKey("Key380")) _exit(5);
        _exit(log.Contains("not saved") ? 6 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit, so a child ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user and mount namespaces here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: no store, 3: the writes never landed, 4: the journal grew past 300 KB, "
           "5: values lost, 6: writes dropped";
}

TEST(Prefs, ForwardsToTheCurrentStoreAndAssertsWithoutOne) {
    auto store = PrefStore::OpenInMemory();
    // Prefs is given a raw pointer while the unique_ptr here keeps ownership, so the pointer is
    // reset below before the store goes out of scope.
    Prefs::SetCurrent(store.get());
    EXPECT_TRUE(Prefs::SetInt("Level", 3));
    EXPECT_TRUE(Prefs::SetFloat("DATERATE", 5.0f));
    EXPECT_TRUE(Prefs::SetString("FILENAME_IMG_ADS_101", ""));
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_EQ(Prefs::GetFloat("DATERATE"), 5.0f);
    EXPECT_TRUE(Prefs::HasKey("FILENAME_IMG_ADS_101"));
    EXPECT_EQ(Prefs::GetString("LINK_ADS_101", "none"), "none");

    Prefs::SetCurrent(nullptr);
    // Throwing from the handler lets EXPECT_THROW see the assertion and carry on with the test.
    SetAssertHandler([](const char*, const char*, int) { throw std::logic_error("assert"); });
    EXPECT_THROW(Prefs::GetInt("Level"), std::logic_error);
    EXPECT_THROW(Prefs::SetInt("Level", 1), std::logic_error);
    // The handler is shared by the whole process, so leaving it set would make assertions in later
    // tests throw.
    SetAssertHandler({});
}

}  // namespace
}  // namespace engine
