// DECANT_ASSERT(condition, "how to fix"): the check of a programmer's misuse that stays in every
// development build, whatever the build type (Debug, RelWithDebInfo, Release): the build type
// decides optimisation, not whether a guard before a dereference exists. When the condition is
// false, an error line with the message and file:line goes to the diagnostic log, then the program
// aborts. Only a Production build (DECANT_ENVIRONMENT=Production, which defines
// DECANT_PRODUCTION_BUILD) compiles the checks out; the condition is then not evaluated.
//
// The message says how to fix the call, not what failed: "give at least one face", "create the
// window first". A recoverable fault (a missing file, a dead target) is no assertion: log it and
// return a safe value instead.
#pragma once

namespace Platform::Detail {
[[noreturn]] void AssertionFailed(const char* condition, const char* howToFix, const char* file, int line);
}  // namespace Platform::Detail

#if defined(DECANT_PRODUCTION_BUILD)
#define DECANT_ASSERT(condition, howToFix) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define DECANT_ASSERT(condition, howToFix)                                                              \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                                \
                                  : ::Platform::Detail::AssertionFailed(#condition, howToFix, __FILE__, __LINE__))
#endif
