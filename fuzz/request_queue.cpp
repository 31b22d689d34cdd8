// The offline request queue ("Requests/requests_queue.drux"): any bytes in the file, loaded as at
// boot. Contract checked beyond "no crash":
// - an accepted queue holds exactly the file's unanswered requests, ordered by id (file order among
//   equal ids), with their envelopes unchanged, and it reads back unchanged after saving;
// - the request counter continues after the last queued id (from 1 when none is queued), so a new
//   request never takes the id of one waiting;
// - a refused file gives an empty queue and its bytes are kept aside
//   ("requests_queue.drux.corrupt") unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/TextEncoding.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/RequestId.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;

using Records = std::vector<RequestQueueRecord>;

Records Queued() {
    Records records;
    for (const auto& record : APIManager::QueuedRequests()) records.push_back(*record);
    return records;
}

bool Same(const Records& a, const Records& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].request != b[i].request || a[i].request_id != b[i].request_id || a[i].request_message != b[i].request_message ||
            a[i].is_processed != b[i].is_processed) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->PlaceInputFile("Requests/requests_queue.drux", bytes);
    const std::string text = Platform::DecodeText(std::string(bytes));
    const std::optional<QueueRequestsContainer> parsed = QueueRequestsContainer::FromJsonString(text);

    RequestId::Reset(5);
    FUZZ_CHECK(FuzzSupport::RunToEnd(APIManager::LoadQueue()), "the queue loads within a frame");
    if (!parsed) {
        FUZZ_CHECK(APIManager::QueuedRequests().empty(), "a refused file gives an empty queue");
        if (!text.empty()) {
            const auto kept = Platform::ReadWholeFile(g_directory->Path() / "Requests" / "requests_queue.drux.corrupt");
            FUZZ_CHECK(kept && *kept == bytes, "the refused bytes are kept aside unchanged");
        }
        return 0;
    }
    Records expected;
    for (const auto& record : parsed->requests) {
        if (record && !record->is_processed) expected.push_back(*record);
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.request_id < b.request_id; });
    const Records loaded = Queued();
    FUZZ_CHECK(Same(loaded, expected), "the queue is the file's unanswered requests, ordered by id");
    for (const RequestQueueRecord& record : loaded) {
        FUZZ_CHECK(RequestId::Peek() > record.request_id || record.request_id == INT32_MAX,
                   "the next request id is past every queued one");
    }
    if (loaded.empty()) FUZZ_CHECK(RequestId::Peek() == 1, "an empty queue starts the ids at 1");

    APIManager::SaveQueue();
    FUZZ_CHECK(FuzzSupport::RunToEnd(APIManager::LoadQueue()), "a saved queue loads");
    FUZZ_CHECK(Same(Queued(), expected), "an accepted queue reads back unchanged after saving");
    return 0;
}
