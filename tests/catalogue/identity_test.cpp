// Content identities: a map no other can be a copy of is known without being read whole, and
// copies, tags and thumbnails stay exact however maps come, change and move.
#include "catalogue/content_hash.h"
#include "catalogue/indexer.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Groups = std::vector<std::vector<std::string>>;

// Every map of a tree is one map's bytes followed by a tail of its own: maps with one tail are
// copies, tails of one length make maps of one size with other contents.
class IdentityTest : public ::testing::Test {
  public:
    IdentityTest() { fresh(); }

    // An empty tree and a new catalogue, for the next case.
    void fresh() {
        catalogue.reset();
        fs::remove_all(tree.path());
        fs::remove_all(db.path());
        fs::create_directories(tree.path());
        fs::create_directories(db.path());
        catalogue = std::make_unique<Catalogue>((db.path() / "c.sqlite").string());
    }

    fs::path path(const std::string& relative) const { return tree.path() / relative; }

    // Writes the map at relative with tail; one written over an older file gets a later time.
    void put(const std::string& relative, const std::string& tail) {
        const fs::path file = path(relative);
        const bool existed = fs::exists(file);
        const fs::file_time_type before =
            existed ? fs::last_write_time(file) : fs::file_time_type{};
        fs::create_directories(file.parent_path());
        writeMap(file.parent_path(), file.filename().string(), sampleMap("Identity"));
        std::ofstream(file, std::ios::binary | std::ios::app) << tail;
        if (existed) {
            fs::last_write_time(file, before + std::chrono::seconds(10));
        }
    }

    void index(const std::string& folder = "") {
        indexFolder(*catalogue, path(folder).string(), IndexOptions{});
    }

    std::string name(const std::string& full) const {
        return fs::path(full).lexically_relative(tree.path()).string();
    }

    Groups copies() {
        Groups groups;
        for (const DuplicateGroup& group : catalogue->sameContent()) {
            groups.emplace_back();
            for (const CatalogueRow& row : group.maps) {
                groups.back().push_back(name(row.path));
            }
        }
        return groups;
    }

