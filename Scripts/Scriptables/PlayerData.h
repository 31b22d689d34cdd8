// The player's saved progress: the level to play next (1-based) and the stock of the two items.
// Stored as one compact JSON object with the keys in field order, for example
// {"currentLevel":12,"undoAmount":7,"newFlaskAmount":3}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class E_ItemType : std::int32_t {
    none = 0,
    undo = 1,
    newflask = 2,
};

std::string_view EnumName(E_ItemType p_itemType);

struct PlayerData {
    int currentLevel = 1;
    int undoAmount = 9;
    int newFlaskAmount = 3;

    std::string ToJson() const;
    // The record in the text; a missing item count keeps its default, unknown keys are ignored.
    // nullopt, with the reason in *p_reason, when the text is not such a record (not JSON, not an
    // object, no currentLevel, a key of the wrong type or out of range, or a current level below
    // 1). Item counts come back as stored, negative ones included (see ClampItemCounts).
    static std::optional<PlayerData> FromJson(std::string_view p_text, std::string* p_reason = nullptr);
    // Raises negative item counts (a damaged file; 2^64 - 1 reads as -1) to 0; one
    // "name value" entry per count raised.
    std::vector<std::string> ClampItemCounts();

    bool operator==(const PlayerData&) const = default;
};
