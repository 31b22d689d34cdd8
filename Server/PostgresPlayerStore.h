// The shared player store: PostgreSQL over libpq, for several server processes behind one address.
// Each process keeps a small pool of connections (one per concurrent caller, up to a limit); every
// statement sends its values as parameters, never inside the SQL text. A connection found broken is
// reset once and the statement retried; a second failure is a StoreError.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "Server/PlayerStore.h"

struct pg_conn;
struct pg_result;

namespace DecantServer {

class PostgresPlayerStore final : public PlayerStore {
public:
    // Connects with a libpq connection string (keywords or a postgresql:// URI) and creates the
    // tables when missing. Throws StoreError.
    explicit PostgresPlayerStore(std::string p_connectionInfo, std::size_t p_maxConnections = 8);
    ~PostgresPlayerStore() override;
    PostgresPlayerStore(const PostgresPlayerStore&) = delete;
    PostgresPlayerStore& operator=(const PostgresPlayerStore&) = delete;

    void CreatePlayer(const PlayerRecord& p_player) override;
    std::optional<PlayerRecord> FindPlayer(std::string_view p_userId) override;
    bool RecordAuthentication(std::string_view p_userId, std::string_view p_appVersion, std::int64_t p_at) override;
    ClaimResult ClaimRequest(std::string_view p_userId, std::int32_t p_requestId, std::string_view p_signature,
                             std::int64_t p_at) override;
    std::int64_t ForgetClaimsBefore(std::int64_t p_before) override;
    std::string Describe() const override;

private:
    class Lease;
    class Result;
    pg_conn* Connect() const;
    pg_conn* Acquire();
    void Release(pg_conn* p_connection);
    // Runs one parameterised statement; the result holds its rows (or the affected count).
    Result Run(const char* p_sql, const std::vector<std::string>& p_values);

    std::string _connectionInfo;
    std::size_t _maxConnections;
    std::mutex _mutex;
    std::condition_variable _released;
    std::vector<pg_conn*> _idle;
    std::size_t _open = 0;
};

}  // namespace DecantServer
