// The embedded player store: one SQLite file in WAL mode, one connection guarded by a mutex, every
// statement prepared once with bound parameters. Serves one server process; several processes
// behind one address use the PostgreSQL store instead.
//
// Claims (one per answered request, the hot path) are committed in groups: whoever finds no commit
// running writes every claim waiting at that moment in one transaction, while later callers queue
// for the next one. A transaction costs far more than an insert, so this keeps the rate of claims
// close to the rate of transactions times the number of waiting callers.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "Server/PlayerStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace DecantServer {

class SqlitePlayerStore final : public PlayerStore {
public:
    // Opens (creating when missing) the database file and its tables. Throws StoreError.
    explicit SqlitePlayerStore(std::string p_file);
    ~SqlitePlayerStore() override;
    SqlitePlayerStore(const SqlitePlayerStore&) = delete;
    SqlitePlayerStore& operator=(const SqlitePlayerStore&) = delete;

    void CreatePlayer(const PlayerRecord& p_player) override;
    std::optional<PlayerRecord> FindPlayer(std::string_view p_userId) override;
    bool RecordAuthentication(std::string_view p_userId, std::string_view p_appVersion, std::int64_t p_at) override;
    ClaimResult ClaimRequest(std::string_view p_userId, std::int32_t p_requestId, std::string_view p_signature,
                             std::int64_t p_at) override;
    std::int64_t ForgetClaimsBefore(std::int64_t p_before) override;
    std::string Describe() const override;

private:
    class Statement;
    struct PendingClaim {
        std::string_view userId;
        std::int32_t requestId;
        std::string_view signature;
        std::int64_t at;
        ClaimResult result = ClaimResult::Claimed;
        std::exception_ptr error;
        bool done = false;
    };
    // Writes the claims in one transaction (all or none) and sets their results.
    void CommitClaims(const std::vector<PendingClaim*>& p_claims);
    void Execute(const char* p_sql);
    void Close();
    [[noreturn]] void Fail(std::string_view p_what) const;

    std::string _file;
    std::mutex _mutex;  // the connection
    std::mutex _claimsMutex;
    std::condition_variable _claimsCommitted;
    std::vector<PendingClaim*> _waitingClaims;
    bool _committingClaims = false;
    sqlite3* _database = nullptr;
    sqlite3_stmt* _insertPlayer = nullptr;
    sqlite3_stmt* _findPlayer = nullptr;
    sqlite3_stmt* _recordAuth = nullptr;
    sqlite3_stmt* _claim = nullptr;
    sqlite3_stmt* _forget = nullptr;
};

}  // namespace DecantServer
