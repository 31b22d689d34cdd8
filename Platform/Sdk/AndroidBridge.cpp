/*
 * Routes class lookups, field reads and method calls to whichever AndroidRuntime is installed. A
 * JavaClass resolves its handle once, in its constructor; the header's templates then pack
 * arguments into JavaValues, go through the AndroidBridgeDetail functions and unpack the result.
 * Those functions ask for the runtime again on each call, so a handle made under one runtime is
 * passed to the one installed at the time of the call.
 */
#include "Platform/Sdk/AndroidBridge.h"

#include "Platform/Sdk/AndroidRuntime.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {

class NoAndroidRuntime final : public AndroidRuntime {
public:
    JavaObject FindClass(std::string_view) override { Fail(); }
    JavaValue GetStaticField(const JavaObject&, std::string_view) override { Fail(); }
    JavaValue CallStaticMethod(const JavaObject&, std::string_view, const std::vector<JavaValue>&) override { Fail(); }
    JavaValue CallMethod(const JavaObject&, std::string_view, const std::vector<JavaValue>&) override { Fail(); }

private:
    // Being noreturn lets the overrides that promise a value end without a return statement.
    [[noreturn]] static void Fail() { throw AndroidBridgeError("no Android runtime"); }
};

SdkInstaller<AndroidRuntime>& InstalledAndroidRuntime() {
    static SdkInstaller<AndroidRuntime> installed(
        []() -> std::unique_ptr<AndroidRuntime> { return std::make_unique<NoAndroidRuntime>(); });
    return installed;
}

}  // namespace

AndroidRuntime& AndroidRuntime::Instance() { return InstalledAndroidRuntime().Get(); }

void AndroidRuntime::Install(std::unique_ptr<AndroidRuntime> runtime) { InstalledAndroidRuntime().Install(std::move(runtime)); }

JavaClass::JavaClass(std::string_view className)
    : _name(className), _class(AndroidRuntime::Instance().FindClass(className)) {}

namespace AndroidBridgeDetail {
JavaValue GetStaticField(const JavaObject& javaClass, std::string_view field) {
    return AndroidRuntime::Instance().GetStaticField(javaClass, field);
}
JavaValue CallStaticMethod(const JavaObject& javaClass, std::string_view method, const std::vector<JavaValue>& args) {
    return AndroidRuntime::Instance().CallStaticMethod(javaClass, method, args);
}
JavaValue CallMethod(const JavaObject& object, std::string_view method, const std::vector<JavaValue>& args) {
    // Refused before the runtime is asked, with the method named in the message, such as "getId:
    // called on a null Java object".
    if (object.IsNull()) throw AndroidBridgeError(std::string(method) + ": called on a null Java object");
    return AndroidRuntime::Instance().CallMethod(object, method, args);
}
}  // namespace AndroidBridgeDetail

}  // namespace Platform
