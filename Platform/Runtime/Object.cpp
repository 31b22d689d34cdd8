/*
 * Numbers objects from a process-wide atomic counter and clears the shared life token on
 * destruction, which turns handles null.
 */
#include "Platform/Runtime/Object.h"

#include <atomic>

namespace Platform {
namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : _instanceId(g_nextInstanceId.fetch_add(1)), _life(std::make_shared<std::atomic<Object*>>(this)) {}

Object::~Object() { _life->store(nullptr, std::memory_order_release); }

}  // namespace Platform
