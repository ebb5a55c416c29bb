#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane {

// Why the catalogue's database refused: another connection holds the lock past the busy
// timeout, the file or its folder cannot be written, the disk (or a size limit) is full, or
// anything else.
enum class CatalogueFailure { Other, Busy, ReadOnly, Full };

// A failure of the catalogue's database: the message names what was being done and SQLite's
// own reason.
class CatalogueError : public std::runtime_error {
  public:
    explicit CatalogueError(const std::string& what,
                            CatalogueFailure failure = CatalogueFailure::Other)
        : std::runtime_error(what), failure_(failure) {}

    CatalogueFailure failure() const { return failure_; }

  private:
    CatalogueFailure failure_;
};

// One SQLite connection, closed with the object. Every call that fails throws CatalogueError.
class Database {
  public:
    // Opens (and creates when create is set) the database file at path.
    Database(const std::string& path, bool create);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs statements that take no parameters (schema, pragmas, transactions).
    void execute(const char* sql);

    // Throws CatalogueError with what and the connection's last message.
    [[noreturn]] void fail(std::string_view what) const;

  private:
    sqlite3* db_ = nullptr;
};

// One prepared statement. Parameters are numbered from 1; columns from 0. Values are always
// bound, never spliced into the SQL text.
class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, int64_t value);
    Statement& bindText(int index, std::string_view text);
    Statement& bindBlob(int index, std::span<const uint8_t> bytes);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);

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
    Database& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A write transaction, rolled back unless commit() is called.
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
};

} // namespace tolvane
