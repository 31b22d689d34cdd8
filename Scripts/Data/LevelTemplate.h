// The starting contents of one level: every flask, in flask order.
#pragma once

#include <utility>
#include <vector>

#include "Scripts/FlaskData.h"

struct LevelTemplate {
    std::vector<FlaskData> flasksData;

    LevelTemplate() = default;
    // Keeps the list it is given.
    explicit LevelTemplate(std::vector<FlaskData> p_flasksData) : flasksData(std::move(p_flasksData)) {}
};
