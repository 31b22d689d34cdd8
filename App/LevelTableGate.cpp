#include "App/LevelTableGate.h"

#include <optional>
#include <string>

#include "Platform/Runtime/ErrorDialog.h"
#include "Platform/Runtime/Resources.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"

namespace LevelTableGate {

std::string Verdict() {
    const std::optional<std::string> text = Platform::Resources::LoadText(CreateLevelsFromCvs::LEVELS_RESOURCE_NAME);
    return CreateLevelsFromCvs::CheckLevelTable(text);
}

int Refuse(const std::string& p_verdict) {
    if (p_verdict.empty()) return 0;
    // A message box does not wrap: the reason goes on a line of its own.
    std::string message = p_verdict;
    if (const auto colon = message.find(": "); colon != std::string::npos) message.replace(colon, 2, ":\n");
    Platform::ErrorDialog::Show("Decant cannot start", message + ".\n\nReinstall the game to repair its files.");
    return kExitUnplayableLevels;
}

int Check() { return Refuse(Verdict()); }

}  // namespace LevelTableGate
