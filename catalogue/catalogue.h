#pragma once

#include "catalogue/catalogue_facts.h"
#include "catalogue/found_ids.h"
#include "catalogue/schema.h"
#include "catalogue/sqlite.h"
#include "catalogue/words.h"
#include "platform/user_folders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolvane {

// The catalogue file used when none is given: tolvane/catalogue.sqlite in the user's data folder
// (userDataFolder: $XDG_DATA_HOME, else ~/.local/share); its path is empty, and missing says
// why, when that folder cannot be worked out.
UserLocation defaultCatalogueLocation();

class RelevanceRanking;

// A map file as the catalogue keeps it.
struct MapRecord {
    std::string path;    // full path, bytes exactly as on disk
    int64_t size = 0;    // bytes
    int64_t mtimeNs = 0; // modification time, nanoseconds since the epoch
    std::string hash;    // content identity: the content hash (contentHash), or a partial
                         // identity (partialIdentity) for a file no other can be a copy of
    std::string comment; // the map's comment from the settings file, "" when none
    CatalogueFacts facts;
};

// What a find or the window shows of one map.
struct CatalogueRow {
    int64_t id = 0;
    std::string path;     // bytes as on disk
    std::string folder;   // bytes as on disk
    std::string fileName; // as UTF-8, for display
    int64_t size = 0;
    int64_t mtimeNs = 0;
    std::string hash; // content identity, as MapRecord's; empty when the file could not be
                      // read: it has no content identity
    std::string comment;
    CatalogueFacts facts;          // without the thumbnail, which Catalogue::thumbnail reads
    int rating = 0;                // 1 to 5, 0 when not rated
    std::vector<std::string> tags; // sorted
    int64_t copies = 1; // catalogued maps with this content, this one included (1 for a file that
                        // is no map, or could not be read: it is nobody's copy)
};

// Orders of a find: Size is the file's, PlayableArea the map's playable width x height.
// Relevance ranks the maps that match the words best first (the name weighs most, then the file
// name, the author, the loading texts, the description and the comment); it is the name order
// when there are no words.
enum class CatalogueSort {
    Relevance,
    Name,
    FileName,
    Author,
    Players,
    PlayableArea,
    Tileset,
    FormatVersion,
    Rating,
    Tags,
    Folder,
    Size,
    Date,
    Copies,
    Problems,
    Layout,       // by the users, then the layout's key
    LeastVersion, // the least game version
    Script,
    CopiesSpace, // the space the other copies of the map's content take
};

// A find: every field that is set narrows the result; they combine.
struct CatalogueQuery {
    std::string text; // words matched in the texts, the comment and the file name (prefixes,
                      // any order, accents and case ignored)
    std::optional<uint32_t> minPlayers;
    std::optional<uint32_t> maxPlayers;
    std::string tileset;
    std::optional<uint32_t> formatVersion;
    std::string tag;
    std::optional<int> minRating;
    bool customPreviewOnly = false;
    std::string layout; // a layout's key (layoutKey): the maps of that layout, whatever their
                        // computer slots
    std::string script; // "jass" or "lua": the maps whose script is in that language
    // A game's version as gameVersionKey: only the maps whose least game version is known and
    // at most that one.
    std::optional<uint32_t> playableWith;
    bool copiesOnly = false;    // only maps whose content another map has
    bool problemsOnly = false;  // only maps read with a missing or damaged part
    std::string folder;         // only maps directly in this folder (bytes), when set
    bool onePerContent = false; // one map of each content shared by several: the first of its
                                // copies that the find gives, in its order
    CatalogueSort sort = CatalogueSort::Name;
    bool descending = false;
    std::optional<int64_t> limit;
};

// A group of duplicates: files with one content, or versions of one map.
struct DuplicateGroup {
    std::string key; // the content hash, or the map name with its version set aside
    std::vector<CatalogueRow> maps;
};

// There is no catalogue at the path that a Catalogue opened for reading was given.
class CatalogueMissing : public CatalogueError {
  public:
    using CatalogueError::CatalogueError;
};

