/*
 * Keeps players and answered requests in PostgreSQL through a bounded pool of libpq connections.
 * Each store operation makes one call to Run, which leases a connection, sends the statement with
 * its values as text parameters, and returns an owning result or throws StoreError. The mutex
 * guards the idle list and the count of open connections; a leased connection belongs to one
 * thread until its lease ends. Atomicity comes from each operation being a single SQL statement,
 * so no transaction spans two calls.
 */
#include "Server/PostgresPlayerStore.h"

#include <libpq-fe.h>

#include <memory>

#include "Server/StoreSchema.h"

namespace DecantServer {

// Owns one statement's result.
class PostgresPlayerStore::Result {
public:
    explicit Result(PGresult* p_result) : _result(p_result, &PQclear) {}
    int Rows() const { return PQntuples(_result.get()); }
    std::string Text(int p_row, int p_column) const {
        // PQgetvalue gives an empty string for an SQL null, so a null column reads as empty text.
        // Integer would then throw from stoll and needs a column that holds a number.
        return std::string(PQgetvalue(_result.get(), p_row, p_column),
                           static_cast<std::size_t>(PQgetlength(_result.get(), p_row, p_column)));
    }
    std::int64_t Integer(int p_row, int p_column) const { return std::stoll(Text(p_row, p_column)); }
    std::int64_t Affected() const {
        const char* count = PQcmdTuples(_result.get());
        // PQcmdTuples gives an empty string for commands that affect no rows by nature, such as
        // CREATE TABLE; that counts as 0.
        return count && *count ? std::stoll(count) : 0;
    }

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> _result;
};

// One pooled connection for the duration of a statement.
class PostgresPlayerStore::Lease {
public:
    // If Acquire throws, the lease never exists and its destructor does not run, so nothing is
    // released that was not acquired.
    explicit Lease(PostgresPlayerStore& p_store) : _store(p_store), _connection(p_store.Acquire()) {}
    ~Lease() { _store.Release(_connection); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* Connection() const { return _connection; }

private:
    PostgresPlayerStore& _store;
    PGconn* _connection;
};

namespace {

std::string ConnectionError(PGconn* p_connection) {
    std::string message = p_connection ? PQerrorMessage(p_connection) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace

// A limit of 0 is raised to 1, since Acquire would otherwise wait forever for a connection that
// may not be opened.
PostgresPlayerStore::PostgresPlayerStore(std::string p_connectionInfo, std::size_t p_maxConnections)
    : _connectionInfo(std::move(p_connectionInfo)), _maxConnections(p_maxConnections == 0 ? 1 : p_maxConnections) {
    // Several processes may start together on an empty database: the lock keeps their CREATEs apart.
    constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7355608)";
    constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7355608)";
    // The advisory lock belongs to a database session, so the lock, the CREATEs and the unlock
    // must share a connection. They do because no other thread uses the store yet: each Run puts
    // the single connection back in _idle and the next one takes it out again.
    Run(kSchemaLock, {});
    try {
        Run(StoreSchema::kCreatePlayers, {});
        Run(StoreSchema::kCreateAnsweredRequests, {});
        Run(StoreSchema::kCreateAnsweredIndex, {});
    } catch (...) {
        // A failing unlock is swallowed so that the caller gets the error that stopped the table
        // creation.
        try {
            Run(kSchemaUnlock, {});
        } catch (...) {
        }
        // The destructor does not run for an object whose constructor throws, so the idle
        // connections are closed here.
        for (PGconn* connection : _idle) PQfinish(connection);
        throw;
    }
    Run(kSchemaUnlock, {});
}

PostgresPlayerStore::~PostgresPlayerStore() {
    // Only idle connections are closed, so no operation may still be running when the store is
    // destroyed.
    for (PGconn* connection : _idle) PQfinish(connection);
}

PGconn* PostgresPlayerStore::Connect() const {
    PGconn* connection = PQconnectdb(_connectionInfo.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        // The message is copied before PQfinish, which frees the memory it lives in.
        const std::string reason = ConnectionError(connection);
        PQfinish(connection);
        throw StoreError("cannot connect to the PostgreSQL store: " + reason);
    }
    // Notices ("relation already exists, skipping") are no news to the server log.
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    return connection;
}

PGconn* PostgresPlayerStore::Acquire() {
    std::unique_lock lock(_mutex);
    // A caller waits only when nothing is idle and the limit is reached. The predicate is tested
    // again after each wake-up, so a spurious one does no harm.
    _released.wait(lock, [this] { return !_idle.empty() || _open < _maxConnections; });
    if (!_idle.empty()) {
        PGconn* connection = _idle.back();
        _idle.pop_back();
        return connection;
    }
    // The slot is counted before the mutex is let go, so callers connecting at the same time
    // cannot pass the limit together. Connecting happens unlocked because it may take long and
    // must not hold up Release.
    ++_open;
    lock.unlock();
    try {
        return Connect();
    } catch (...) {
        // A failed connect gives its slot back and wakes one waiter, which may now open a
        // connection itself. Without this the pool would shrink with each failure.
        lock.lock();
        --_open;
        _released.notify_one();
        throw;
    }
}

void PostgresPlayerStore::Release(PGconn* p_connection) {
    {
        const std::lock_guard lock(_mutex);
        // A connection goes back whatever its state; Run finds out on the next use whether it is
        // broken.
        _idle.push_back(p_connection);
    }
    _released.notify_one();
}

PostgresPlayerStore::Result PostgresPlayerStore::Run(const char* p_sql, const std::vector<std::string>& p_values) {
    std::vector<const char*> values;
    values.reserve(p_values.size());
    // These pointers borrow from p_values, which must stay unchanged until the statement has been
    // sent.
    for (const std::string& value : p_values) values.push_back(value.c_str());
    // The lease covers both attempts and ends on return or throw, so a caller holds one connection
    // at most.
    const Lease lease(*this);
    for (int attempt = 0;; ++attempt) {
        // The null arguments leave parameter types to the server and mark the values as text; the
        // final 0 asks for text results.
        PGresult* raw = PQexecParams(lease.Connection(), p_sql, static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(raw);
        // The reason is copied before PQclear frees the result. When libpq returned no result at
        // all, the connection's own message is used.
        std::string reason = raw && *PQresultErrorMessage(raw) ? PQresultErrorMessage(raw) : ConnectionError(lease.Connection());
        PQclear(raw);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        // Only a lost connection earns a second attempt. An SQL error such as a violated
        // constraint leaves the connection good and is thrown at once.
        if (attempt == 0 && PQstatus(lease.Connection()) == CONNECTION_BAD) {
            PQreset(lease.Connection());
            if (PQstatus(lease.Connection()) == CONNECTION_OK) continue;
        }
        throw StoreError("PostgreSQL store: " + reason);
    }
}

void PostgresPlayerStore::CreatePlayer(const PlayerRecord& p_player) {
    // last_auth_at is not listed, so the column takes the table's default.
    Run("INSERT INTO players (user_id, token_hash, platform, device_id, language, app_version, created_at)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {p_player.userId, p_player.tokenHash, p_player.platform, p_player.deviceId, p_player.language,
         p_player.appVersion, std::to_string(p_player.createdAt)});
}

std::optional<PlayerRecord> PostgresPlayerStore::FindPlayer(std::string_view p_userId) {
    // The column order here must match the indexes 0 to 7 read below.
    const Result rows = Run("SELECT user_id, token_hash, platform, device_id, language, app_version, created_at,"
                            " last_auth_at FROM players WHERE user_id = $1",
                            {std::string(p_userId)});
    if (rows.Rows() == 0) return std::nullopt;
    PlayerRecord player;
    player.userId = rows.Text(0, 0);
    player.tokenHash = rows.Text(0, 1);
    player.platform = rows.Text(0, 2);
    player.deviceId = rows.Text(0, 3);
    player.language = rows.Text(0, 4);
    player.appVersion = rows.Text(0, 5);
    player.createdAt = rows.Integer(0, 6);
    player.lastAuthAt = rows.Integer(0, 7);
    return player;
}

bool PostgresPlayerStore::RecordAuthentication(std::string_view p_userId, std::string_view p_appVersion, std::int64_t p_at) {
    // PostgreSQL counts a matched row even when the new values equal the old ones, so a repeated
    // authentication still gives true.
    return Run("UPDATE players SET app_version = $2, last_auth_at = $3 WHERE user_id = $1",
               {std::string(p_userId), std::string(p_appVersion), std::to_string(p_at)})
               .Affected() == 1;
}

ClaimResult PostgresPlayerStore::ClaimRequest(std::string_view p_userId, std::int32_t p_requestId,
                                              std::string_view p_signature, std::int64_t p_at) {
    // One statement, so two processes claiming the same request at once cannot both win.
    const Result claim =
        Run("INSERT INTO answered_requests (user_id, request_id, signature, answered_at) VALUES ($1, $2, $3, $4)"
            " ON CONFLICT (user_id, request_id) DO UPDATE SET signature = excluded.signature,"
            " answered_at = excluded.answered_at WHERE answered_requests.signature <> excluded.signature",
            {std::string(p_userId), std::to_string(p_requestId), std::string(p_signature), std::to_string(p_at)});
    // A new id inserts one row, and a known id with another signature updates one: both are
    // claims. A known id with the same signature fails the WHERE and affects 0 rows, so it was
    // answered before.
    return claim.Affected() == 1 ? ClaimResult::Claimed : ClaimResult::AlreadyAnswered;
}

std::int64_t PostgresPlayerStore::ForgetClaimsBefore(std::int64_t p_before) {
    return Run("DELETE FROM answered_requests WHERE answered_at < $1", {std::to_string(p_before)}).Affected();
}

std::string PostgresPlayerStore::Describe() const { return "postgresql"; }

}  // namespace DecantServer
