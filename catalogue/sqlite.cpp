#include "catalogue/sqlite.h"

#include "platform/error_reason.h"
#include "platform/i18n.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

// The savepoint of a transaction opened inside another; savepoints of one name stack.
constexpr const char* SavepointName = "nested";

// The files SQLite may keep beside a database: its write-ahead log, the log's shared index,
// and the rollback journal.
constexpr std::array<const char*, 3> CompanionSuffixes = {"-wal", "-shm", "-journal"};

// Whether a system error says that the disk or a size limit leaves no room.
bool isNoRoom(int systemError) {
    return systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT;
}

// The reason a result code (and the system's error behind it, 0 when none) gives for a refusal.
CatalogueFailure failureOf(int code, int systemError) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CatalogueFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return CatalogueFailure::ReadOnly;
    case SQLITE_FULL:
        return CatalogueFailure::Full;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        if (isNoRoom(systemError)) {
            return CatalogueFailure::Full;
        }
        if (systemError == EACCES || systemError == EPERM || systemError == EROFS) {
            return CatalogueFailure::ReadOnly;
        }
        return CatalogueFailure::Other;
    default:
        return CatalogueFailure::Other;
    }
}

// Whether a file of the database at path has grown to the process's file size limit (a write
// past it fails with EFBIG, which SQLite reports as a mere write error and may not keep).
bool atFileSizeLimit(const std::string& path) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    // A write adds at most one page (64 KiB at most) or the log's shared index's next part.
    constexpr rlim_t LargestWrite = 64 * 1024;
    for (const std::string& file :
         {path, path + CompanionSuffixes[0], path + CompanionSuffixes[1]}) {
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 &&
            static_cast<rlim_t>(info.st_size) + LargestWrite > limit.rlim_cur) {
            return true;
        }
    }
    return false;
}

// The system's error behind a result code, when the code comes from a system call.
int systemErrorOf(sqlite3* db, int code) {
    const int primary = code & 0xff;
    const bool fromSystem =
        primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL;
    return fromSystem && db != nullptr ? sqlite3_system_errno(db) : 0;
}

// What went wrong, as a clause for the user, when it is none of busy, read-only and full.
std::string reasonOf(int code, int systemError) {
    if (systemError != 0) {
        return errorReason(systemError);
    }
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
        return translate("il est endommagé, ou ce n'est pas un catalogue");
    }
    return translateFormat("erreur SQLite %1$s", code);
}

// The user's message for a failure of the catalogue at path.
std::string messageOf(const std::string& path, CatalogueFailure failure, int code,
                      int systemError) {
    switch (failure) {
    case CatalogueFailure::Busy:
        return translateFormat("le catalogue « %1$s » est occupé : un autre programme est en "
                               "train de l'écrire ; réessayez quand il aura fini",
                               path);
    case CatalogueFailure::ReadOnly:
        return translateFormat(
            "le catalogue « %1$s » est en lecture seule : il peut être lu, pas modifié", path);
    case CatalogueFailure::Full:
        return translateFormat("le catalogue « %1$s » est plein : le disque, ou la taille "
                               "permise à ses fichiers, ne lui laisse plus de place",
                               path);
    case CatalogueFailure::Other:
        break;
    }
    return translateFormat("le catalogue « %1$s » ne peut pas servir : %2$s", path,
                           reasonOf(code, systemError));
}

// path as an SQLite URI of a local file: every byte but the plainest ones percent-encoded, so
// that no character of the name is read as a part of the URI.
std::string fileUri(const std::string& path) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    std::string uri = "file://";
    for (const char c : error ? path : absolute) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '.' || c == '_' || c == '-') {
            uri += c;
        } else {
            constexpr std::string_view Hex = "0123456789ABCDEF";
            uri.append({'%', Hex[byte >> 4], Hex[byte & 0xf]});
        }
    }
    return uri;
}

