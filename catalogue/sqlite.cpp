#include "catalogue/sqlite.h"

#include <sqlite3.h>

namespace tolvane {
namespace {

// How long a writer waits for another connection's lock before giving up.
constexpr int BusyTimeoutMs = 10'000;

} // namespace

Database::Database(const std::string& path, bool create) {
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw CatalogueError("cannot open the catalogue '" + path + "': " + reason);
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("catalogue statement failed");
    }
}

void Database::fail(std::string_view what) const {
    CatalogueFailure failure = CatalogueFailure::Other;
    switch (sqlite3_errcode(db_) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        failure = CatalogueFailure::Busy;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        failure = CatalogueFailure::ReadOnly;
        break;
    case SQLITE_FULL:
        failure = CatalogueFailure::Full;
        break;
    default:
        break;
    }
    throw CatalogueError(std::string(what) + ": " + sqlite3_errmsg(db_), failure);
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                           nullptr) != SQLITE_OK) {
        db.fail("cannot prepare a catalogue query");
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
        db_.fail("cannot bind a value");
    }
    return *this;
}

Statement& Statement::bindText(int index, std::string_view text) {
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        db_.fail("cannot bind a text");
    }
    return *this;
}

Statement& Statement::bindBlob(int index, std::span<const uint8_t> bytes) {
    // A zero-length blob is still a blob, not NULL: SQLite needs a non-null pointer for that.
    static const uint8_t empty = 0;
    if (sqlite3_bind_blob64(statement_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        db_.fail("cannot bind a blob");
    }
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    return bindBlob(index, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
        db_.fail("cannot bind a value");
    }
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        db_.fail("catalogue query failed");
    }
    return false;
}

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

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
    return std::string(blob(column));
}

std::string_view Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data), size_t(size));
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    db_.execute("COMMIT");
    open_ = false;
}

} // namespace tolvane
