/*
 * Writes a level, with its flasks and recorded snapshots, as JSON text, reads such text back, and
 * screens a board for reasons it cannot be won. One pair of helpers writes and reads flask arrays,
 * so the live board and the snapshots share a format and the same slot checks. Reading is all or
 * nothing: the first failed check drops the level being built and hands back a reason. The
 * winnability check stands apart, and reading does not run it, so text that loads may still
 * describe a board it turns down.
 */
#include "Scripts/Scriptables/LevelData.h"

#include <array>

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"

using Platform::Json;

namespace {

// The two overloads let the template below take flasks held by value, as in snapshots, or by
// shared pointer, as in the level. A pointer in the list must not be null.
const FlaskData& Deref(const FlaskData& p_flask) { return p_flask; }
const FlaskData& Deref(const std::shared_ptr<FlaskData>& p_flask) { return *p_flask; }

template <class Flasks>
Json FlasksJson(const Flasks& p_flasks) {
    Json flasks = Json::array();
    for (const auto& element : p_flasks) {
        const FlaskData& flask = Deref(element);
        Json fill = Json::array();
        for (E_FillColor color : flask.fill) fill.push_back(static_cast<int>(color));
        Json object = Json::object();
        object["fill"] = std::move(fill);
        flasks.push_back(std::move(object));
    }
    return flasks;
}

// Reads an array of {"fill":[...]} and checks every flask is playable; false with the reason.
bool ReadFlasks(const Json& p_array, std::vector<FlaskData>& p_flasks, std::string& p_reason) {
    // Flasks are appended as they pass, so after a failure the output may hold the ones before the
    // bad one; the callers then discard it.
    for (const Json& element : p_array) {
        Platform::JsonRecordReader reader(element);
        const Json& fill = reader.Array("fill");
        if (!reader.Ok()) {
            p_reason = "a flask is not a flask record: " + reader.Error();
            return false;
        }
        if (static_cast<int>(fill.size()) != LevelData::FLASK_CAPACITY) {
            p_reason = "a flask has " + std::to_string(fill.size()) + " slots";
            return false;
        }
        std::vector<E_FillColor> colors;
        bool emptySeen = false;
        for (const Json& slot : fill) {
            if (!slot.is_number_integer()) {
                p_reason = "a slot is not an integer";
                return false;
            }
            // Read as 64 bits and range-checked before the cast to the enum, so a huge number is
            // refused instead of being narrowed into a valid colour. Zero is an empty slot, and
            // colours run from 1 to kFillColorCount.
            const auto value = slot.get<std::int64_t>();
            if (value < 0 || value > kFillColorCount) {
                p_reason = "a slot holds colour " + std::to_string(value);
                return false;
            }
            // Slots run from the bottom up, so once an empty one is seen the rest must be empty
            // too: 3, 3, 0 passes, while 3, 0, 5 fails at the 5.
            if (value == 0) {
                emptySeen = true;
            } else if (emptySeen) {
                p_reason = "a flask has an empty slot below a filled one";
                return false;
            }
            colors.push_back(static_cast<E_FillColor>(value));
        }
        p_flasks.emplace_back(colors);
    }
    return true;
}

}  // namespace

LevelStateRecordData::LevelStateRecordData(const std::vector<FlaskData>& p_flasksStates, int p_completedFlasks)
    : completedFlasks(p_completedFlasks) {
    flasksStates.reserve(p_flasksStates.size());
    for (const FlaskData& flask : p_flasksStates) flasksStates.emplace_back(flask.fill);
}

// The level holds its flasks by shared pointer; the snapshot builds flask objects of its own from
// their fills instead of sharing those pointers.
LevelStateRecordData::LevelStateRecordData(const std::vector<std::shared_ptr<FlaskData>>& p_flasksStates, int p_completedFlasks)
    : completedFlasks(p_completedFlasks) {
    flasksStates.reserve(p_flasksStates.size());
    for (const auto& flask : p_flasksStates) flasksStates.emplace_back(flask->fill);
}

LevelData::LevelData(const std::vector<FlaskData>& p_flasks, std::vector<LevelStateRecordData> p_recordData)
    : recordData(std::move(p_recordData)) {
    flasks.reserve(p_flasks.size());
    for (const FlaskData& flask : p_flasks) flasks.push_back(std::make_shared<FlaskData>(flask.fill));
    for (std::size_t i = 0; i < recordData.size(); ++i) Platform::Log::Info("Added: LevelStateRecordData i");
}

