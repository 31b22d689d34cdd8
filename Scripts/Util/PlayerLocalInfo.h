// What the device was when the player's local information was last saved: its IPv4 address, the
// local date and time, and the device id. Stored as one compact JSON object with the members
// "ip", "date", "time", "device_id" in that order.
#pragma once

#include <string>

struct PlayerLocalInfo {
    std::string ip;
    std::string date;  // "yyyy-MM-dd"
    std::string time;  // "HH:mm:ss"
    std::string device_id;

    std::string ToJsonString() const;
};
