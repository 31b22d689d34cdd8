// The device's address text for one family, as the player's local information records it.
#pragma once

#include <optional>
#include <string>

enum class ADDRESSFAM : int { IPv4 = 0, IPv6 = 1 };

class IPManager {
public:
    // The last unicast address of the family over every interface, in the platform's order
    // (interfaces are not filtered by kind or state); "" when there is none. nullopt for IPv6 on
    // a device without IPv6 support.
    static std::optional<std::string> GetIP(ADDRESSFAM p_addfam);
};
