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
    // The object's own equality; identity unless the type defines value equality (the boxes
    // below compare values of the same box type).
    virtual bool Equals(const IObject& other) const;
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

// Text form of an object the way string concatenation does it: "" for null.
std::string TextOf(const Object& o);

// Equality of two references: both null are equal, one null is not, else a's own Equals.
bool Equals(const Object& a, const Object& b);

// The value of a box made by Box() above when it holds exactly T (bool, int32_t, int64_t,
// uint64_t, float, double, std::string); nullopt otherwise.
template <typename T>
std::optional<T> Unbox(const IObject* o);
template <typename T>
std::optional<T> Unbox(const Object& o) {
    return Unbox<T>(o.get());
}
// The text a string box holds, without a copy; null for anything else.
const std::string* StringValue(const IObject* o);
inline const std::string* StringValue(const Object& o) {
    return StringValue(o.get());
}

}  // namespace runtime