// Whether a failure to open says that the file can be read only without writing beside it.
bool wantsWriting(int code) {
    return (code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN;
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

Database::Database(const std::string& path, DatabaseAccess access, const DatabaseOptions& options)
    : path_(path) {
    if (access == DatabaseAccess::Write) {
        // Made here rather than by SQLite, so that the connection knows the file is its own.
        const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made >= 0) {
            ::close(made);
            created_ = true;
        }
    }
    const std::string uri = fileUri(path);
    constexpr int ReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    constexpr int ReadOnly = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const std::optional<OpenFailure> failure = tryOpen(uri, ReadWrite, options);
    if (!failure) {
        return;
    }
    // Read-only: first as a file others may write meanwhile, through the log's shared index;
    // then, when that index cannot be made, as a file nobody writes.
    if (wantsWriting(failure->code) &&
        (!tryOpen(uri, ReadOnly, options) || !tryOpen(uri + "?immutable=1", ReadOnly, options))) {
        return;
    }
    discard();
    const CatalogueFailure kind = failureOf(failure->code, failure->systemError);
    throw CatalogueError(kind == CatalogueFailure::Other
                             ? translateFormat("impossible d'ouvrir le catalogue « %1$s » : %2$s",
                                               path, reasonOf(failure->code, failure->systemError))
                             : messageOf(path, kind, failure->code, failure->systemError),
                         kind,
                         "cannot open the catalogue: " + failure->message + " (extended code " +
                             std::to_string(failure->code) + ")");
}

std::optional<Database::OpenFailure> Database::tryOpen(const std::string& uri, int flags,
                                                       const DatabaseOptions& options) {
    if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, static_cast<int>(options.busyTimeout.count()));
        if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
            return std::nullopt;
        }
    }
    OpenFailure failure{SQLITE_NOMEM, ENOMEM, "out of memory"};
    if (db_ != nullptr) {
        failure.code = sqlite3_extended_errcode(db_);
        failure.systemError = sqlite3_system_errno(db_);
        failure.message = sqlite3_errmsg(db_);
    }
    close();
    return failure;
}

Database::~Database() {
    close();
}

void Database::close() {
    for (auto& entry : cache_) {
        sqlite3_finalize(entry.second.statement);
    }
    cache_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

void Database::discard() {
    close();
    if (!created_) {
        return;
    }
    for (const char* suffix : CompanionSuffixes) {
        ::unlink((path_ + suffix).c_str());
    }
    ::unlink(path_.c_str());
}

CatalogueError Database::error(int code, std::string detail) const {
    const int systemError = systemErrorOf(db_, code);
    CatalogueFailure failure = failureOf(code, systemError);
    if (failure == CatalogueFailure::Other && (code & 0xff) == SQLITE_IOERR && systemError == 0 &&
        atFileSizeLimit(path_)) {
        failure = CatalogueFailure::Full;
    }
    return CatalogueError(messageOf(path_, failure, code, systemError), failure, std::move(detail));
}

void Database::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw error(sqlite3_extended_errcode(db_),
                    std::string("catalogue statement failed: ") + sqlite3_errmsg(db_) +
                        " (extended code " + std::to_string(sqlite3_extended_errcode(db_)) +
                        ") in: " + sql);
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

void Database::fail(std::string_view what, sqlite3_stmt* statement) const {
    std::string detail = std::string(what) + ": " + sqlite3_errmsg(db_) + " (extended code " +
                         std::to_string(sqlite3_extended_errcode(db_)) + ")";
    if (statement != nullptr) {
        detail += std::string(" in: ") + sqlite3_sql(statement);
    }
    throw error(sqlite3_extended_errcode(db_), std::move(detail));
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
    const int index = sqlite3_bind_parameter_index(statement_, std::string(name).c_str());
    if (index == 0) {
        throw db_.error(SQLITE_MISUSE, "the catalogue query has no parameter '" +
                                           std::string(name) + "': " + sqlite3_sql(statement_));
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
