// Device and app information: operating system, a stable device id, the system language, the app
// version, network interfaces, and the device kind.
//
// The device id is an app-specific hash of the machine's id, never the raw id, so it cannot be
// used to correlate the device across apps. Tests may override any value.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Platform {

enum class AddressFamily { IPv4, IPv6 };

struct NetworkInterfaceInfo {
    std::string name;
    struct Address {
        AddressFamily family;
        std::string text;
    };
    std::vector<Address> unicastAddresses;  // in the order the system lists them
};

enum class DeviceKind { Desktop, Phone, Tablet };

class DeviceInfo {
public:
    // "Linux 6.1.0-18-amd64" and the like.
    static std::string OperatingSystem();
    static std::string UniqueDeviceId();
    // One of the engine's language names ("English", "German", ..., "Unknown").
    static std::string SystemLanguage();
    static std::string AppVersion();
    static std::vector<NetworkInterfaceInfo> NetworkInterfaces();
    static bool SupportsIPv6();
    static DeviceKind Kind();
    // The device model text ("iPhone14,2" on such a phone; the host's name on desktop).
    static std::string Model();

    // Language name for a POSIX locale such as "pt_BR.UTF-8" or "zh_TW".
    static std::string LanguageFromLocale(const std::string& locale);

    struct Overrides {
        std::optional<std::string> operatingSystem, deviceId, language, model;
        std::optional<std::vector<NetworkInterfaceInfo>> interfaces;
        std::optional<bool> ipv6;
        std::optional<DeviceKind> kind;
    };
    static void SetOverrides(Overrides overrides);
};

}  // namespace Platform