// The catalogue database. Opening for writing creates it (and its folder) when missing;
// opening for reading never creates anything and throws CatalogueMissing when there is no
// catalogue. Either brings an older schema up to date, the only time opening takes the write
// lock, and refuses a newer one (CatalogueError, the file left as it was). Write-ahead logging
// lets readers go on while a writer writes, and a busy timeout (options) lets the window and the
// tool write one file in turn. A catalogue that cannot be written (its permissions or its
// folder's, a read-only mount) can still be read; a write to it fails as read-only. Throws
// CatalogueError on any database failure, and for an empty path (which would otherwise open a
// catalogue that vanishes on closing); an open that made the catalogue and then fails leaves
// nothing of it.
class Catalogue {
  public:
    explicit Catalogue(const std::string& path, DatabaseAccess access = DatabaseAccess::Write,
                       const DatabaseOptions& options = {});
    ~Catalogue();

    // When this open made the catalogue (it was missing), closes it and removes its files and
    // the folders made for it, so that a first use that failed leaves no half-made catalogue;
    // nothing otherwise. The catalogue cannot be used after it was removed.
    void discardIfCreated();

    // A write transaction that gathers changes into one commit: every change made while it
    // is open is committed with it, or rolled back when it goes uncommitted. Batches nest.
    Transaction batch() { return Transaction(db_); }

    struct FileStamp {
        int64_t size = 0;
        int64_t mtimeNs = 0;
        bool identified = true; // its content was read and hashed
        std::string comment;
    };
    // The catalogued files under the folder root (a full path without trailing "/"), by path.
    std::unordered_map<std::string, FileStamp> filesUnder(const std::string& root);

    // Adds or replaces the record of record.path. Call inside a batch for speed.
    void putMap(const MapRecord& record);
    void removeMap(const std::string& path);
    // Replaces the comment of the map at path, words found by a find included.
    void setComment(const std::string& path, const std::string& comment);

    std::vector<CatalogueRow> find(const CatalogueQuery& query);
    // The rows find would give, in its order, handed to each a few hundred at a time, so that a
    // result of any size is never held whole.
    void findInBatches(const CatalogueQuery& query,
                       const std::function<void(std::vector<CatalogueRow>& rows)>& each);
    // The ids of the rows find would give, in its order, without reading the rows.
    std::vector<int64_t> findIds(const CatalogueQuery& query);
    // The same ids, put in order as far as they are read: the first page of a find by
    // relevance that matches most maps costs a pass over its matches, not a sort of them all.
    FoundIds findMatches(const CatalogueQuery& query);
    // The rows with these ids, in the order given; an id no longer catalogued is left out.
    std::vector<CatalogueRow> rowsWithIds(std::span<const int64_t> ids);
    size_t mapCount();
    std::optional<CatalogueRow> mapAt(const std::string& path);
    // The thumbnail of a content (JPEG, or PNG from earlier versions); empty when it has none.
    std::vector<uint8_t> thumbnail(const std::string& hash);

    // Tags and ratings belong to a content hash. A tag is one or more words; empty tags are
    // ignored. Two tags are one when they differ only in case and accents (as words of a find
    // do): the form given first is kept. A rating is 1 to 5, 0 removes it. Each call is one commit.
    // A content known by a partial identity is hashed whole first (its file is read), so that
    // its tags and rating follow it wherever it goes; that throws CatalogueError when its file
    // changed since it was catalogued or cannot be read.
    void addTags(const std::string& hash, const std::vector<std::string>& tags);
    void removeTags(const std::string& hash, const std::vector<std::string>& tags);
    void setTags(const std::string& hash, const std::vector<std::string>& tags);
    void setRating(const std::string& hash, int rating);
    std::vector<std::string> allTags();
    std::vector<std::string> allTilesets();
    // The layout keys of the catalogued maps, by their users, then as text.
    std::vector<std::string> allLayouts();

    // The folders that make up the collection (full paths as catalogueFolderPath gives them,
    // bytes as on disk), in order.
    std::vector<std::string> roots();
    // Adds a folder to the collection; nothing when it is there already.
    void addRoot(const std::string& folder);
    // Takes a folder out of the collection, with the maps under it that no other folder of the
    // collection holds. Their tags and ratings stay with their content.
    void removeRoot(const std::string& folder);
    // How many catalogued maps under these folders (full paths without trailing "/") were read
    // with a problem, each map once however many of the folders hold it.
    size_t mapsWithProblemsUnder(const std::vector<std::string>& folders);
    // Whether path is a folder of the collection or lies under one.
    bool inCollection(const std::string& path);

    // Upkeep as files change outside an index run. Each returns how many maps it changed.
    // The map at path, or every map under the folder path, is gone.
    size_t removeUnder(const std::string& path);
    // The map at from, or every map under the folder from, is now at to.
    size_t moveUnder(const std::string& from, const std::string& to);
    // Drops the thumbnails of contents no map has any more.
    void forgetUnusedThumbnails();

