#include "Scripts/Data/CreateLevelsFromCvs.h"

#include <algorithm>
#include <array>

#include <optional>
#include <string>

#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Resources.h"
#include "Scripts/Data/LevelLineParser.h"

using Platform::Format;
using Platform::Log;

Platform::Routine CreateLevelsFromCvs::C_ReadLevelsTemplate() {
    const std::optional<std::string> text = Platform::Resources::LoadText(LEVELS_RESOURCE_NAME);
    levelsData = {};
    if (!text) {
        Log::Error(Format("[CreateLevelsFromCvs][C_ReadLevelsTemplate] No level resource \"{0}\": no level templates",
                          LEVELS_RESOURCE_NAME));
        co_return;
    }
    const std::vector<std::string_view> lines = LevelLineParser::SplitLines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LevelLineResult line =
            LevelLineParser::ParseLine(lines[i], static_cast<int>(i), &GetMappingFunction, levelFlasksData);
        if (!line.ok) {
            Log::Exception(Format("[CreateLevelsFromCvs][C_ReadLevelsTemplate] Format error, reading stopped with {0} "
                                  "level templates: {1}",
                                  levelsData.size(), line.error));
            co_return;
        }
        levelsData.emplace_back(levelFlasksData);
        // One line in the first frame, then twenty a frame, so the loading screen keeps drawing.
        if (i % 20 == 0) co_await Platform::NextFrame();
    }
}

std::vector<int> CreateLevelsFromCvs::GetMappingFunction(int p_levelIndex) {
    Platform::Random& random = Platform::Random::Shared();
    random.InitState(p_levelIndex);
    std::vector<int> mapping;
    mapping.reserve(10);
    mapping.push_back(static_cast<int>(E_FillColor::none));
    while (mapping.size() < 10) {
        const int color = random.Range(1, kFillColorCount + 1);
        if (std::find(mapping.begin(), mapping.end(), color) == mapping.end()) mapping.push_back(color);
    }
    return mapping;
}

std::vector<CreateLevelsFromCvs::MiscountedColor> CreateLevelsFromCvs::MiscountedColors(const LevelTemplate& p_template) {
    std::array<int, kFillColorCount + 1> counts{};
    for (const FlaskData& flask : p_template.flasksData) {
        for (E_FillColor color : flask.fill) {
            const auto index = static_cast<int>(color);
            if (index > 0 && index <= kFillColorCount) ++counts[static_cast<std::size_t>(index)];
        }
    }
    std::vector<MiscountedColor> miscounted;
    for (int color = 1; color <= kFillColorCount; ++color) {
        const int count = counts[static_cast<std::size_t>(color)];
        if (count != 0 && count != 4) miscounted.push_back({static_cast<E_FillColor>(color), count});
    }
    return miscounted;
}

void CreateLevelsFromCvs::TestLevelsStructure() const {
    for (std::size_t i = 0; i < levelsData.size(); ++i) {
        for (std::size_t k = MiscountedColors(levelsData[i]).size(); k > 0; --k) {
            Log::Error(Format("Error in level: {0} ", i + 1));
        }
    }
}
