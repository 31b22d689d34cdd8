// The save files of the crash-safety test, shared by the test and the saver it kills: versions of
// the level state and of the player's progress, each a whole file that a save may leave.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"

namespace TestSupport {

inline constexpr int kSaveVersions = 12;

// Levels of growing size, up to 18 flasks with a full history, so that saves take a while.
inline LevelData LevelSaveVersion(int p_version) {
    std::vector<FlaskData> flasks;
    const int count = 3 + (p_version * 15) / (kSaveVersions - 1);
    for (int i = 0; i < count; ++i) {
        const auto color = static_cast<E_FillColor>((i + p_version) % 12 + 1);
        flasks.emplace_back(std::vector<E_FillColor>{color, color, i % 2 ? color : E_FillColor::none, E_FillColor::none});
    }
    std::vector<LevelStateRecordData> history;
    for (int r = 0; r <= p_version * 19 / (kSaveVersions - 1); ++r) history.emplace_back(flasks, r % (count + 1));
    LevelData level(flasks, std::move(history));
    level.mustShowSkipButton = p_version % 2 == 1;
    return level;
}

inline std::string ProgressSaveVersion(int p_version) {
    return PlayerData{p_version + 1, 9 - p_version % 10, p_version % 4}.ToJson();
}

}  // namespace TestSupport
