/*
 * Turns attribution calls into JSON records for a line-based log. Each reporting method builds its
 * object with Record and hands it to Send, which queues it or appends it depending on
 * _initialized. Initialize flips that flag and empties the queue into the log. The flags and the
 * queue share _mutex, while appending to the log happens after it is released.
 */
#include "Platform/Sdk/LocalAttributionSdk.h"

#include "Platform/Core/DateTime.h"
#include "Platform/Runtime/DataDirectory.h"

namespace Platform {
namespace {

// The time is taken when the record is built, so a queued record keeps the moment of its call.
Json Record(std::string_view kind) {
    Json record = Json::object();
    record["time_utc"] = UtcNowText(kDateTimePattern);
    record["kind"] = std::string(kind);
    return record;
}

}  // namespace

LocalAttributionSdk::LocalAttributionSdk() : LocalAttributionSdk(Options{}) {}

LocalAttributionSdk::LocalAttributionSdk(Options options)
    : _options(std::move(options)),
      _log([this] { return Folder(); }, "events.jsonl", _options.maxFileBytes, _options.generations) {}

std::filesystem::path LocalAttributionSdk::Folder() const {
    return _options.folder.empty() ? DataDirectory::Path() / "Attribution" : _options.folder;
}

void LocalAttributionSdk::Send(Json record) {
    {
        std::lock_guard lock(_mutex);
        // Stamped before queueing, so a waiting record carries the setting in force when it was
        // sent.
        record["limit_data_sharing"] = _limitDataSharing;
        if (!_initialized) {
            if (_pending.size() >= kMaxPendingRecords) _pending.pop_front();
            _pending.push_back(std::move(record));
            return;
        }
    }
    _log.Append(record);
}

void LocalAttributionSdk::Initialize() {
    std::deque<Json> pending;
    {
        std::lock_guard lock(_mutex);
        if (_initialized) return;
        // The flag and the swap share one lock: otherwise a concurrent Send could queue a record
        // after the queue was taken, and nothing would write it.
        _initialized = true;
        pending.swap(_pending);
    }
    // Written ahead of the queued records although its time is later, so file order is not time
    // order.
    Json started = Record("initialize");
    started["limit_data_sharing"] = DataSharingLimited();
    _log.Append(started);
    for (const auto& record : pending) _log.Append(record);
}

bool LocalAttributionSdk::Initialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

void LocalAttributionSdk::LimitDataSharing(bool limit) {
    bool changed = false;
    {
        std::lock_guard lock(_mutex);
        changed = _limitDataSharing != limit;
        _limitDataSharing = limit;
    }
    // Send locks _mutex itself, so this call has to follow the block above.
    if (changed) Send(Record("limit_data_sharing"));
}

bool LocalAttributionSdk::DataSharingLimited() const {
    std::lock_guard lock(_mutex);
    return _limitDataSharing;
}

std::size_t LocalAttributionSdk::PendingRecords() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

void LocalAttributionSdk::Event(std::string_view name) {
    Json record = Record("event");
    record["name"] = std::string(name);
    Send(std::move(record));
}

void LocalAttributionSdk::CustomRevenue(std::string_view name, std::string_view currency, double amount) {
    Json record = Record("custom_revenue");
    record["name"] = std::string(name);
    record["currency"] = std::string(currency);
    record["amount"] = amount;
    Send(std::move(record));
}

void LocalAttributionSdk::AdRevenue(const AttributionAdData& data) {
    Json record = Record("ad_revenue");
    record["platform"] = data.platform;
    record["currency"] = data.currency;
    record["revenue"] = data.revenue;
    record["network_name"] = data.networkName;
    record["ad_unit_id"] = data.adUnitId;
    record["ad_type"] = data.adType;
    Send(std::move(record));
}

}  // namespace Platform
