#include "bindings/clr/Values.h"

#include "host/binders/BoundValueTypes.h"
#include "platform/interp/domain/executor.h"

namespace Quarn::Bindings {

namespace {

template <class T>
T ValueArg(const Call& c, size_t i) {
    const auto& o = c.Arg(i);
    if (!o) Call::ThrowDead();
    const T* v = interp::UnboxValue<T>(o);
    if (!v) Call::ThrowCast();
    return *v;
}

}  // namespace

engine::Vector2 Vec2Arg(const Call& c, size_t i) {
    return ValueArg<engine::Vector2>(c, i);
}
engine::Vector3 Vec3Arg(const Call& c, size_t i) {
    return ValueArg<engine::Vector3>(c, i);
}
engine::Quaternion QuatArg(const Call& c, size_t i) {
    return ValueArg<engine::Quaternion>(c, i);
}

runtime::Object Boxed(const engine::Vector2& v) {
    return interp::BoxValue(v, Quarn::Core::kVector2TypeName);
}
runtime::Object Boxed(const engine::Vector3& v) {
    return interp::BoxValue(v, Quarn::Core::kVector3TypeName);
}
runtime::Object Boxed(const engine::Quaternion& q) {
    return interp::BoxValue(q, Quarn::Core::kQuaternionTypeName);
}

runtime::Object ObjectArray(const std::string& elementType,
                            const std::vector<runtime::Object>& items) {
    auto array = std::make_shared<interp::ManagedArray>(elementType, items.size());
    for (size_t i = 0; i < items.size(); ++i) array->Set(i, items[i]);
    return array;
}

runtime::Object ByteArray(const std::vector<uint8_t>& bytes) {
    auto array = std::make_shared<interp::ManagedArray>("System.Byte", bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) array->SetSlot(i, interp::Slot::Int(bytes[i]));
    return array;
}

std::vector<runtime::Object> ArrayItems(const runtime::Object& array) {
    std::vector<runtime::Object> out;
    auto* a = dynamic_cast<const interp::ManagedArray*>(array.get());
    if (!a) return out;
    for (size_t i = 0; i < a->Length(); ++i) out.push_back(a->Get(i));
    return out;
}

runtime::Object Seen(const std::shared_ptr<engine::Component>& c) {
    runtime::Object managed = engine::ToManaged(c);
    if (auto hot = interp::HotInstanceOf(managed)) return hot;
    return managed;
}

bool ComponentIs(interp::AppDomain& domain, const std::shared_ptr<engine::Component>& c,
                 const interp::IType& type) {
    if (!engine::Object::IsAlive(c.get())) return false;
    runtime::Object managed = engine::ToManaged(c);
    if (type.IsInterpreted()) {
        auto hot = interp::HotInstanceOf(managed);
        return hot && hot->Type()->CanAssignTo(type);
    }
    return interp::IsInstanceOf(domain, managed, type);
}

Ret FirstOfType(const Call& c, const std::vector<std::shared_ptr<engine::Component>>& components) {
    auto type = c.GenericArgument();
    if (!type) Call::ThrowCast();
    for (const auto& comp : components) {
        if (ComponentIs(c.Domain(), comp, *type)) return Ret(Seen(comp));
    }
    return Ret(nullptr);
}

void CallDelegate(const runtime::Object& dele, const std::vector<runtime::Object>& args) {
    if (!dele) return;
    auto* d = dynamic_cast<const interp::Delegate*>(dele.get());
    if (!d) Call::ThrowCast();
    d->Invoke(args);
}

std::function<void()> Action0(const runtime::Object& dele) {
    if (!dele) return nullptr;
    return [dele] { CallDelegate(dele, {}); };
}

}  // namespace Quarn::Bindings
