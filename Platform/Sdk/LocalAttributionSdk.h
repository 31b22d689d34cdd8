// The desktop stand-in for the attribution SDK: every record goes, one JSON line each, to
// "<data directory>/Attribution/events.jsonl" (rotated at a size bound, JsonLinesLog.h).
//
// What it implements of the real thing: records sent before Initialize() wait in memory (up to
// kMaxPendingRecords, the oldest dropped beyond) and are written, with their own times, when the
// SDK starts; the limit-data-sharing switch is recorded when it changes and carried by every
// record. What it does not: no attribution, install referrer, deep links, upload or sessions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>

#include "Platform/Core/Json.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Platform/Sdk/JsonLinesLog.h"

namespace Platform {

class LocalAttributionSdk final : public AttributionSdk {
public:
    static constexpr std::size_t kMaxPendingRecords = 256;

    struct Options {
        // Empty: "<data directory>/Attribution", asked again on every write.
        std::filesystem::path folder;
        std::uintmax_t maxFileBytes = 1024 * 1024;
        int generations = 1;
    };

    LocalAttributionSdk();
    explicit LocalAttributionSdk(Options options);

    void Initialize() override;
    bool Initialized() const override;
    void LimitDataSharing(bool limit) override;
    void Event(std::string_view name) override;
    void CustomRevenue(std::string_view name, std::string_view currency, double amount) override;
    void AdRevenue(const AttributionAdData& data) override;

    bool DataSharingLimited() const;
    std::size_t PendingRecords() const;
    std::filesystem::path Folder() const;
    std::filesystem::path EventsPath() const { return _log.CurrentPath(); }

private:
    void Send(Json record);

    Options _options;
    JsonLinesLog _log;
    mutable std::mutex _mutex;
    bool _initialized = false;
    bool _limitDataSharing = false;
    std::deque<Json> _pending;
};

}  // namespace Platform
