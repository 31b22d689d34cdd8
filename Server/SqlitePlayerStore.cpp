/*
 * Keeps players and request claims in one SQLite file, through a single connection and statements
 * prepared in the constructor. Methods that touch the database lock _mutex, then bind and step a
 * statement through the Statement wrapper. Claims first pass through a queue under _claimsMutex,
 * from which one of the calling threads commits a whole group. The queue's lock is released before
 * _mutex is taken, so the two are not held together. Failures reach the caller as StoreError.
 */
#include "Server/SqlitePlayerStore.h"

#include <sqlite3.h>

#include "Server/StoreSchema.h"

namespace DecantServer {

// Binds, steps and resets one prepared statement; the reset runs however the use ends.
class SqlitePlayerStore::Statement {
public:
    // Needs _mutex held for its whole life. Callers declare the lock first, so the statement is
    // reset before the lock goes.
    Statement(const SqlitePlayerStore& p_store, sqlite3_stmt* p_statement) : _store(p_store), _statement(p_statement) {}
    ~Statement() {
        // Without the reset the next Bind on this statement would fail, and a SELECT left standing
        // on a row would keep its read transaction open.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int p_index, std::string_view p_text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end after this call. The
        // length is passed because a view need not end in a null character.
        Check(sqlite3_bind_text(_statement, p_index, p_text.data(), static_cast<int>(p_text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int p_index, std::int64_t p_value) {
        Check(sqlite3_bind_int64(_statement, p_index, p_value));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        _store.Fail(sqlite3_sql(_statement));
    }
    std::string Text(int p_column) const {
        // Null stands for an SQL NULL and becomes empty text. The text is fetched before its byte
        // count, so that the count belongs to the converted UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, p_column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_statement, p_column))) : std::string();
    }
    std::int64_t Integer(int p_column) const { return sqlite3_column_int64(_statement, p_column); }

private:
    void Check(int p_result) const {
        if (p_result != SQLITE_OK) _store.Fail("binding a parameter");
    }
    const SqlitePlayerStore& _store;
    sqlite3_stmt* _statement;
};

SqlitePlayerStore::SqlitePlayerStore(std::string p_file) : _file(std::move(p_file)) {
    // NOMUTEX turns off SQLite's own locking of the connection, which leaves _mutex as its sole
    // guard between threads.
    if (sqlite3_open_v2(_file.c_str(), &_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; it is null when SQLite could not allocate one.
        const std::string reason = _database ? sqlite3_errmsg(_database) : "out of memory";
        sqlite3_close(_database);
        _database = nullptr;
        throw StoreError("cannot open SQLite store " + _file + ": " + reason);
    }
    // The destructor does not run for a constructor that throws, so the handler has to release the
    // connection and the statements made so far.
    try {
        // Waits up to five seconds for a lock held by another connection before reporting busy.
        // Set first, since the statements below may already need a lock.
        sqlite3_busy_timeout(_database, 5000);
        Execute("PRAGMA journal_mode=WAL");
        // With WAL this skips the disk sync at most commits: a crash of the process loses nothing
        // committed, while a power cut may undo the latest commits.
        Execute("PRAGMA synchronous=NORMAL");
        // Off by default in SQLite and set per connection; without it a claim for an unknown user
        // would be stored.
        Execute("PRAGMA foreign_keys=ON");
        Execute(StoreSchema::kCreatePlayers);
        Execute(StoreSchema::kCreateAnsweredRequests);
        Execute(StoreSchema::kCreateAnsweredIndex);
        const auto prepare = [this](const char* p_sql, sqlite3_stmt*& p_statement) {
            if (sqlite3_prepare_v3(_database, p_sql, -1, SQLITE_PREPARE_PERSISTENT, &p_statement, nullptr) != SQLITE_OK) {
                Fail(p_sql);
            }
        };
        prepare("INSERT INTO players (user_id, token_hash, platform, device_id, language, app_version, created_at)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                _insertPlayer);
        prepare("SELECT user_id, token_hash, platform, device_id, language, app_version, created_at, last_auth_at"
                " FROM players WHERE user_id = ?1",
                _findPlayer);
        prepare("UPDATE players SET app_version = ?2, last_auth_at = ?3 WHERE user_id = ?1", _recordAuth);
        // A new user and id pair inserts a row, and a known pair with another signature overwrites
        // it; both change one row. The same signature fails the WHERE, so nothing changes,
        // answered_at included. CommitClaims tells a replay by that count of 0.
        prepare("INSERT INTO answered_requests (user_id, request_id, signature, answered_at) VALUES (?1, ?2, ?3, ?4)"
                " ON CONFLICT (user_id, request_id) DO UPDATE SET signature = excluded.signature,"
                " answered_at = excluded.answered_at WHERE answered_requests.signature <> excluded.signature",
                _claim);
        prepare("DELETE FROM answered_requests WHERE answered_at < ?1", _forget);
    } catch (...) {
        Close();
        throw;
    }
}

SqlitePlayerStore::~SqlitePlayerStore() { Close(); }

// Also works on a half-built store, as finalizing a null statement does nothing. Statements go
// first because sqlite3_close refuses a connection that still has some.
void SqlitePlayerStore::Close() {
    for (sqlite3_stmt** statement : {&_insertPlayer, &_findPlayer, &_recordAuth, &_claim, &_forget}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (_database) sqlite3_close(_database);
    _database = nullptr;
}

void SqlitePlayerStore::Execute(const char* p_sql) {
    char* message = nullptr;
    if (sqlite3_exec(_database, p_sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errmsg(_database);
        sqlite3_free(message);
        throw StoreError("SQLite store " + _file + ": " + reason);
    }
}

void SqlitePlayerStore::Fail(std::string_view p_what) const {
    throw StoreError("SQLite store " + _file + ": " + sqlite3_errmsg(_database) + " (" + std::string(p_what) + ")");
}

// An existing user id breaks the primary key and throws StoreError; the old row stays.
// last_auth_at starts at its default 0.
void SqlitePlayerStore::CreatePlayer(const PlayerRecord& p_player) {
    const std::lock_guard lock(_mutex);
    Statement insert(*this, _insertPlayer);
    insert.Bind(1, p_player.userId)
        .Bind(2, p_player.tokenHash)
        .Bind(3, p_player.platform)
        .Bind(4, p_player.deviceId)
        .Bind(5, p_player.language)
        .Bind(6, p_player.appVersion)
        .Bind(7, p_player.createdAt);
    insert.Step();
}

std::optional<PlayerRecord> SqlitePlayerStore::FindPlayer(std::string_view p_userId) {
    const std::lock_guard lock(_mutex);
    Statement find(*this, _findPlayer);
    find.Bind(1, p_userId);
    if (!find.Step()) return std::nullopt;
    PlayerRecord player;
    // Column numbers start at 0 and follow the SELECT list, while parameters start at 1.
    player.userId = find.Text(0);
    player.tokenHash = find.Text(1);
    player.platform = find.Text(2);
    player.deviceId = find.Text(3);
    player.language = find.Text(4);
    player.appVersion = find.Text(5);
    player.createdAt = find.Integer(6);
    player.lastAuthAt = find.Integer(7);
    return player;
}

bool SqlitePlayerStore::RecordAuthentication(std::string_view p_userId, std::string_view p_appVersion, std::int64_t p_at) {
    const std::lock_guard lock(_mutex);
    Statement update(*this, _recordAuth);
    update.Bind(1, p_userId).Bind(2, p_appVersion).Bind(3, p_at);
    update.Step();
    // Counts matched rows even when the values stay the same, so false means that no such player
    // exists.
    return sqlite3_changes(_database) == 1;
}

ClaimResult SqlitePlayerStore::ClaimRequest(std::string_view p_userId, std::int32_t p_requestId,
                                            std::string_view p_signature, std::int64_t p_at) {
    // Lives on this caller's stack while other threads hold its address; that works because the
    // function does not return before done is set.
    PendingClaim mine{p_userId, p_requestId, p_signature, p_at, ClaimResult::Claimed, nullptr, false};
    std::unique_lock lock(_claimsMutex);
    _waitingClaims.push_back(&mine);
    while (!mine.done) {
        // After waking, this claim is either done or still queued, and then this thread may commit
        // the next group itself. If B, C and D queue during A's commit, the first of them to run
        // writes all three.
        if (_committingClaims) {
            _claimsCommitted.wait(lock);
            continue;
        }
        _committingClaims = true;
        std::vector<PendingClaim*> group;
        group.swap(_waitingClaims);
        // Lets later callers queue during the commit; holding the lock would keep groups from
        // forming.
        lock.unlock();
        // Reports failures inside the claims instead of throwing: an exception here would leave
        // _committingClaims set and the waiters asleep.
        CommitClaims(group);
        lock.lock();
        for (PendingClaim* claim : group) claim->done = true;
        _committingClaims = false;
        _claimsCommitted.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.result;
}

void SqlitePlayerStore::CommitClaims(const std::vector<PendingClaim*>& p_claims) {
    const std::lock_guard lock(_mutex);
    try {
        // Takes the write lock at once, so waiting for another writer happens here and not halfway
        // through the group.
        Execute("BEGIN IMMEDIATE");
        try {
            for (PendingClaim* claim : p_claims) {
                Statement insert(*this, _claim);
                insert.Bind(1, claim->userId).Bind(2, std::int64_t{claim->requestId}).Bind(3, claim->signature).Bind(4, claim->at);
                insert.Step();
                // Read before the next insert replaces the count. Of two identical claims in one
                // group, the first is Claimed and the second AlreadyAnswered.
                claim->result = sqlite3_changes(_database) == 1 ? ClaimResult::Claimed : ClaimResult::AlreadyAnswered;
            }
            Execute("COMMIT");
        } catch (...) {
            // Called directly with its result ignored, so that a failing rollback cannot replace
            // the error being rethrown.
            sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        // The whole group fails together: results set before the rollback no longer hold, and
        // ClaimRequest looks at error first.
        for (PendingClaim* claim : p_claims) claim->error = std::current_exception();
    }
}

// Strictly older: a claim answered exactly at p_before stays.
std::int64_t SqlitePlayerStore::ForgetClaimsBefore(std::int64_t p_before) {
    const std::lock_guard lock(_mutex);
    Statement forget(*this, _forget);
    forget.Bind(1, p_before);
    forget.Step();
    return sqlite3_changes(_database);
}

std::string SqlitePlayerStore::Describe() const { return "sqlite " + _file; }

}  // namespace DecantServer
