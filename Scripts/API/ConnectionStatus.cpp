/*
 * Turns the two enums into text and error names back into values. The error table is indexed by
 * the enum's number, so the table's order and the enum's values must change together.
 */
#include "Scripts/API/ConnectionStatus.h"

namespace {
constexpr std::string_view kErrorNames[] = {"none",          "app_needs_update", "authentication_failure",
                                            "request_not_found", "help_not_found", "help_is_full",
                                            "club_not_found", "duplicate_transaction", "request_expired"};
}

std::string_view EnumName(E_UpdateType p_type) {
    switch (p_type) {
        case E_UpdateType::None: return "None";
        case E_UpdateType::Forced: return "Forced";
        case E_UpdateType::NotForced: return "NotForced";
    }
    return "None";
}

std::string_view EnumName(E_APIError p_error) {
    // The cast makes a negative value a huge index, so one comparison covers both ends.
    const auto index = static_cast<std::size_t>(p_error);
    return index < std::size(kErrorNames) ? kErrorNames[index] : "none";
}

std::optional<E_APIError> APIErrorFromName(std::string_view p_name) {
    for (std::size_t i = 0; i < std::size(kErrorNames); ++i) {
        if (kErrorNames[i] == p_name) return static_cast<E_APIError>(i);
    }
    // Differs from the name "none", which is found and gives E_APIError::none.
    return std::nullopt;
}
