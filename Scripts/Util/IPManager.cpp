/*
 * Scans the unicast addresses of every network interface for one family, keeping the last match.
 */
#include "Scripts/Util/IPManager.h"

#include "Platform/Runtime/DeviceInfo.h"

std::optional<std::string> IPManager::GetIP(ADDRESSFAM p_addfam) {
    if (p_addfam == ADDRESSFAM::IPv6 && !Platform::DeviceInfo::SupportsIPv6()) return std::nullopt;
    const Platform::AddressFamily wanted =
        p_addfam == ADDRESSFAM::IPv6 ? Platform::AddressFamily::IPv6 : Platform::AddressFamily::IPv4;
    std::string output;
    for (const auto& networkInterface : Platform::DeviceInfo::NetworkInterfaces()) {
        for (const auto& address : networkInterface.unicastAddresses) {
            // Each match overwrites the one before, so the result depends on the platform's
            // interface order.
            if (address.family == wanted) output = address.text;
        }
    }
    return output;
}
