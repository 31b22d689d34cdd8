// JSON for the game's plain records and DOM reads, over nlohmann-json.
//
// Records are written compact with their keys in declaration order (ordered_json keeps insertion
// order). Text that does not parse is a reported failure, never an exception. JsonRecordReader
// reads a record the lenient way stored files need: a missing key gives 0, false, "" or an empty
// list; unknown keys are ignored; a key of the wrong type marks the record as malformed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Platform {

using Json = nlohmann::ordered_json;

// nullopt when the text is not JSON; the reason goes to *error when given.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string DumpJson(const Json& value);

class JsonRecordReader {
public:
    explicit JsonRecordReader(const Json& record);

    std::int32_t Int(std::string_view key);
    std::int64_t Int64(std::string_view key);
    double Double(std::string_view key);
    float Float(std::string_view key) { return static_cast<float>(Double(key)); }
    bool Bool(std::string_view key);
    std::string String(std::string_view key);
    // An empty array when missing.
    const Json& Array(std::string_view key);
    // An empty object when missing.
    const Json& Object(std::string_view key);
    bool Has(std::string_view key) const;

    // False when the record is not an object or a present key had the wrong type.
    bool Ok() const { return _ok; }
    const std::string& Error() const { return _error; }

private:
    const Json* Find(std::string_view key) const;
    void Fail(std::string_view key, std::string_view expected);

    const Json& _record;
    bool _ok = true;
    std::string _error;
};

}  // namespace Platform
