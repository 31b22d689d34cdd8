/*
 * Holds all preferences as one JSON object in memory and writes the whole object back after a
 * change. The public methods take the store's mutex and then work through Values(), which loads
 * the file on first use, and Write(), which saves it. Getters go through Get(), which checks the
 * type and yields null where the default applies. If the file could not be read or moved aside,
 * keptUnread turns Write() into a no-op until a reload.
 */
#include "Platform/Runtime/Preferences.h"

#include <mutex>
#include <optional>

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {
namespace {

// The mutex guards both other fields. Values, Get and Write expect it to be held and do not lock;
// it is not recursive, so a public method must not call another while holding it.
struct Store {
    std::mutex mutex;
    std::optional<Json> values;  // {"key": {"type": "int"|"float"|"string", "value": ...}}
    // The file was there but could not be read: it is kept as it is and this run writes nothing.
    bool keptUnread = false;
};

Store& S() {
    return ContextValue<struct PreferenceStore, Store>();
}

std::filesystem::path FilePath() { return DataDirectory::Path() / "preferences.json"; }

// Whether an entry's type is one of ours and its value of that type.
bool IsReadable(const Json& p_entry) {
    const auto type = p_entry.find("type");
    const auto value = p_entry.find("value");
    if (type == p_entry.end() || value == p_entry.end() || !type->is_string()) return false;
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "string") return value->is_string();
    if (name == "int") return value->is_number_integer();
    // A whole number passes too, so a float entry holding 3 is readable.
    if (name == "float") return value->is_number();
    return false;
}

Json& Values(Store& store) {
    if (store.values) return *store.values;
    // Set before the file is read, so every early return below hands out an empty object and a
    // failed read is not tried again until Reload().
    store.values = Json::object();
    store.keptUnread = false;
    const FileReadResult read = ReadFileIfPresent(FilePath());
    if (read.status == FileReadStatus::Absent) return *store.values;
    if (read.status == FileReadStatus::Unreadable) {
        // Perhaps a passing fault: the values in it (a pending revenue sum among them) are worth
        // more than this run's changes, which stay in memory only.
        store.keptUnread = true;
        Log::Error("[Preferences] cannot read " + FilePath().string() + " (" + read.error +
                   "): it is kept as it is; changes this run are not saved");
        return *store.values;
    }
    auto parsed = ParseJson(read.bytes);
    if (!parsed || !parsed->is_object()) {
        std::filesystem::path keptAs;
        std::string error;
        // Once the bad file is out of the way, writing is allowed again; if it cannot be moved, a
        // write would destroy the only copy.
        if (KeepAside(FilePath(), ".corrupt", &keptAs, &error)) {
            Log::Warning("[Preferences] preferences file does not parse; kept as " + keptAs.string() + ", starting empty");
        } else {
            store.keptUnread = true;
            Log::Error("[Preferences] preferences file does not parse and cannot be moved aside (" + error +
                       "): it is kept as it is; changes this run are not saved");
        }
        return *store.values;
    }
    for (auto& [key, entry] : parsed->items()) {
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) continue;
        // A damaged entry is kept as it is (the file keeps it) but reads as the default.
        if (!IsReadable(entry)) Log::Warning("[Preferences] the entry \"" + key + "\" is damaged; it reads as its default");
        (*store.values)[key] = entry;
    }
    return *store.values;
}

void Write(Store& store) {
    // Loads first so that keptUnread is known. Without this, Save() as the first call would find
    // the flag false and write an empty object over an unreadable file.
    Values(store);
    if (store.keptUnread) return;
    std::string error;
    // A failed save is only logged: the values stay in memory, and the next write tries again with
    // the full set.
    if (!WriteFileAtomically(FilePath(), DumpJson(Values(store)), &error)) {
        Log::Error("[Preferences] cannot save: " + error);
    }
}

template <class T>
void Set(const std::string& key, const char* type, T value) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    // Replaces the whole entry, so a key can change its type: SetInt on a text key leaves an int
    // entry.
    Values(store)[key] = Json{{"type", type}, {"value", value}};
    Write(store);
}

// The result points into store.values, so it must be used under the lock and before the values
// change. Null covers a missing key, a damaged entry and another type: after SetInt("a", 3),
// GetFloat("a", 1) returns 1.
const Json* Get(Store& store, const std::string& key, const char* type) {
    Json& values = Values(store);
    const auto it = values.find(key);
    if (it == values.end()) return nullptr;
    const Json& entry = *it;
    // The order matters: IsReadable proves that both fields exist and that the type is text before
    // they are accessed.
    if (!IsReadable(entry) || entry["type"].get_ref<const std::string&>() != type) return nullptr;
    return &entry["value"];
}

}  // namespace

void Preferences::SetString(const std::string& key, const std::string& value) { Set(key, "string", value); }
void Preferences::SetInt(const std::string& key, std::int32_t value) { Set(key, "int", value); }
void Preferences::SetFloat(const std::string& key, float value) { Set(key, "float", value); }

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    const Json* value = Get(store, key, "string");
    return value && value->is_string() ? value->get<std::string>() : defaultValue;
}

std::int32_t Preferences::GetInt(const std::string& key, std::int32_t defaultValue) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    const Json* value = Get(store, key, "int");
    return value && value->is_number_integer() ? value->get<std::int32_t>() : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    const Json* value = Get(store, key, "float");
    return value && value->is_number() ? value->get<float>() : defaultValue;
}

bool Preferences::HasKey(const std::string& key) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    // Looks at presence alone, so it is true even for a damaged entry that the getters answer with
    // the default.
    return Values(store).contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    // An absent key leaves the file untouched.
    if (Values(store).erase(key) > 0) Write(store);
}

void Preferences::DeleteAll() {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    // Values() loads the file before the result is replaced, so an unreadable file is still
    // noticed and left alone by Write().
    Values(store) = Json::object();
    Write(store);
}

void Preferences::Save() {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    Write(store);
}

void Preferences::Reload() {
    auto& store = S();
    std::lock_guard lock(store.mutex);
    // The next access loads the file and decides keptUnread anew; changes that never reached the
    // file are lost.
    store.values.reset();
}

}  // namespace Platform
