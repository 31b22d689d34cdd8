// What an Android backend provides to the bridge of AndroidBridge.h: finding a class, reading a
// static field, calling static and instance methods. One runtime is installed in the runtime
// context (SdkInstaller.h); the default one is the desktop's, which has no Android runtime and
// throws AndroidBridgeError("no Android runtime") from every operation.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Sdk/AndroidBridge.h"

namespace Platform {

class AndroidRuntime {
public:
    virtual ~AndroidRuntime() = default;

    static AndroidRuntime& Instance();
    // Into the current context, which destroys it with itself; null empties that context's slot (the
    // enclosing context's runtime, or the desktop one, answers next).
    static void Install(std::unique_ptr<AndroidRuntime> runtime);

    virtual JavaObject FindClass(std::string_view className) = 0;
    virtual JavaValue GetStaticField(const JavaObject& javaClass, std::string_view field) = 0;
    virtual JavaValue CallStaticMethod(const JavaObject& javaClass, std::string_view method,
                                       const std::vector<JavaValue>& args) = 0;
    virtual JavaValue CallMethod(const JavaObject& object, std::string_view method, const std::vector<JavaValue>& args) = 0;
};

}  // namespace Platform
