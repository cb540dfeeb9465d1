// The root of "any object" values that cross the host: log messages, argument arrays, boxed
// numbers and texts. A null runtime::Object is the null reference. Shared ownership; immutable
// unless a subclass says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

class CultureInfo;

class IObject {
public:
    virtual ~IObject() = default;
    // The object's own text form.
    virtual std::string ToString() const = 0;
    // Runtime type name, namespace included ("System.Int32").
    virtual std::string TypeName() const = 0;
    // Culture-aware text for values that support it; nullopt when the object does not.
    virtual std::optional<std::string> ToStringIn(const CultureInfo& culture) const;
};

using Object = std::shared_ptr<const IObject>;

// Boxes of the common primitive values. Numbers format through the given culture.
Object Box(std::string text);
Object Box(const char* text);
Object Box(bool value);
Object Box(int32_t value);
Object Box(int64_t value);
Object Box(uint64_t value);
Object Box(float value);
Object Box(double value);

// The value inside a box made by Box() of exactly that type; nullopt for null and for any other
// object. Defined for the types Box() takes.
template <typename T>
std::optional<T> Unbox(const Object& o);
template <>
std::optional<std::string> Unbox<std::string>(const Object& o);
template <>
std::optional<bool> Unbox<bool>(const Object& o);
template <>
std::optional<int32_t> Unbox<int32_t>(const Object& o);
template <>
std::optional<int64_t> Unbox<int64_t>(const Object& o);
template <>
std::optional<uint64_t> Unbox<uint64_t>(const Object& o);
template <>
std::optional<float> Unbox<float>(const Object& o);
template <>
std::optional<double> Unbox<double>(const Object& o);

// Text form of an object the way string concatenation does it: "" for null.
std::string TextOf(const Object& o);

}  // namespace runtime
