// The embedded player store: one SQLite file in WAL mode, one connection guarded by a mutex, every
// statement prepared once with bound parameters. Serves one server process; several processes
// behind one address use the PostgreSQL store instead.
#pragma once

#include <mutex>
#include <string>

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
    void Execute(const char* p_sql);
    void Close();
    [[noreturn]] void Fail(std::string_view p_what) const;

    std::string _file;
    std::mutex _mutex;
    sqlite3* _database = nullptr;
    sqlite3_stmt* _insertPlayer = nullptr;
    sqlite3_stmt* _findPlayer = nullptr;
    sqlite3_stmt* _recordAuth = nullptr;
    sqlite3_stmt* _claim = nullptr;
    sqlite3_stmt* _forget = nullptr;
};

}  // namespace DecantServer
