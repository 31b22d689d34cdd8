#include "Scripts/API/RequestId.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"

std::int32_t RequestId::Id() { return _id++; }

void RequestId::Reset() { Reset(1); }

void RequestId::Reset(std::int32_t p_value) {
    _id = p_value;
    Platform::Log::Info(Platform::Format("[APIManager][RequestId][Reset] id {0}", _id));
}
