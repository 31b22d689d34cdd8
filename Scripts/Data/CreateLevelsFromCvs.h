// Reads the shipped level table ("LevelsInCVS/levels100") into one template per line, recolouring
// every line with a colour mapping drawn from its level number.
//
// Line i of the table (from 0) becomes template i, which serves level i + 1: the number in field 0
// only seeds the colours. The reading runs as a routine at start-up, one line in the first frame
// and then twenty lines a frame, so that the loading screen keeps drawing. A format error stops
// the reading at the bad line with an error line in the log; the templates read before it stay.
#pragma once

#include <string_view>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/Data/LevelTemplate.h"
#include "Scripts/FlaskData.h"

class CreateLevelsFromCvs : public Platform::Component {
public:
    static constexpr std::string_view LEVELS_RESOURCE_NAME = "LevelsInCVS/levels100";

    std::vector<LevelTemplate> levelsData;
    std::vector<FlaskData> levelFlasksData;  // the line being read

    // Replaces levelsData with the templates of the level resource. A missing resource or a
    // format error is logged; the routine then ends with the templates read so far.
    Platform::Routine C_ReadLevelsTemplate();

    // The colour mapping of a level number: entry 0 is none, entries 1..9 are nine different
    // colours of 1..12. Re-seeds the game's shared generator with p_levelIndex and draws from it.
    static std::vector<int> GetMappingFunction(int p_levelIndex);

    struct MiscountedColor {
        E_FillColor color = E_FillColor::none;
        int count = 0;
    };
    // The colours of a template that do not fill exactly four slots, in colour order.
    static std::vector<MiscountedColor> MiscountedColors(const LevelTemplate& p_template);

    // For level authors: logs "Error in level: {n} " once for every miscounted colour of level n.
    void TestLevelsStructure() const;
};
