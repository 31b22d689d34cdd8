// The boot scene, built in code: the long-lived managers that survive every scene load. Its
// builder sets their scene data (environment from the build settings, data holders).
#pragma once

#include <string_view>

namespace BootScene {
inline constexpr std::string_view kName = "Boot";
// Registers the boot scene's builder under kName, and "GameScene" that the boot loads.
void Register();
}  // namespace BootScene
