#include "App/LevelTableGate.h"

#include <optional>
#include <string>

#include "Platform/Runtime/ErrorDialog.h"
#include "Platform/Runtime/Resources.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"

namespace LevelTableGate {

int Check() {
    const std::optional<std::string> text = Platform::Resources::LoadText(CreateLevelsFromCvs::LEVELS_RESOURCE_NAME);
    const std::string refusal = CreateLevelsFromCvs::CheckLevelTable(text);
    if (refusal.empty()) return 0;
    // A message box does not wrap: the reason goes on a line of its own.
    std::string message = refusal;
    if (const auto colon = message.find(": "); colon != std::string::npos) message.replace(colon, 2, ":\n");
    Platform::ErrorDialog::Show("Decant cannot start", message + ".\n\nReinstall the game to repair its files.");
    return kExitUnplayableLevels;
}

}  // namespace LevelTableGate
