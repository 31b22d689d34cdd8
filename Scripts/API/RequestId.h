// The request counter of the runtime context: every queued request takes the next id from it.
// Starts at 1.
// Main thread only.
#pragma once

#include <cstdint>

class RequestId {
public:
    // The current value; the stored value then goes up by one.
    static std::int32_t Id();
    // Both write "[APIManager][RequestId][Reset] id {0}" whatever the logging switches say.
    static void Reset();
    static void Reset(std::int32_t p_value);
    // Resets to the id after p_lastId, the last one queued. After the largest 32-bit id the ids
    // start again at 1 (there is no next one), as Id() does when it reaches it.
    static void ContinueAfter(std::int32_t p_lastId);
    // The value the next Id() returns, without taking it.
    static std::int32_t Peek() { return S()._id; }

private:
    // Kept in the runtime context: a fresh application or test starts from these values.
    struct State {
        std::int32_t _id = 1;
    };
    static State& S();
};
