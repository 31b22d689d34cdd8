// Ordering of the game's "app_version" texts ("1.4.2"): dot-separated numbers compared left to
// right, a missing part counting as 0 ("1.4" == "1.4.0"). Within a part only the leading digits
// count ("2-beta" reads as 2); a part without digits, or an empty text, reads as 0, so a garbled
// version sorts lowest and meets any configured minimum as "too old".
#pragma once

#include <string_view>

namespace DecantServer {

// Negative when p_left is older than p_right, 0 when equal, positive when newer.
int CompareAppVersions(std::string_view p_left, std::string_view p_right);

}  // namespace DecantServer
