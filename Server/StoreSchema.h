// The player store's tables, the same for SQLite and PostgreSQL (both read this SQL as written).
// answered_requests holds one row per (user, request id): the signature of the request last claimed
// under that id, so that a replay of the same envelope is recognised and a new request reusing the
// id is not.
#pragma once

namespace DecantServer::StoreSchema {

inline constexpr const char* kCreatePlayers =
    "CREATE TABLE IF NOT EXISTS players ("
    " user_id TEXT PRIMARY KEY,"
    " token_hash TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " device_id TEXT NOT NULL,"
    " language TEXT NOT NULL,"
    " app_version TEXT NOT NULL,"
    " created_at BIGINT NOT NULL,"
    " last_auth_at BIGINT NOT NULL DEFAULT 0)";

inline constexpr const char* kCreateAnsweredRequests =
    "CREATE TABLE IF NOT EXISTS answered_requests ("
    " user_id TEXT NOT NULL REFERENCES players(user_id) ON DELETE CASCADE,"
    " request_id INTEGER NOT NULL,"
    " signature TEXT NOT NULL,"
    " answered_at BIGINT NOT NULL,"
    " PRIMARY KEY (user_id, request_id))";

inline constexpr const char* kCreateAnsweredIndex =
    "CREATE INDEX IF NOT EXISTS answered_requests_by_time ON answered_requests (answered_at)";

}  // namespace DecantServer::StoreSchema
