/*
 * Wraps a type handle in a runtime object and gets it back, so that interpreted code can hold a
 * type as a value. TypeObject makes a new wrapper per call, and TypeOf undoes it by a checked
 * cast, giving null for other objects.
 */
#include "platform/interp/domain/type_object.h"

namespace interp {

namespace {

// The System.Type object of a type: equal for the same type.
class RuntimeType final : public runtime::IObject {
public:
    explicit RuntimeType(ITypePtr type) : type_(std::move(type)) {}
    const ITypePtr& Type() const { return type_; }
    std::string ToString() const override;
    std::string TypeName() const override { return "System.RuntimeType"; }
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const RuntimeType*>(&other);
        // Compares the type handles by address, so two wrappers made by separate TypeObject calls
        // are equal when they hold the same type instance.
        return o && o->type_ == type_;
    }

private:
    ITypePtr type_;
};

std::string RuntimeType::ToString() const {
    return corlib::ReflectionName(type_->FullName());
}

}  // namespace

runtime::Object TypeObject(ITypePtr type) {
    if (!type) return nullptr;
    return std::make_shared<RuntimeType>(std::move(type));
}

ITypePtr TypeOf(const runtime::Object& obj) {
    auto* t = dynamic_cast<const RuntimeType*>(obj.get());
    return t ? t->Type() : nullptr;
}

namespace corlib {

std::string ReflectionName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        out += c == '<' ? '[' : c == '>' ? ']' : c == '/' ? '+' : c;
    }
    return out;
}

}  // namespace corlib

}  // namespace interp
