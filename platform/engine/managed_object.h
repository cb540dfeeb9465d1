// Engine objects as "any object" values (runtime::Object), the form in which they travel through
// the interpreter and the host API. A class that is both an engine object and a runtime::IObject
// (an adaptor component) travels as itself; any other engine object in a box. The interpreter
// knows engine types as host types named kTypeNamePrefix + TypeName(). Main thread only, like the
// objects themselves.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/runtime/object.h"

namespace engine {

inline constexpr std::string_view kTypeNamePrefix = "engine.";

// The interpreter's name of an engine type ("Transform" -> "engine.Transform").
inline std::string ManagedTypeName(std::string_view engineTypeName) {
    return std::string(kTypeNamePrefix) + std::string(engineTypeName);
}

class ManagedObjectBox final : public runtime::IObject {
public:
    explicit ManagedObjectBox(std::shared_ptr<Object> object) : object_(std::move(object)) {}
    const std::shared_ptr<Object>& Get() const { return object_; }
    std::string ToString() const override { return object_->ToString(); }
    std::string TypeName() const override { return ManagedTypeName(object_->TypeName()); }
    // Two boxes of the same engine object are equal.
    bool Equals(const runtime::IObject& other) const override {
        auto* box = dynamic_cast<const ManagedObjectBox*>(&other);
        return box && box->object_ == object_;
    }

private:
    std::shared_ptr<Object> object_;
};

// Null for null.
inline runtime::Object ToManaged(const std::shared_ptr<Object>& object) {
    if (!object) return nullptr;
    if (auto self = std::dynamic_pointer_cast<const runtime::IObject>(object)) return self;
    return std::make_shared<ManagedObjectBox>(object);
}

// The engine object a value is or boxes; null for other values.
inline std::shared_ptr<Object> FromManaged(const runtime::Object& value) {
    if (!value) return nullptr;
    if (auto* box = dynamic_cast<const ManagedObjectBox*>(value.get())) return box->Get();
    if (auto* object = dynamic_cast<const Object*>(value.get())) {
        return std::const_pointer_cast<Object>(object->shared_from_this());
    }
    return nullptr;
}

}  // namespace engine
