#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
struct fts5_api;

namespace tolvane {

// Why the catalogue's database refused: another connection holds the lock past the busy
// timeout, the file or its folder cannot be written, the disk (or a size limit) is full, or
// anything else.
enum class CatalogueFailure { Other, Busy, ReadOnly, Full };

// A failure of the catalogue's database. what() is the message for the user, in the language in
// use, naming the catalogue's file and the reason (busy: another program writes it; read-only;
// full); detail() is what SQLite said, in English, with its extended result code and the
// statement that failed, for a verbose output and for tests (empty when what() says all).
class CatalogueError : public std::runtime_error {
  public:
    explicit CatalogueError(const std::string& what,
                            CatalogueFailure failure = CatalogueFailure::Other,
                            std::string detail = {})
        : std::runtime_error(what), failure_(failure), detail_(std::move(detail)) {}

    CatalogueFailure failure() const { return failure_; }
    const std::string& detail() const { return detail_; }

  private:
    CatalogueFailure failure_;
    std::string detail_;
};

// How a connection opens its file.
enum class DatabaseAccess {
    Read,  // an existing file only, never created; written only where the caller writes
    Write, // the file is created when missing
};

// How a connection waits.
struct DatabaseOptions {
    // How long a write waits for another connection's lock before it fails as busy.
    std::chrono::milliseconds busyTimeout{10'000};
};

// One SQLite connection, closed with the object, and the statements prepared on it. Every call
// that fails throws CatalogueError.
class Database {
  public:
    // Opens the database file at path. A file that cannot be written (its permissions, a
    // read-only mount, a folder where its write-ahead log cannot be made) is opened for reading
    // either way; when not even the log's shared index can be made beside it, nobody has the
    // file open to write it (every writer keeps that index), and it is read as a file that
    // does not change.
    Database(const std::string& path, DatabaseAccess access, const DatabaseOptions& options = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements that take no parameters (schema, pragmas).
    void execute(const char* sql);

    // Makes name(text) an SQL function of this connection that gives function(text).
    using TextFunction = std::string (*)(std::string_view);
    void defineFunction(const char* name, TextFunction function);

    // Whether the connection can write its file.
    bool readOnly() const;

    // Whether this connection made the file (it was missing, and the access was Write).
    bool created() const { return created_; }

    // Closes the connection; then, when it made the file, removes the file and the logs beside
    // it, so that a failed first use leaves no half-made database. Nothing may be called after.
    void discard();

    // Whether a transaction is open on this connection (a Transaction, or a ReadSnapshot).
    bool inTransaction() const;

    // What changes whenever the database may have changed for this connection: a commit by
    // another connection (SQLite's data version), or a row written through this one. Read it
    // inside a read transaction to know the state that transaction reads.
    struct ContentVersion {
        int64_t others = 0;
        int64_t own = 0;
        bool operator==(const ContentVersion&) const = default;
    };
    ContentVersion contentVersion();

    // The full-text extension's interface on this connection, to add ranking functions.
    fts5_api* fullTextApi();

    // Throws CatalogueError with what, the connection's last message and extended result code,
    // and the statement's SQL when there is one.
    [[noreturn]] void fail(std::string_view what, sqlite3_stmt* statement = nullptr) const;

  private:
    // Opens the file at uri with SQLite's flags and reads its schema once, so that a file that
    // cannot be read in that way fails here; the failure, the connection closed, or none.
    struct OpenFailure {
        int code = 0;        // SQLite's extended result code
        int systemError = 0; // errno of the system call that failed, 0 when none
        std::string message; // SQLite's own
    };
    std::optional<OpenFailure> tryOpen(const std::string& uri, int flags,
                                       const DatabaseOptions& options);
    // The error of a failure with SQLite's result code: the user's message, its kind, detail.
    CatalogueError error(int code, std::string detail) const;
    void close();

    friend class Statement;
    friend class Transaction;
    friend class ReadSnapshot;

    // A statement of the cache, prepared on first use and kept until the connection closes.
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    Cached& cached(std::string_view sql);

    std::string path_; // as given, for messages
    bool created_ = false;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
    int transactionDepth_ = 0; // Transactions open on this connection, nested ones included
};

// One use of a statement. The connection prepares each SQL text once and keeps it: a statement
// run again (a thumbnail for each painted cell, a map for each map indexed) is not parsed
// again. The statement is rewound and its bindings cleared when the object goes, so that no
// read stays open. Parameters are bound by name (":hash"); a name the statement does not have
// throws instead of binding nothing. Columns are numbered from 0. Values are always bound,
// never spliced into the SQL text.
class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(std::string_view name, int64_t value);
    Statement& bindText(std::string_view name, std::string_view text);
    Statement& bindBlob(std::string_view name, std::span<const uint8_t> bytes);
    Statement& bindBlob(std::string_view name, std::string_view bytes);
    Statement& bindNull(std::string_view name);

    // Steps once: true while a row is there to read, false when the statement is done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    // Clears the bindings and rewinds, so the statement can run again.
    void reset();

    int64_t integer(int column) const;
    bool isNull(int column) const;
    std::string text(int column) const; // a text or a blob's bytes
    std::string_view blob(int column) const;

  private:
    friend class Database;
    int parameter(std::string_view name) const;

    Database& db_;
    sqlite3_stmt* statement_ = nullptr;
    Database::Cached* cached_ = nullptr; // null for a statement prepared for this use alone
};

// A write transaction, rolled back unless commit() is called. Transactions nest: the outermost
// one takes the write lock (BEGIN IMMEDIATE) and commits; one opened inside another is a
// savepoint, whose commit keeps its changes for the outer one and whose rollback undoes only
// them. Destroy them in the reverse order of their making, as scopes do.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Database& db_;
    bool open_ = true;
    bool outermost_ = true;
};

// A read transaction: the statements run while it lives read one state of the database, even
// when another connection commits meanwhile. Nothing when a transaction is open already (its
// statements read that one's state). Opens no write transaction: do not write inside it.
class ReadSnapshot {
  public:
    explicit ReadSnapshot(Database& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  private:
    Database& db_;
    bool began_ = false;
};

} // namespace tolvane