    // The maps known by a partial identity, and what breaks the rules of identities: a partial
    // identity beside another map of its size, or a hash that is not its file's.
    std::vector<std::string> partials(std::vector<std::string>& faults) {
        const std::vector<CatalogueRow> rows = catalogue->find({});
        std::vector<std::string> found;
        for (const CatalogueRow& row : rows) {
            if (!isPartialIdentity(row.hash)) {
                if (contentHash(row.path) != row.hash) {
                    faults.push_back(name(row.path) + ": not its file's hash");
                }
                continue;
            }
            found.push_back(name(row.path));
            const auto sameSize = std::count_if(rows.begin(), rows.end(), [&](const auto& other) {
                return other.size == row.size;
            });
            if (sameSize > 1) {
                faults.push_back(name(row.path) + ": partial beside a map of its size");
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> tagsAt(const std::string& relative) {
        const std::optional<CatalogueRow> row = catalogue->mapAt(path(relative).string());
        return row ? row->tags : std::vector<std::string>{"(not catalogued)"};
    }

    TempDir tree;
    TempDir db;
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(IdentityTest, CopiesAreFoundExactlyAndOnlyWhatMustBeComparedIsReadWhole) {
    using Run = std::function<void(IdentityTest&)>;
    struct Case {
        const char* what;
        std::vector<Run> runs; // each changes the tree and indexes
        Groups copies;
        std::vector<std::string> partial; // maps never read whole
    };
    const std::vector<Case> cases = {
        {"maps of distinct sizes",
         {[](IdentityTest& t) {
             t.put("a.w3x", "1");
             t.put("b.w3x", "22");
             t.put("c.w3x", "333");
             t.index();
         }},
         {},
         {"a.w3x", "b.w3x", "c.w3x"}},
        {"copies arriving in one run",
         {[](IdentityTest& t) {
             t.put("a.w3x", "1");
             t.put("sub/b.w3x", "1");
             t.put("c.w3x", "22");
             t.index();
         }},
         {{"a.w3x", "sub/b.w3x"}},
         {"c.w3x"}},
        {"one size, other contents, in one run",
         {[](IdentityTest& t) {
             t.put("a.w3x", "1");
             t.put("b.w3x", "2");
             t.index();
         }},
         {},
         {}},
        {"a copy arriving in a later run",
         {[](IdentityTest& t) {
              t.put("a.w3x", "1");
              t.index();
          },
          [](IdentityTest& t) {
              t.put("sub/b.w3x", "1");
              t.index();
          }},
         {{"a.w3x", "sub/b.w3x"}},
         {}},
        {"another content of its size arriving in a later run",
         {[](IdentityTest& t) {
              t.put("a.w3x", "1");
              t.index();
          },
          [](IdentityTest& t) {
              t.put("b.w3x", "2");
              t.index();
          }},
         {},
         {}},
        {"a copy under a folder indexed on its own",
         {[](IdentityTest& t) {
              t.put("x/a.w3x", "1");
              t.index("x");
          },
          [](IdentityTest& t) {
              t.put("y/b.w3x", "1");
              t.index("y");
          }},
         {{"x/a.w3x", "y/b.w3x"}},
         {}},
        {"a copy changed in place to another content of its size",
         {[](IdentityTest& t) {
              t.put("a.w3x", "1");
              t.put("b.w3x", "1");
              t.index();
          },
          [](IdentityTest& t) {
              t.put("b.w3x", "2");
              t.index();
          }},
         {},
         {}},
        {"a map changed in place into a copy of a newcomer",
         {[](IdentityTest& t) {
              t.put("a.w3x", "1");
              t.index();
          },
          [](IdentityTest& t) {
              t.put("a.w3x", "22");
              t.put("b.w3x", "22");
              t.index();
          }},
         {{"a.w3x", "b.w3x"}},
         {}},
        {"a copy removed leaves the other alone",
         {[](IdentityTest& t) {
              t.put("a.w3x", "1");
              t.put("b.w3x", "1");
              t.index();
          },
          [](IdentityTest& t) {
              fs::remove(t.path("b.w3x"));
              t.index();
          }},
         {},
         {}},
    };
    for (const Case& c : cases) {
        fresh();
        for (const Run& run : c.runs) {
            run(*this);
        }
        EXPECT_EQ(copies(), c.copies) << c.what;
        std::vector<std::string> faults;
        EXPECT_EQ(partials(faults), c.partial) << c.what;
        EXPECT_THAT(faults, IsEmpty()) << c.what;
    }
}

TEST_F(IdentityTest, TagsFollowTheirContentAcrossRenamesAndMovesButNotAChange) {
    struct Case {
        const char* what;
        std::function<void(IdentityTest&)> change; // then the tree is indexed
        std::string now;                           // where the tagged map is after it
        std::vector<std::string> tags;
    };
    const std::vector<Case> cases = {
        {"renamed",
         [](IdentityTest& t) { fs::rename(t.path("a.w3x"), t.path("renamed.w3x")); },
         "renamed.w3x",
         {"gardée"}},
        {"moved into a subfolder",
         [](IdentityTest& t) {
             fs::create_directories(t.path("sub"));
             fs::rename(t.path("a.w3x"), t.path("sub/a.w3x"));
         },
         "sub/a.w3x",
         {"gardée"}},
        {"moved out of the collection, indexed, and back",
         [](IdentityTest& t) {
             fs::rename(t.path("a.w3x"), t.db.path() / "a.w3x");
             t.index();
             fs::rename(t.db.path() / "a.w3x", t.path("back.w3x"));
         },
         "back.w3x",
         {"gardée"}},
        {"copied",
         [](IdentityTest& t) { fs::copy_file(t.path("a.w3x"), t.path("copy.w3x")); },
         "copy.w3x",
         {"gardée"}},
        {"changed in place, its size kept",
         [](IdentityTest& t) { t.put("a.w3x", "2"); },
         "a.w3x",
         {}},
    };
    for (const Case& c : cases) {
        fresh();
        put("a.w3x", "1");
        put("other.w3x", "22");
        index();
        const std::string identity = catalogue->mapAt(path("a.w3x").string())->hash;
        ASSERT_TRUE(isPartialIdentity(identity)) << c.what;
        catalogue->addTags(identity, {"gardée"});
        // The identity handed out before it was completed still names the content.
        EXPECT_FALSE(catalogue->thumbnail(identity).empty()) << c.what;

        c.change(*this);
        index();
        EXPECT_EQ(tagsAt(c.now), c.tags) << c.what;
        EXPECT_THAT(tagsAt("other.w3x"), IsEmpty()) << c.what;
    }
}

TEST_F(IdentityTest, AnIdentityHeldBeforeACopyCameStillNamesTheContent) {
    put("a.w3x", "1");
    index();
    const std::string held = catalogue->mapAt(path("a.w3x").string())->hash;
    ASSERT_TRUE(isPartialIdentity(held));
    put("b.w3x", "1");
    index();

    catalogue->setTags(held, {"classique"});
    catalogue->setRating(held, 4);
    EXPECT_THAT(tagsAt("a.w3x"), ElementsAre("classique"));
    EXPECT_THAT(tagsAt("b.w3x"), ElementsAre("classique"));
    EXPECT_EQ(catalogue->mapAt(path("b.w3x").string())->rating, 4);
    EXPECT_EQ(catalogue->mapAt(path("b.w3x").string())->copies, 2);
    EXPECT_FALSE(catalogue->thumbnail(held).empty());
}

TEST_F(IdentityTest, APartialIdentityGivesItsFilesHashOnlyWhileTheFileIsAsCatalogued) {
    put("a.w3x", "1");
    index();
    const CatalogueRow row = *catalogue->mapAt(path("a.w3x").string());
    ASSERT_TRUE(isPartialIdentity(row.hash));
    EXPECT_EQ(contentHashOf(row), contentHash(path("a.w3x").string()));

    // Changed since it was read: neither a hash of other bytes nor a tag on them.
    put("a.w3x", "22");
    EXPECT_EQ(contentHashOf(row), std::nullopt);
    try {
        catalogue->addTags(row.hash, {"perdue"});
        FAIL() << "a changed file took a tag";
    } catch (const CatalogueError& error) {
        EXPECT_THAT(error.what(), HasSubstr(path("a.w3x").string()));
    }
    EXPECT_THAT(tagsAt("a.w3x"), IsEmpty());
}

} // namespace
} // namespace tolvane::test
