// The outcome of a backend start-up, handed to its callback: whether the connection is open, the
// player authenticated, the update advice and the last error answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

enum class E_UpdateType : std::int32_t { None = 0, Forced = 1, NotForced = 2 };

// The "error" member of an error answer names one of these.
enum class E_APIError : std::int32_t {
    none = 0,
    app_needs_update = 1,
    authentication_failure = 2,
    request_not_found = 3,
    help_not_found = 4,
    help_is_full = 5,
    club_not_found = 6,
    duplicate_transaction = 7,
    // A queued request waited longer than the backend's request window; it is not carried out.
    request_expired = 8,
};

std::string_view EnumName(E_UpdateType p_type);
std::string_view EnumName(E_APIError p_error);
// Exact, case-sensitive match of a name; nullopt for anything else.
std::optional<E_APIError> APIErrorFromName(std::string_view p_name);

struct ConnectionStatus {
    bool IsOpen = false;
    bool IsAuthed = false;
    E_UpdateType UpdateType = E_UpdateType::None;
    E_APIError APIError = E_APIError::none;
};

using APIConnectionDelegate = std::function<void(ConnectionStatus)>;
