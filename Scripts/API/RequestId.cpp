/*
 * Hands out request ids from one counter in the runtime context, wrapping to 1 where adding one
 * would overflow a signed 32-bit integer.
 */
#include "Scripts/API/RequestId.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/RuntimeContext.h"

#include <limits>

RequestId::State& RequestId::S() { return Platform::RuntimeContext::Current().Get<State>(); }

std::int32_t RequestId::Id() {
    const std::int32_t id = S()._id;
    S()._id = id == std::numeric_limits<std::int32_t>::max() ? 1 : id + 1;
    return id;
}

void RequestId::Reset() { Reset(1); }

// With 41 as the last id queued, the next Id() returns 42.
void RequestId::ContinueAfter(std::int32_t p_lastId) {
    Reset(p_lastId == std::numeric_limits<std::int32_t>::max() ? 1 : p_lastId + 1);
}

void RequestId::Reset(std::int32_t p_value) {
    S()._id = p_value;
    Platform::Log::Info(Platform::Format("[APIManager][RequestId][Reset] id {0}", S()._id));
}
