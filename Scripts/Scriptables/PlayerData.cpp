/*
 * Turns the player's record into JSON and back, and names the item types for text output. Reading
 * is strict about the level and lenient about item counts: a missing count keeps its default and a
 * negative one passes through, so the caller runs ClampItemCounts on the result.
 */
#include "Scripts/Scriptables/PlayerData.h"

#include "Platform/Core/Json.h"

std::string_view EnumName(E_ItemType p_itemType) {
    switch (p_itemType) {
        case E_ItemType::none: return "none";
        case E_ItemType::undo: return "undo";
        case E_ItemType::newflask: return "newflask";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "unknown";
}

std::string PlayerData::ToJson() const {
    Platform::Json json = Platform::Json::object();
    json["currentLevel"] = currentLevel;
    json["undoAmount"] = undoAmount;
    json["newFlaskAmount"] = newFlaskAmount;
    return Platform::DumpJson(json);
}

std::optional<PlayerData> PlayerData::FromJson(std::string_view p_text, std::string* p_reason) {
    auto fail = [p_reason](std::string reason) -> std::optional<PlayerData> {
        if (p_reason) *p_reason = std::move(reason);
        return std::nullopt;
    };
    const std::optional<Platform::Json> json = Platform::ParseJson(p_text);
    if (!json) return fail("the text is not JSON");
    if (!json->is_object()) return fail("the text is not a JSON object");
    // Without its level the record says nothing about the player: taking it as level 1 would
    // throw their progress away.
    if (!json->contains("currentLevel")) return fail("it has no currentLevel");
    Platform::JsonRecordReader reader(*json);
    PlayerData data;
    data.currentLevel = reader.Int("currentLevel");
    // Has is asked first so that an absent key leaves the default of 9, or 3 below, and does not
    // count as a read error.
    if (reader.Has("undoAmount")) data.undoAmount = reader.Int("undoAmount");
    if (reader.Has("newFlaskAmount")) data.newFlaskAmount = reader.Int("newFlaskAmount");
    // The values read above mean nothing until this check passes, so the range test on the level
    // comes after it.
    if (!reader.Ok()) return fail(reader.Error());
    // Level numbers start at 1; a lower one would start no level.
    if (data.currentLevel < 1) return fail("currentLevel " + std::to_string(data.currentLevel) + " is below 1");
    return data;
}

std::vector<std::string> PlayerData::ClampItemCounts() {
    std::vector<std::string> clamped;
    // The pairs hold pointers to the members, so the reset changes this record and not a copy.
    for (auto [name, count] : {std::pair{"undoAmount", &undoAmount}, std::pair{"newFlaskAmount", &newFlaskAmount}}) {
        if (*count >= 0) continue;
        // The entry is built before the reset, while the bad value is still there to report, as in
        // "undoAmount -1".
        clamped.push_back(std::string(name) + " " + std::to_string(*count));
        *count = 0;
    }
    return clamped;
}