// The key names here must match those FromJson reads, or saved levels will no longer load.
std::string LevelData::ToJson() const {
    Json json = Json::object();
    json["flasks"] = FlasksJson(flasks);
    Json records = Json::array();
    for (const LevelStateRecordData& record : recordData) {
        Json object = Json::object();
        object["flasksStates"] = FlasksJson(record.flasksStates);
        object["completedFlasks"] = record.completedFlasks;
        records.push_back(std::move(object));
    }
    json["recordData"] = std::move(records);
    json["isIncognitoLevel"] = isIncognitoLevel;
    json["mustShowSkipButton"] = mustShowSkipButton;
    json["levelIndex"] = levelIndex;
    return Platform::DumpJson(json);
}

std::optional<LevelData> LevelData::FromJson(std::string_view p_text, std::string* p_reason) {
    std::string reason;
    // Captures the reason by reference, so it must be set before the call. The caller's string is
    // written only on failure and may be null.
    auto fail = [&]() -> std::optional<LevelData> {
        if (p_reason) *p_reason = reason;
        return std::nullopt;
    };
    const std::optional<Json> json = Platform::ParseJson(p_text);
    if (!json) {
        reason = "the text is not JSON";
        return fail();
    }
    Platform::JsonRecordReader reader(*json);
    LevelData data;
    const Json& flasks = reader.Array("flasks");
    const Json& records = reader.Array("recordData");
    data.isIncognitoLevel = reader.Bool("isIncognitoLevel");
    data.mustShowSkipButton = reader.Bool("mustShowSkipButton");
    data.levelIndex = reader.Int("levelIndex");
    // One check covers all five reads above, so none of their values is used before it.
    if (!reader.Ok()) {
        reason = reader.Error();
        return fail();
    }
    if (flasks.empty() || flasks.size() > static_cast<std::size_t>(MAX_FLASKS_AMOUNT)) {
        reason = "the level has " + std::to_string(flasks.size()) + " flasks";
        return fail();
    }
    if (data.levelIndex < 0) {
        reason = "the level index is " + std::to_string(data.levelIndex);
        return fail();
    }
    std::vector<FlaskData> read;
    if (!ReadFlasks(flasks, read, reason)) return fail();
    for (FlaskData& flask : read) data.flasks.push_back(std::make_shared<FlaskData>(std::move(flask)));
    for (const Json& element : records) {
        Platform::JsonRecordReader recordReader(element);
        const Json& states = recordReader.Array("flasksStates");
        const int completed = recordReader.Int("completedFlasks");
        if (!recordReader.Ok()) {
            reason = "a snapshot is not a snapshot record: " + recordReader.Error();
            return fail();
        }
        // A snapshot covers the whole board, so its flask count must equal the level's.
        if (states.size() != data.flasks.size()) {
            reason = "a snapshot has " + std::to_string(states.size()) + " flasks for " + std::to_string(data.flasks.size());
            return fail();
        }
        // The count may equal the number of flasks; it is checked for range only, not against the
        // snapshot's contents.
        if (completed < 0 || completed > static_cast<int>(data.flasks.size())) {
            reason = "a snapshot counts " + std::to_string(completed) + " completed flasks";
            return fail();
        }
        LevelStateRecordData record;
        record.completedFlasks = completed;
        if (!ReadFlasks(states, record.flasksStates, reason)) {
            reason = "in a snapshot, " + reason;
            return fail();
        }
        data.recordData.push_back(std::move(record));
    }
    return data;
}

// Looks for plain obstacles and does not search for moves, so an empty result does not prove that
// a solution exists.
std::optional<std::string> WhyBoardCannotBeWon(const std::vector<FlaskData>& p_flasks) {
    std::array<int, kFillColorCount + 1> counts{};
    bool unsorted = false;
    // The first flask's capacity stands for the whole board. With no flasks it is 0, and the
    // function ends at the unsorted check.
    const int capacity = p_flasks.empty() ? 0 : p_flasks.front().Capacity();
    for (const FlaskData& flask : p_flasks) {
        for (E_FillColor color : flask.fill) {
            const int value = static_cast<int>(color);
            if (value > 0 && value <= kFillColorCount) ++counts[static_cast<std::size_t>(value)];
        }
        if (flask.FilledAmount() > 0 && !flask.IsCompleted()) unsorted = true;
    }
    for (int color = 1; color <= kFillColorCount; ++color) {
        const int count = counts[static_cast<std::size_t>(color)];
        // A colour must be absent or fill exactly one flask: with a capacity of 4, counts of 0 and
        // 4 pass, while 3 and 8 are refused.
        if (count != 0 && count != capacity) {
            return "colour " + std::to_string(color) + " fills " + std::to_string(count) + " slots, not " +
                   std::to_string(capacity);
        }
    }
    if (!unsorted) return std::string("no flask holds unsorted liquid");
    return std::nullopt;
}
