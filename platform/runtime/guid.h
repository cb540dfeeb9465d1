// 128-bit globally unique identifiers: random (version 4) generation, value equality, the
// runtime's "D" text form, and the boxed form that travels as runtime::Object ("System.Guid").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/object.h"

namespace runtime {

class Guid {
public:
    Guid() = default;  // the empty Guid
    explicit Guid(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random version-4 Guid. Thread-safe.
    static Guid NewGuid();

    const std::array<uint8_t, 16>& bytes() const { return bytes_; }
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hexadecimal in the runtime's byte order.
    std::string ToString() const;

    bool operator==(const Guid& other) const = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

class GuidBox final : public IObject {
public:
    explicit GuidBox(const Guid& value) : value_(value) {}
    const Guid& Value() const { return value_; }
    std::string ToString() const override { return value_.ToString(); }
    std::string TypeName() const override { return "System.Guid"; }
    bool Equals(const IObject& other) const override {
        auto* box = dynamic_cast<const GuidBox*>(&other);
        return box && box->value_ == value_;
    }

private:
    Guid value_;
};

inline Object Box(const Guid& value) {
    return std::make_shared<GuidBox>(value);
}
// The Guid a value boxes; nullopt for null and for other values.
inline std::optional<Guid> UnboxGuid(const Object& o) {
    if (auto* box = dynamic_cast<const GuidBox*>(o.get())) return box->Value();
    return std::nullopt;
}

}  // namespace runtime
