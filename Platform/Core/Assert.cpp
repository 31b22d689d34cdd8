#include "Platform/Core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Core/Log.h"

namespace Platform::Detail {

void AssertionFailed(const char* condition, const char* howToFix, const char* file, int line) {
    const std::string text = std::string("[Assert] ") + howToFix + " (" + condition + " is false at " + file + ":" +
                             std::to_string(line) + ")";
    Log::Error(text);
    // A log filtered to exceptions would swallow the line: the reason for the abort is never lost.
    if (Log::Filter() != LogFilter::Everything) std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

}  // namespace Platform::Detail
