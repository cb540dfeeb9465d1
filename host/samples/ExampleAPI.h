// Sample host classes that interpreted code may derive from or use; no host code calls them.
// ExampleAPI is a behaviour with one overridable method, GenericExample a behaviour over one type
// argument, GTest and JSONTest plain data. Main thread, like every behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

class ExampleAPI : public engine::ScriptBehaviour {
public:
    static constexpr const char* kTypeName = "ExampleAPI";
    // Logs "ExampleAPI::ExampleMethod".
    virtual void ExampleMethod();
};

// The interpreter's descriptor of ExampleAPI (a behaviour with the virtual "ExampleMethod", which
// runs the host object's override), registered for the process on first use.
interp::ITypePtr ExampleAPIHostType();

// One type argument, named by its full name.
class GenericExample : public engine::ScriptBehaviour {
public:
    explicit GenericExample(std::string typeArgument) : typeArgument_(std::move(typeArgument)) {}
    const std::string& TypeArgument() const { return typeArgument_; }
    // Logs "GenericExample::LogTest, and the type of T is " and the type argument's full name.
    void LogTest() const;

private:
    std::string typeArgument_;
};

// The descriptor of GenericExample over that type argument ("GenericExample`1<name>").
interp::ITypePtr GenericExampleHostType(const std::string& typeArgument);

template <class T>
struct GTest {
    int32_t a = 0;
    T b{};
    // "a={0},b={1}" with a and b in place of the placeholders.
    std::string ToString() const {
        if constexpr (std::is_convertible_v<const T&, runtime::Object>) {
            return "a=" + std::to_string(a) + ",b=" + runtime::TextOf(b);
        } else {
            return "a=" + std::to_string(a) + ",b=" + runtime::TextOf(runtime::Box(b));
        }
    }
};

struct JSONTest {
    int32_t a = 0;
    float b = 0;
    double c = 0;
    bool d = false;
    std::optional<std::string> e;  // null until set
};
