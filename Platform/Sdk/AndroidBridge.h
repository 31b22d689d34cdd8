// The bridge to the Android runtime: class handles by name, static fields, static methods and
// instance methods, with arguments and results of the few kinds the game passes (null, bool,
// integers, doubles, text and object references).
//
// The calls go to the installed AndroidRuntime (AndroidRuntime.h). An Android backend installs one
// that speaks JNI; everywhere else the default runtime throws AndroidBridgeError("no Android
// runtime") from every call, a class handle's construction included, so callers take the same
// failure path they take on a device without the service they ask for.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

class AndroidBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reference to a Java object owned by the runtime; released when the last copy goes.
class JavaObject {
public:
    struct Reference {
        virtual ~Reference() = default;
    };

    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<Reference> reference) : _reference(std::move(reference)) {}

    bool IsNull() const { return !_reference; }
    const std::shared_ptr<Reference>& reference() const { return _reference; }

    // Calls an instance method. Throws AndroidBridgeError (or the Java exception's text).
    template <class Result, class... Args>
    Result Call(std::string_view method, const Args&... args) const;

private:
    std::shared_ptr<Reference> _reference;
};

using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, JavaObject>;

// A handle of a Java class, found by its fully qualified name.
class JavaClass {
public:
    explicit JavaClass(std::string_view className);

    const std::string& name() const { return _name; }

    template <class Result>
    Result GetStatic(std::string_view field) const;
    template <class Result, class... Args>
    Result CallStatic(std::string_view method, const Args&... args) const;

private:
    std::string _name;
    JavaObject _class;
};

namespace AndroidBridgeDetail {
JavaValue GetStaticField(const JavaObject& javaClass, std::string_view field);
JavaValue CallStaticMethod(const JavaObject& javaClass, std::string_view method, const std::vector<JavaValue>& args);
JavaValue CallMethod(const JavaObject& object, std::string_view method, const std::vector<JavaValue>& args);

template <class Result>
Result As(JavaValue value, std::string_view what) {
    if (auto* result = std::get_if<Result>(&value)) return std::move(*result);
    throw AndroidBridgeError(std::string(what) + ": the Java result has another type");
}
template <class Arg>
JavaValue ToValue(const Arg& arg) {
    if constexpr (std::is_same_v<Arg, const char*> || std::is_array_v<Arg>) return JavaValue(std::string(arg));
    else if constexpr (std::is_same_v<Arg, std::string_view>) return JavaValue(std::string(arg));
    else if constexpr (std::is_same_v<Arg, int>) return JavaValue(static_cast<std::int32_t>(arg));
    else return JavaValue(arg);
}
}  // namespace AndroidBridgeDetail

template <class Result, class... Args>
Result JavaObject::Call(std::string_view method, const Args&... args) const {
    return AndroidBridgeDetail::As<Result>(
        AndroidBridgeDetail::CallMethod(*this, method, {AndroidBridgeDetail::ToValue(args)...}), method);
}

template <class Result>
Result JavaClass::GetStatic(std::string_view field) const {
    return AndroidBridgeDetail::As<Result>(AndroidBridgeDetail::GetStaticField(_class, field), field);
}

template <class Result, class... Args>
Result JavaClass::CallStatic(std::string_view method, const Args&... args) const {
    return AndroidBridgeDetail::As<Result>(
        AndroidBridgeDetail::CallStaticMethod(_class, method, {AndroidBridgeDetail::ToValue(args)...}), method);
}

}  // namespace Platform
