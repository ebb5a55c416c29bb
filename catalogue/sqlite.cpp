/*
 * Wraps one SQLite connection, its prepared statements and its transactions in objects whose
 * destructors give back what they took. A Statement claims the cached statement of its SQL text
 * through cached(), or prepares its own when that one is in use, then binds, steps and reads
 * columns. Transaction and ReadSnapshot open and end transactions on the same connection, and
 * transactionDepth_ decides between a real transaction and a savepoint. fail() turns the
 * connection's last error into a CatalogueError. Statements must be gone before their Database,
 * whose destructor finalizes the cache.
 */
#include "catalogue/sqlite.h"

#include "platform/error_reason.h"
#include "platform/i18n.h"

#include <cerrno>
#include <sqlite3.h>

namespace tolvane {
namespace {

// How long a writer waits for another connection's lock before giving up.
constexpr int BusyTimeoutMs = 10'000;

// The savepoint of a transaction opened inside another; savepoints of one name stack.
constexpr const char* SavepointName = "nested";

// The reason a result code gives for a refusal.
CatalogueFailure failureOf(int code) {
    // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CatalogueFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return CatalogueFailure::ReadOnly;
    case SQLITE_FULL:
        return CatalogueFailure::Full;
    default:
        return CatalogueFailure::Other;
    }
}

// Carries an SQL call over to the TextFunction that defineFunction stored as user data. A NULL
// argument reaches it as an empty view, and an exception becomes an SQL error because it may not
// cross SQLite's C frames.
void callTextFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto function = *static_cast<Database::TextFunction*>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // Asked after the text, since sqlite3_value_text may convert the value and change its size.
    const int size = sqlite3_value_bytes(arguments[0]);
    try {
        const std::string result =
            function(text == nullptr ? std::string_view() : std::string_view(text, size_t(size)));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as result ends with this block.
        sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

} // namespace

Database::Database(const std::string& path, DatabaseAccess access) {
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (access == DatabaseAccess::Write ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // The system's reason when a system call failed, else SQLite's own.
        const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : ENOMEM;
        const std::string reason =
            systemError != 0 ? errorReason(systemError) : std::string(sqlite3_errmsg(db_));
        // The destructor does not run when a constructor throws, so the handle is closed here,
        // after its message has been copied.
        sqlite3_close(db_);
        db_ = nullptr;
        throw CatalogueError(
            translateFormat("impossible d'ouvrir le catalogue « %1$s » : %2$s", path, reason));
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
}

// The statements go first: sqlite3_close refuses to close a connection that still has some.
Database::~Database() {
    for (auto& entry : cache_) {
        sqlite3_finalize(entry.second.statement);
    }
    sqlite3_close(db_);
}

void Database::execute(const char* sql) {
    // The statements in sql run in turn up to the first that fails. Those before it keep their
    // effect unless a surrounding transaction is rolled back.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw CatalogueError(std::string("catalogue statement failed: ") + sqlite3_errmsg(db_) +
                                 " (extended code " +
                                 std::to_string(sqlite3_extended_errcode(db_)) + ") in: " + sql,
                             failureOf(sqlite3_extended_errcode(db_)));
    }
}

void Database::defineFunction(const char* name, TextFunction function) {
    // SQLite owns the heap copy of the pointer and deletes it through the last argument, also when
    // the registration fails. SQLITE_DETERMINISTIC requires that function always give the same
    // result for the same text.
    if (sqlite3_create_function_v2(db_, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   new TextFunction(function), &callTextFunction, nullptr, nullptr,
                                   [](void* data) { delete static_cast<TextFunction*>(data); }) !=
        SQLITE_OK) {
        fail("cannot define an SQL function");
    }
}

bool Database::readOnly() const {
    // True when the file cannot be written; SQLite answers 0 for a writable database.
    return sqlite3_db_readonly(db_, "main") == 1;
}

bool Database::inTransaction() const {
    // The depth counts Transaction objects alone; the autocommit flag also shows a BEGIN made by a
    // ReadSnapshot or through execute().
    return transactionDepth_ > 0 || sqlite3_get_autocommit(db_) == 0;
}

// Neither number is enough alone: data_version does not move for this connection's own commits,
// and the change count does not see those of others.
Database::ContentVersion Database::contentVersion() {
    Statement version(*this, "PRAGMA data_version");
    return {version.step() ? version.integer(0) : 0, sqlite3_total_changes64(db_)};
}

fts5_api* Database::fullTextApi() {
    fts5_api* api = nullptr;
    Statement select(*this, "SELECT fts5(?1)");
    // fts5() writes its interface to the address bound here, provided the type name matches
    // exactly; otherwise api stays null, which is tested after the step.
    if (sqlite3_bind_pointer(select.statement_, 1, &api, "fts5_api_ptr", nullptr) != SQLITE_OK) {
        fail("cannot reach the full-text extension", select.statement_);
    }
    select.step();
    if (api == nullptr) {
        fail("the full-text extension is missing");
    }
    return api;
}

// Call it right after the failing call: another call on the connection may replace the message and
// the code read here.
void Database::fail(std::string_view what, sqlite3_stmt* statement) const {
    std::string message = std::string(what) + ": " + sqlite3_errmsg(db_) + " (extended code " +
                          std::to_string(sqlite3_extended_errcode(db_)) + ")";
    if (statement != nullptr) {
        message += std::string(" in: ") + sqlite3_sql(statement);
    }
    throw CatalogueError(message, failureOf(sqlite3_extended_errcode(db_)));
}

