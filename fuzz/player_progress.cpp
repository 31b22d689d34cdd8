// The player's progress ("Data/playerProgress"): any bytes in the file, loaded as the game loads
// them at start. Contract checked beyond "no crash":
// - an accepted record is the file's record (a negative item count read as 0), with a current
//   level of at least 1, and it reads back unchanged after saving;
// - a refused file gives a fresh player (level 1, 9 undo, 3 extra flasks) and its bytes are kept
//   aside ("playerProgress.corrupt") unchanged;
// - using and granting items afterwards keeps the counts readable (they saturate, never wrap).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/Core/TextEncoding.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"

namespace {
FuzzSupport::ScratchDataDirectory* g_directory = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->PlaceInputFile("Data/playerProgress", bytes);
    const std::string text = Platform::DecodeText(std::string(bytes));
    const std::optional<PlayerData> parsed = PlayerData::FromJson(text);

    PlayerProgressSO progress;
    FUZZ_CHECK(FuzzSupport::RunToEnd(progress.LoadPlayerProgress()), "the progress loads within a frame");
    const PlayerData loaded{progress.CurrentLevel(), progress.UndoAmount(), progress.NewFlasksAmount()};
    FUZZ_CHECK(loaded.currentLevel >= 1, "the current level is a level");
    if (!parsed) {
        FUZZ_CHECK(loaded == PlayerData{}, "a refused file gives a fresh player");
        if (!text.empty()) {
            const auto kept = Platform::ReadWholeFile(g_directory->Path() / "Data" / "playerProgress.corrupt");
            FUZZ_CHECK(kept && *kept == bytes, "the refused bytes are kept aside unchanged");
        }
        return 0;
    }
    PlayerData expected = *parsed;
    expected.ClampItemCounts();
    FUZZ_CHECK(loaded == expected, "the loaded record is the file's record, negative item counts read as 0");
    progress.SavePlayerProgress();
    PlayerProgressSO again;
    FUZZ_CHECK(FuzzSupport::RunToEnd(again.LoadPlayerProgress()), "a saved progress loads");
    const PlayerData reread{again.CurrentLevel(), again.UndoAmount(), again.NewFlasksAmount()};
    FUZZ_CHECK(reread == loaded, "an accepted record reads back unchanged after saving");

    again.LevelCompleted();
    again.UseUndo();
    again.AddItems(E_ItemType::newflask, 1, true);
    again.AddItems(E_ItemType::undo, 5, false);
    const std::optional<PlayerData> after = PlayerData::FromJson(SaveLoadManager::LoadFile("playerProgress", "Data"));
    FUZZ_CHECK(after.has_value() && after->currentLevel >= loaded.currentLevel, "progress played on saves readably and never goes back");
    return 0;
}
