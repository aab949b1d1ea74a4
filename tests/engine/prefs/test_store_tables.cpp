/*
 * Opens SQL tables in the file that also holds the preferences and checks that each side keeps its
 * data when the other is used. The tests also check that a failed statement gives a reason and
 * leaves the connection usable, and that a folder is refused. Rows collects a query's result
 * through the row callback of Run; the base fixture supplies the file and folder paths.
 */
#include "engine/prefs/StoreTables.h"

#include <gtest/gtest.h>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/StoreFolder.h"

namespace engine {
namespace {

class StoreTablesTest : public StoreFolderTest {
  protected:
    // Every row of `sql`, each column as text or a number.
    static std::vector<std::vector<StoreValue>> Rows(StoreTables& t, const std::string& sql,
                                                     const std::vector<StoreValue>& params = {}) {
        std::vector<std::vector<StoreValue>> rows;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(t.Run(sql, params, [&rows](const auto& row) { rows.push_back(row); }));
        return rows;
    }
};

TEST_F(StoreTablesTest, TablesLiveBesideThePreferencesInTheSameFile) {
    {
        auto store = PrefStore::Open(file_);
        ASSERT_NE(store, nullptr);
        store->SetInt("Coins", 12);
        ASSERT_TRUE(store->Flush(5000));
        std::string error;
        // Both handles are open on the one file from here to the end of the block; tables,
        // declared later, is destroyed first.
        auto tables = StoreTables::Open(store->File(), error);
        ASSERT_NE(tables, nullptr) << error;
        ASSERT_TRUE(tables->Run("CREATE TABLE scores(name TEXT NOT NULL, score INTEGER)"));
        // Text goes in as bytes: quotes and a NUL are data, not SQL.
        const std::string odd = std::string("o'hara\0x", 8);
        // The length 8 counts six characters, the NUL and the x after it; without it the string
        // would end at the NUL.
        ASSERT_TRUE(tables->Run("INSERT INTO scores VALUES(?, ?)", {odd, int64_t{7}}));
        // 2 to the 40th does not fit in 32 bits, so a narrowed score would show when read back.
        ASSERT_TRUE(tables->Run("INSERT INTO scores VALUES(?, ?)", {"b", int64_t{1} << 40}));
        const auto rows = Rows(*tables, "SELECT name, score FROM scores ORDER BY score");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(std::get<std::string>(rows[0][0]), odd);
        EXPECT_EQ(std::get<int64_t>(rows[0][1]), 7);
        EXPECT_EQ(std::get<int64_t>(rows[1][1]), int64_t{1} << 40);
        EXPECT_EQ(std::get<std::string>(Rows(*tables, "PRAGMA journal_mode")[0][0]), "wal");
    }
    // The store opens its file again as it was, its values and the other table both kept.
    auto store = PrefStore::Open(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins", 0), 12);
    std::string error;
    auto tables = StoreTables::Open(file_, error);
    ASSERT_NE(tables, nullptr) << error;
    // Comparing whole StoreValues checks the held type as well as the number.
    EXPECT_EQ(Rows(*tables, "SELECT count(*) FROM scores")[0][0], StoreValue{int64_t{2}});
}

TEST_F(StoreTablesTest, AFailedStatementSaysWhyAndTheConnectionGoesOn) {
    std::string error;
    auto tables = StoreTables::Open({}, error);  // in memory
    ASSERT_NE(tables, nullptr) << error;
    ASSERT_TRUE(tables->Run("CREATE TABLE t(v TEXT NOT NULL)"));
    // The first is a syntax error, the second names an unknown table, and the third parses but
    // breaks the NOT NULL rule when it runs.
    for (const char* bad :
         {"SELEC 1", "INSERT INTO missing VALUES(1)", "INSERT INTO t VALUES(NULL)", ""}) {
        std::string why;
        EXPECT_FALSE(tables->Run(bad, {}, {}, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_TRUE(tables->Run("INSERT INTO t VALUES(?)", {"ok"}));
    EXPECT_EQ(Rows(*tables, "SELECT v FROM t")[0][0], StoreValue{std::string("ok")});
}

TEST_F(StoreTablesTest, AFolderIsNoStore) {
    std::string error;
    EXPECT_EQ(StoreTables::Open(dir_, error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine
