// The coroutine library types under one name for every toolchain.
//
// Standard libraries that predate C++20's <coroutine> (libc++ 13, which the WebAssembly toolchain
// ships) keep the same types in <experimental/coroutine>. Everything in the engine that names a
// coroutine handle or an awaitable includes this header, so all platforms share one code path.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace Platform::Coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace Platform::Coro
#else
#include <experimental/coroutine>
namespace Platform::Coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Platform::Coro
#endif
