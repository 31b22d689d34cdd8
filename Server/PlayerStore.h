// The player store: the one small interface behind which the server keeps its players and the
// requests it has answered, with two implementations: SQLite (embedded, one server process) and
// PostgreSQL (several server processes behind one address share it).
//
// Contract for every implementation: safe to call from several threads at once; every operation is
// atomic on its own (a claim by one process is seen by every other); no operation reads or changes
// another user's rows than the one it names; a failure of the database throws StoreError and leaves
// the stored data as it was. Access tokens never reach the store: only their SHA-256 hashes do.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace DecantServer {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlayerRecord {
    std::string userId;
    std::string tokenHash;  // SHA-256 hex of the access token
    std::string platform;
    std::string deviceId;
    std::string language;
    std::string appVersion;  // the last version that registered or authenticated
    std::int64_t createdAt = 0;
    std::int64_t lastAuthAt = 0;  // 0 before the first authentication
};

enum class ClaimResult {
    Claimed,          // first time this request (id and signature) is seen for the user: answer it
    AlreadyAnswered,  // the same request was claimed before: answer "skipped"
};

class PlayerStore {
public:
    virtual ~PlayerStore() = default;

    // Adds a new player. Throws StoreError when the id is taken or the database fails.
    virtual void CreatePlayer(const PlayerRecord& p_player) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(std::string_view p_userId) = 0;
    // Notes a successful authentication of that player; false when there is no such player.
    virtual bool RecordAuthentication(std::string_view p_userId, std::string_view p_appVersion, std::int64_t p_at) = 0;

    // Claims request p_requestId of p_userId for answering. The client restarts its ids at 1 when its
    // queue empties, so an id alone names no request: the signature (which covers id and time) does.
    // The same id with a new signature replaces the old claim and is Claimed.
    virtual ClaimResult ClaimRequest(std::string_view p_userId, std::int32_t p_requestId, std::string_view p_signature,
                                     std::int64_t p_at) = 0;
    // Forgets claims made before p_before (replays that old are refused by the request window anyway).
    // Returns how many were removed.
    virtual std::int64_t ForgetClaimsBefore(std::int64_t p_before) = 0;

    // "sqlite FILE" or "postgresql" (never connection secrets), for the start-up log line.
    virtual std::string Describe() const = 0;
};

// Opens the store a --store setting names: "sqlite:FILE" (FILE created when missing) or
// "postgresql:CONNINFO" / "postgresql://..." (a libpq connection string). Creates the tables when
// missing. Throws StoreError with a readable reason.
std::unique_ptr<PlayerStore> OpenPlayerStore(std::string_view p_location);

}  // namespace DecantServer
