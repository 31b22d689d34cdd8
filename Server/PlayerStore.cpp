/*
 * Picks the store implementation from the prefix of a location text and constructs it with the
 * rest.
 */
#include "Server/PlayerStore.h"

#include "Server/PostgresPlayerStore.h"
#include "Server/SqlitePlayerStore.h"

namespace DecantServer {

std::unique_ptr<PlayerStore> OpenPlayerStore(std::string_view p_location) {
    constexpr std::string_view kSqlite = "sqlite:";
    constexpr std::string_view kPostgres = "postgresql:";
    constexpr std::string_view kPostgresUri = "postgresql://";
    constexpr std::string_view kPostgresShortUri = "postgres://";
    if (p_location.starts_with(kSqlite)) {
        // "sqlite:players.db" opens "players.db".
        return std::make_unique<SqlitePlayerStore>(std::string(p_location.substr(kSqlite.size())));
    }
    // The URI forms are tested before plain "postgresql:", which is a prefix of one of them. A URI
    // is passed on whole, while "postgresql:host=db" is cut to "host=db".
    if (p_location.starts_with(kPostgresUri) || p_location.starts_with(kPostgresShortUri)) {
        return std::make_unique<PostgresPlayerStore>(std::string(p_location));
    }
    if (p_location.starts_with(kPostgres)) {
        return std::make_unique<PostgresPlayerStore>(std::string(p_location.substr(kPostgres.size())));
    }
    // Only the text before the first colon is quoted, or all of it when there is none.
    throw StoreError("unknown store \"" + std::string(p_location.substr(0, p_location.find(':'))) +
                     "\": use sqlite:FILE or postgresql:CONNINFO");
}

}  // namespace DecantServer