    // The groups of files with one content (by hash, each group's maps by path), and of maps
    // of one name with their versions set aside (by that name, then by path) that have more
    // than one content. The forms with each hand every group over as soon as it is whole, in
    // that order, so that the groups of a large catalogue are never held all at once.
    std::vector<DuplicateGroup> sameContent();
    // The catalogued maps of a content, by path; none for an empty hash, and a file that is no
    // map is nobody's copy (only itself).
    std::vector<CatalogueRow> copiesOf(const std::string& hash);
    // The bytes that copies take beyond one file of each content, over the whole catalogue.
    int64_t spaceOfCopies();
    std::vector<DuplicateGroup> versionsOfOneMap();
    void eachSameContent(const std::function<void(DuplicateGroup& group)>& each);
    void eachVersionsOfOneMap(const std::function<void(DuplicateGroup& group)>& each);

    // Content identities (partialIdentity). Whether a file of this size, at path, must be hashed
    // whole when it is read: another catalogued file has its size (a copy, or a map that left
    // and may have come back there), or a content of its size carries tags or a rating.
    bool mustHashWhole(int64_t size, const std::string& path);
    // Hashes whole the catalogued maps of this size known by a partial identity, once another
    // map has their size or a content of that size carries tags or a rating, so that copies are
    // always told exactly; reads their files, so call it outside a batch where it can be. A map
    // whose file changed since it was read, or cannot be read, keeps its partial identity and is
    // read again at the next index. How many maps were hashed whole.
    size_t completeIdentities(int64_t size);
    // The identity of a content now: the content hash a partial identity was completed to, else
    // identity itself.
    std::string currentIdentity(const std::string& identity);

  private:
    // The content hash of a content about to take a tag or a rating: its map hashed whole, and
    // that committed, when it is known by a partial identity (see addTags).
    std::string identityToMark(const std::string& identity);
    // Keeps the sizes of the maps of content among those always hashed whole. Call inside a
    // Transaction.
    void keepSizesOf(const std::string& content);
    // Gives the content known by the partial identity the content hash whole. Call inside a
    // Transaction.
    void completeIdentity(const std::string& partial, const std::string& whole);

    // ids without the maps whose content an earlier id in them has.
    std::vector<int64_t> keepOnePerContent(std::vector<int64_t> ids);

    // Whether the full-text query fts matches more than count maps.
    bool textMatchesMoreThan(const std::string& fts, int64_t count);

    // Runs change(id) on the row of the map at path, keeping the full-text index in step; nothing
    // when it is not catalogued. Call inside a Transaction.
    template <typename Change> void changeRow(const std::string& path, const Change& change);

    std::vector<std::string> madeFolders_; // folders made for a new catalogue, deepest first
    Database db_;
    std::unique_ptr<RelevanceRanking>
        relevance_; // finds by relevance of words that match many maps
};

// The content hash of the map of row: its identity, or, for a partial one, its file hashed whole
// while it is as it was catalogued (a command that prints content hashes reads the file then);
// none when it has no identity, or its file changed since or cannot be read.
std::optional<std::string> contentHashOf(const CatalogueRow& row);

// A find's text has at most MaxQueryBytes bytes and MaxQueryWords different words, so that a
// pasted page never costs the catalogue seconds; a longer one is refused with a message.
inline constexpr size_t MaxQueryBytes = 1024;
inline constexpr size_t MaxQueryWords = 32;

// A find's text that goes past those bounds; the message says which.
class CatalogueQueryTooLong : public CatalogueError {
  public:
    using CatalogueError::CatalogueError;
};

// Why text cannot be a find's text (CatalogueQueryTooLong's message), or nothing when it can.
std::optional<std::string> queryTextProblem(std::string_view text);

// The FTS5 query that matches every word of text as a prefix, in any order. A word is a run of
// letters, digits (and other numbers) and accents, as the full-text index counts them; every
// other character (blanks, punctuation, symbols such as "«" or "*", bytes that are no UTF-8)
// only separates words, so a text without a letter or a digit is no condition at all. A word
// given twice (case and accents aside) counts once. Empty when text holds no word; throws
// CatalogueQueryTooLong past the bounds above.
std::string ftsQueryOf(std::string_view text);

} // namespace tolvane
