// Key-value preferences (text, integer and 32-bit float values) kept across runs in
// "preferences.json" in the data directory. Every change is written at once, atomically; a file
// that does not parse reads as empty and is kept aside as "preferences.json.corrupt"; a file that
// is there but cannot be read reads as empty and is kept as it is, with nothing written over it
// this run (changes live in memory only); both are logged. An entry whose type or value is damaged
// reads as the default (logged once, when the file is read) and stays in the file as it was. A
// key holds one type: reading it as another gives the default.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

class Preferences {
public:
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    // Forgets the loaded values so the next call reads the file again (a new data directory).
    static void Reload();
};

}  // namespace Platform