// Statements keep the address of the entry given back. An unordered_map does not move its elements
// when it grows, and none is erased here.
Database::Cached& Database::cached(std::string_view sql) {
    const auto found = cache_.find(std::string(sql));
    if (found != cache_.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        fail("cannot prepare a catalogue query (" + std::string(sql) + ")");
    }
    return cache_.emplace(std::string(sql), Cached{statement, false}).first->second;
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    Database::Cached& cached = db.cached(sql);
    if (!cached.inUse) {
        cached.inUse = true;
        cached_ = &cached;
        statement_ = cached.statement;
        return;
    }
    // The cached statement is running (a query made while reading another's rows): this use
    // gets one of its own.
    if (sqlite3_prepare_v2(db.db_, sql.data(), static_cast<int>(sql.size()), &statement_,
                           nullptr) != SQLITE_OK) {
        db.fail("cannot prepare a catalogue query (" + std::string(sql) + ")");
    }
}

// A cached statement is rewound before it is marked free, so the next user finds it ready to bind.
// The result of the reset is ignored: it repeats an error that step() has already thrown.
Statement::~Statement() {
    if (cached_ != nullptr) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        cached_->inUse = false;
    } else {
        sqlite3_finalize(statement_);
    }
}

int Statement::parameter(std::string_view name) const {
    // The name includes its prefix, as in ":fts". Parameters are numbered from 1, which leaves 0
    // for an unknown name.
    const int index = sqlite3_bind_parameter_index(statement_, std::string(name).c_str());
    if (index == 0) {
        throw CatalogueError("the catalogue query has no parameter '" + std::string(name) +
                             "': " + sqlite3_sql(statement_));
    }
    return index;
}

// Returns the statement so that calls can be chained. SQLite refuses to bind to a statement that
// has been stepped and not rewound, so call reset() before binding again.
Statement& Statement::bind(std::string_view name, int64_t value) {
    if (sqlite3_bind_int64(statement_, parameter(name), value) != SQLITE_OK) {
        db_.fail("cannot bind a value", statement_);
    }
    return *this;
}

Statement& Statement::bindText(std::string_view name, std::string_view text) {
    // SQLite copies the text, so the caller's may go right after the call.
    if (sqlite3_bind_text64(statement_, parameter(name), text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        db_.fail("cannot bind a text", statement_);
    }
    return *this;
}

Statement& Statement::bindBlob(std::string_view name, std::span<const uint8_t> bytes) {
    // A zero-length blob is still a blob, not NULL: SQLite needs a non-null pointer for that.
    static const uint8_t empty = 0;
    if (sqlite3_bind_blob64(statement_, parameter(name), bytes.empty() ? &empty : bytes.data(),
                            bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        db_.fail("cannot bind a blob", statement_);
    }
    return *this;
}

Statement& Statement::bindBlob(std::string_view name, std::string_view bytes) {
    return bindBlob(name, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Statement& Statement::bindNull(std::string_view name) {
    if (sqlite3_bind_null(statement_, parameter(name)) != SQLITE_OK) {
        db_.fail("cannot bind a value", statement_);
    }
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        db_.fail("catalogue query failed", statement_);
    }
    return false;
}

// Rows that do come are passed over, which suits a SELECT run for what its function does, as in
// RelevanceRanking::rank().
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

// NULL reads as 0 through integer() and as empty through text() and blob(); this tells them apart.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
    return std::string(blob(column));
}

// The view points into SQLite's memory: it ends with the next step, a reset or the Statement
// itself. Use text() to keep the bytes.
std::string_view Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data), size_t(size));
}

// Inside a ReadSnapshot the depth is still 0, so this would run BEGIN, which SQLite refuses within
// an open transaction.
Transaction::Transaction(Database& db) : db_(db), outermost_(db.transactionDepth_ == 0) {
    Statement(db_, outermost_ ? "BEGIN IMMEDIATE" : std::string("SAVEPOINT ") + SavepointName)
        .run();
    // Counted once the statement has succeeded: if it throws, no destructor runs to lower the
    // depth again.
    ++db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (!open_) {
        return;
    }
    --db_.transactionDepth_;
    // A failed statement may have ended the whole transaction already (a full disk, an
    // interrupted write): there is then nothing left to roll back.
    if (sqlite3_get_autocommit(db_.db_) != 0) {
        return;
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. RELEASE takes it off,
    // so that an enclosing savepoint of the same name is the one found next.
    const std::string rollback =
        outermost_ ? "ROLLBACK"
                   : std::string("ROLLBACK TO ") + SavepointName + "; RELEASE " + SavepointName;
    // Run directly and its result ignored, because a Statement could throw out of this destructor.
    sqlite3_exec(db_.db_, rollback.c_str(), nullptr, nullptr, nullptr);
}

ReadSnapshot::ReadSnapshot(Database& db) : db_(db) {
    if (!db_.inTransaction()) {
        // DEFERRED takes no lock yet: the state is fixed by the first statement that reads, not by
        // this line.
        Statement(db_, "BEGIN DEFERRED").run();
        began_ = true;
    }
}

ReadSnapshot::~ReadSnapshot() {
    // Nothing was written: ending the transaction only lets go of the snapshot.
    if (began_ && sqlite3_get_autocommit(db_.db_) == 0) {
        sqlite3_exec(db_.db_, "COMMIT", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    Statement(db_, outermost_ ? "COMMIT" : std::string("RELEASE ") + SavepointName).run();
    // Reached when the statement succeeded. If COMMIT throws, open_ stays true, and the destructor
    // rolls back and lowers the depth.
    open_ = false;
    --db_.transactionDepth_;
}

} // namespace tolvane
