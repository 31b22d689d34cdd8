/*
 * Turns text into ordered JSON and back, and reads typed fields from one JSON object without
 * throwing on a wrong type. Each typed getter looks its key up through Find, which treats an
 * explicit null like a missing key, then checks the stored type. A mismatch yields the default and
 * is recorded by Fail, so a caller can read all its fields first and check Ok() once at the end.
 * The reader keeps only a reference to the record, so the record must outlive both the reader and
 * what Array and Object return.
 */
#include "Platform/Core/Json.h"

#include <cmath>
#include <limits>

namespace Platform {
namespace {
// Static, so the reference Array hands out for a missing key stays valid after the call.
const Json& EmptyArray() {
    static const Json empty = Json::array();
    return empty;
}
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}
}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        if (error) {
            try {
                // The non-throwing parse gives no reason, so the text is parsed again just to
                // catch the message. That cost falls only on failed text whose caller asked for
                // the error.
                const Json rethrown = Json::parse(text.begin(), text.end());
            } catch (const std::exception& e) {
                *error = e.what();
            }
        }
        return std::nullopt;
    }
    return parsed;
}

std::string DumpJson(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

JsonRecordReader::JsonRecordReader(const Json& record) : _record(record) {
    if (!record.is_object()) {
        _ok = false;
        _error = "record is not a JSON object";
    }
}

const Json* JsonRecordReader::Find(std::string_view key) const {
    // The constructor has already marked a non-object as failed; here its keys simply count as
    // missing.
    if (!_record.is_object()) return nullptr;
    const auto it = _record.find(key);
    if (it == _record.end() || it->is_null()) return nullptr;
    return &*it;
}

bool JsonRecordReader::Has(std::string_view key) const { return Find(key) != nullptr; }

void JsonRecordReader::Fail(std::string_view key, std::string_view expected) {
    // Only the first failure sets the message; later ones leave it alone.
    if (_ok) {
        _error = std::string("key \"").append(key).append("\" is not ").append(expected);
    }
    _ok = false;
}

std::int64_t JsonRecordReader::Int64(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Whole floats pass: 3.0 reads as 3, while 3.5 fails. The bound sits just under 2^63
        // (about 9.22e18), because casting a double beyond the int64 range is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
    }
    Fail(key, "an integer");
    return 0;
}

std::int32_t JsonRecordReader::Int(std::string_view key) {
    const std::int64_t value = Int64(key);
    // 3000000000 fits Int64 but fails here. If Int64 itself failed, its 0 passes this check and
    // its error stands.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        Fail(key, "a 32-bit integer");
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

double JsonRecordReader::Double(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return 0.0;
    if (value->is_number()) return value->get<double>();
    Fail(key, "a number");
    return 0.0;
}

bool JsonRecordReader::Bool(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    Fail(key, "a boolean");
    return false;
}

std::string JsonRecordReader::String(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    Fail(key, "a string");
    return {};
}

const Json& JsonRecordReader::Array(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return EmptyArray();
    if (value->is_array()) return *value;
    Fail(key, "an array");
    return EmptyArray();
}

const Json& JsonRecordReader::Object(std::string_view key) {
    const Json* value = Find(key);
    if (!value) return EmptyObject();
    if (value->is_object()) return *value;
    Fail(key, "an object");
    return EmptyObject();
}

}  // namespace Platform
