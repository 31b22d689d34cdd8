/*
 * Answers questions about the machine from uname, the machine-id files, locale variables, the
 * interface list and /proc. Most queries look first at overrides kept in the current runtime
 * context, and an override left unset falls through to the real lookup. System answers are not
 * cached, so a query reads them afresh and a change of overrides shows at once.
 */
#include "Platform/Runtime/DeviceInfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Platform/Core/Text.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {
namespace {

DeviceInfo::Overrides& O() {
    return ContextValue<struct DeviceInfoOverrides, DeviceInfo::Overrides>();
}

// The multiplication is meant to wrap at 64 bits, which unsigned arithmetic guarantees. Reading
// bytes as unsigned char keeps values above 127 from being sign-extended into the upper bits.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string MachineId() {
    // The first file that yields a word wins. The host name is the last resort, and an id built
    // from it changes when the host is renamed.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in >> id && !id.empty()) return id;
    }
    // One byte stays zero, since gethostname may leave a truncated name unterminated.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

}  // namespace

std::string DeviceInfo::OperatingSystem() {
    if (O().operatingSystem) return *O().operatingSystem;
    utsname info{};
    if (::uname(&info) != 0) return "Linux";
    return std::string(info.sysname) + " " + info.release;
}

std::string DeviceInfo::UniqueDeviceId() {
    if (O().deviceId) return *O().deviceId;
    // Two differently seeded 64-bit hashes salted with the app's name: 32 hex digits.
    const std::string salted = std::string(BuildSettings::kAppName) + ":" + MachineId();
    // Two zero-padded groups of 16 digits plus the terminator make 33. Changing the salt, the
    // seeds or the format gives every device a new id.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(salted, 14695981039346656037ULL)),
                  static_cast<unsigned long long>(Fnv1a(salted + "#2", 0x9E3779B97F4A7C15ULL)));
    return text;
}

std::string DeviceInfo::LanguageFromLocale(const std::string& locale) {
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"}, {"ar", "Arabic"}, {"eu", "Basque"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"}, {"cs", "Czech"}, {"da", "Danish"}, {"nl", "Dutch"}, {"en", "English"},
        {"et", "Estonian"}, {"fo", "Faroese"}, {"fi", "Finnish"}, {"fr", "French"}, {"de", "German"},
        {"el", "Greek"}, {"he", "Hebrew"}, {"hu", "Hungarian"}, {"is", "Icelandic"}, {"id", "Indonesian"},
        {"it", "Italian"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"lv", "Latvian"}, {"lt", "Lithuanian"},
        {"nb", "Norwegian"}, {"nn", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"}, {"pt", "Portuguese"},
        {"ro", "Romanian"}, {"ru", "Russian"}, {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
        {"es", "Spanish"}, {"sv", "Swedish"}, {"th", "Thai"}, {"tr", "Turkish"}, {"uk", "Ukrainian"},
        {"vi", "Vietnamese"}, {"hi", "Hindi"}};
    const std::string lower = [&] {
        std::string s = locale;
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    // "pt_BR.UTF-8" is cut at the underscore to "pt". With no separator, find_first_of returns
    // npos and the whole string is the code.
    const std::string code = lower.substr(0, lower.find_first_of("_.@-"));
    // Script and region decide here, so the whole locale is searched: "zh_TW.UTF-8" is
    // Traditional, while "zh_CN" or a bare "zh" is Simplified.
    if (code == "zh") {
        if (lower.find("tw") != std::string::npos || lower.find("hk") != std::string::npos ||
            lower.find("hant") != std::string::npos) {
            return "ChineseTraditional";
        }
        return "ChineseSimplified";
    }
    const auto it = names.find(code);
    return it == names.end() ? "Unknown" : it->second;
}

std::string DeviceInfo::SystemLanguage() {
    if (O().language) return *O().language;
    // The first variable naming a real language wins. "C" and "POSIX" name none and are passed
    // over, so LC_ALL=C with LANG=de_DE.UTF-8 gives "German".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") {
            return LanguageFromLocale(value);
        }
    }
    return "Unknown";
}

std::string DeviceInfo::AppVersion() { return BuildSettings::kAppVersion; }

std::vector<NetworkInterfaceInfo> DeviceInfo::NetworkInterfaces() {
    if (O().interfaces) return *O().interfaces;
    std::vector<NetworkInterfaceInfo> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return result;
    // The system lists one entry per address, so a name can repeat: eth0 with an IPv4 and an IPv6
    // address comes up twice and becomes one result with two addresses.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, and the family cannot be read through null.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        // The IPv6 length is the larger of the two, so the buffer fits either family.
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr)
                                            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
        if (!::inet_ntop(family, raw, text, sizeof text)) continue;
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const NetworkInterfaceInfo& i) { return i.name == entry->ifa_name; });
        if (it == result.end()) {
            result.push_back({entry->ifa_name, {}});
            // push_back may move the elements, so the iterator is taken again.
            it = result.end() - 1;
        }
        it->unicastAddresses.push_back({family == AF_INET ? AddressFamily::IPv4 : AddressFamily::IPv6, text});
    }
    ::freeifaddrs(list);
    return result;
}

bool DeviceInfo::SupportsIPv6() {
    if (O().ipv6) return *O().ipv6;
    std::ifstream in("/proc/net/if_inet6");
    // Nothing is read: being able to open the file is the test, as the kernel provides it only
    // with IPv6 present.
    return in.good();
}

DeviceKind DeviceInfo::Kind() { return O().kind ? *O().kind : DeviceKind::Desktop; }

std::string DeviceInfo::Model() {
    if (O().model) return *O().model;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

// Replaces the whole set rather than merging, so a default-constructed Overrides restores every
// real lookup.
void DeviceInfo::SetOverrides(Overrides overrides) { O() = std::move(overrides); }

}  // namespace Platform
