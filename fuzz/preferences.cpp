// The key-value preferences ("preferences.json" in the data directory): any bytes in the file,
// read as the game reads its preferences. Contract checked beyond "no crash":
// - every read gives the stored value of the key's type or the caller's default, never throws;
// - an accepted value reads back unchanged after the preferences are saved and read again;
// - a value written by the game reads back, whatever the file held before;
// - the saved file is one JSON object.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/Json.h"
#include "Platform/Runtime/AtomicFile.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;

struct Read {
    std::string text;
    std::int32_t integer = 0;
    float real = 0;
    bool has = false;
    bool operator==(const Read& other) const {
        const bool sameReal = real == other.real || (std::isnan(real) && std::isnan(other.real));
        return text == other.text && integer == other.integer && sameReal && has == other.has;
    }
};

Read ReadKey(const std::string& key) {
    using Platform::Preferences;
    return {Preferences::GetString(key, "\x01" "default"), Preferences::GetInt(key, -7), Preferences::GetFloat(key, -7.5f),
            Preferences::HasKey(key)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Platform::Preferences;
    g_directory->Clear();
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->Path() / "preferences.json";
    FUZZ_CHECK(Platform::WriteFileAtomically(file, bytes), "the fixture file is written");

    // The keys the file names, plus the two the game keeps.
    std::vector<std::string> keys{"banner_ad_revenue_sum", "SoftCloseTimer"};
    if (const auto json = Platform::ParseJson(bytes); json && json->is_object()) {
        for (const auto& item : json->items()) {
            if (keys.size() < 64) keys.push_back(item.key());
        }
    }
    std::vector<Read> before;
    for (const std::string& key : keys) before.push_back(ReadKey(key));

    Preferences::Save();
    const auto saved = Platform::ReadWholeFile(file);
    FUZZ_CHECK(saved && Platform::ParseJson(*saved) && Platform::ParseJson(*saved)->is_object(), "the saved file is one JSON object");
    Preferences::Reload();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        FUZZ_CHECK(ReadKey(keys[i]) == before[i], "an accepted value reads back unchanged after saving");
    }

    Preferences::SetFloat("banner_ad_revenue_sum", 0.25f);
    Preferences::SetInt("SoftCloseTimer", 12);
    Preferences::Reload();
    FUZZ_CHECK(Preferences::GetFloat("banner_ad_revenue_sum") == 0.25f && Preferences::GetInt("SoftCloseTimer") == 12,
               "a value the game writes reads back");
    return 0;
}
