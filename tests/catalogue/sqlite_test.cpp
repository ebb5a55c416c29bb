#include "catalogue/sqlite.h"
#include "tests/support/test_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace tolvane::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

class DatabaseTest : public ::testing::Test {
  protected:
    DatabaseTest() : db((folder.path() / "t.sqlite").string(), DatabaseAccess::Write) {
        db.execute("CREATE TABLE t(x INTEGER PRIMARY KEY)");
    }

    std::vector<int64_t> values() {
        Statement select(db, "SELECT x FROM t ORDER BY x");
        std::vector<int64_t> found;
        while (select.step()) {
            found.push_back(select.integer(0));
        }
        return found;
    }

    void insert(int64_t x) { Statement(db, "INSERT INTO t VALUES (:x)").bind(":x", x).run(); }

    TempDir folder;
    // Declared after folder because its path is built from it; members are also destroyed in
    // reverse, so the database goes before the folder does.
    Database db;
};

TEST_F(DatabaseTest, AMisspeltParameterThrowsNamingItAndTheStatement) {
    try {
        Statement(db, "INSERT INTO t VALUES (:x)").bind(":y", 1);
        FAIL() << "a misspelt parameter was bound";
    } catch (const CatalogueError& error) {
        EXPECT_THAT(error.detail(), AllOf(HasSubstr(":y"), HasSubstr("INSERT INTO t VALUES (:x)")));
    }
    EXPECT_TRUE(values().empty());
}

TEST_F(DatabaseTest, AFailedStatementNamesItselfAndTheExtendedCode) {
    insert(1);
    try {
        insert(1);
        FAIL() << "a duplicate key was inserted";
    } catch (const CatalogueError& error) {
        // 1555: SQLITE_CONSTRAINT_PRIMARYKEY, the extended code beside the primary one.
        EXPECT_THAT(error.detail(),
                    AllOf(HasSubstr("UNIQUE"), HasSubstr("1555"), HasSubstr("INSERT INTO t")));
    }
}

TEST_F(DatabaseTest, AFailedWriteSaysWhy) {
    const auto failureOf = [&](int64_t x) {
        try {
            insert(x);
        } catch (const CatalogueError& error) {
            return error.failure();
        }
        // Reached only if no error was thrown; Other then makes the caller's comparison fail as
        // well.
        ADD_FAILURE() << "the write succeeded";
        return CatalogueFailure::Other;
    };
    db.execute("PRAGMA query_only = 1");
    EXPECT_EQ(failureOf(1), CatalogueFailure::ReadOnly);
    db.execute("PRAGMA query_only = 0");
    // The file may grow no more.
    db.execute("CREATE TABLE wide(x TEXT)");
    // Read after the table is created, since a new table needs a page of its own and the limit is
    // about to be the present size.
    Statement pages(db, "PRAGMA page_count");
    ASSERT_TRUE(pages.step());
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages.integer(0));
    // The step left this query on its row; it is ended before the limit changes, and after the
    // count has been read.
    pages.reset();
    db.execute(limit.c_str());
    // The first rows may still fit in pages already allocated, so the loop goes on until one needs
    // a new page. 200 rows of 2000 bytes are about 400 kB.
    for (int i = 0; i < 200; ++i) {
        try {
            Statement(db, "INSERT INTO wide VALUES (:x)")
                .bindText(":x", std::string(2000, 'x'))
                .run();
        } catch (const CatalogueError& error) {
            EXPECT_EQ(error.failure(), CatalogueFailure::Full);
            return;
        }
    }
    ADD_FAILURE() << "the database never filled";
}

TEST_F(DatabaseTest, AStatementInUseIsNotHandedOutTwice) {
    insert(1);
    insert(2);
    // The same query run inside the reading of its own rows.
    Statement outer(db, "SELECT x FROM t ORDER BY x");
    std::vector<int64_t> pairs;
    while (outer.step()) {
        Statement inner(db, "SELECT x FROM t ORDER BY x");
        while (inner.step()) {
            // Each pair is outer times ten plus inner, so outer 2 with inner 1 gives 21. If both
            // shared one running statement, the inner loop would use up the outer's rows and pairs
            // would be missing.
            pairs.push_back(outer.integer(0) * 10 + inner.integer(0));
        }
    }
    EXPECT_EQ(pairs, (std::vector<int64_t>{11, 12, 21, 22}));
}

TEST_F(DatabaseTest, TransactionsNestAndRollBackOnlyTheirOwnChanges) {
    {
        Transaction outer(db);
        insert(1);
        {
            Transaction kept(db);
            insert(2);
            kept.commit();
        }
        {
            Transaction dropped(db);
            insert(3);
        }
        outer.commit();
    }
    EXPECT_EQ(values(), (std::vector<int64_t>{1, 2}));
    {
        Transaction outer(db);
        insert(4);
        {
            Transaction inner(db);
            insert(5);
            // This commit is provisional: the outer transaction ends without one, so 4 and 5 both
            // vanish.
            inner.commit();
        }
    }
    EXPECT_EQ(values(), (std::vector<int64_t>{1, 2}));
    // After all that, a transaction still opens at the outermost level and commits.
    Transaction again(db);
    insert(6);
    again.commit();
    // A second connection sees just what was really committed, here 1, 2 and 6, whereas db would
    // also see its own open transaction.
    Database other((folder.path() / "t.sqlite").string(), DatabaseAccess::Read);
    Statement count(other, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 3);
}

} // namespace
} // namespace tolvane::test
