// Conversions the bound members share: engine values (vectors, rotations) in the form the
// value-type binders keep, arrays as interpreted code holds them, delegates called from host
// code, and the type tests of the generic members. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bindings/clr/BindingCall.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/corlib/corlib.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Bindings {

// Value arguments (null: System.NullReferenceException; another type: InvalidCastException).
engine::Vector2 Vec2Arg(const Call& c, size_t i);
engine::Vector3 Vec3Arg(const Call& c, size_t i);
engine::Quaternion QuatArg(const Call& c, size_t i);
runtime::Object Boxed(const engine::Vector2& v);
runtime::Object Boxed(const engine::Vector3& v);
runtime::Object Boxed(const engine::Quaternion& q);

// An array of objects of the element type, and of bytes.
runtime::Object ObjectArray(const std::string& elementType,
                            const std::vector<runtime::Object>& items);
runtime::Object ByteArray(const std::vector<uint8_t>& bytes);
// The elements of an object array (null: none).
std::vector<runtime::Object> ArrayItems(const runtime::Object& array);

// A component as interpreted code sees it: the hot instance of an adaptor, else the component.
runtime::Object Seen(const std::shared_ptr<engine::Component>& c);
// Whether a component is of the type (an interpreted type: its adaptor's instance is).
bool ComponentIs(interp::AppDomain& domain, const std::shared_ptr<engine::Component>& c,
                 const interp::IType& type);
// The first of the components that is of the call's type argument, as seen; null when none.
Ret FirstOfType(const Call& c, const std::vector<std::shared_ptr<engine::Component>>& components);

// A plain number from a boxed argument, and back as a member's result.
template <class P>
P PlainOf(const runtime::Object& o) {
    if constexpr (std::is_same_v<P, runtime::Decimal>) {
        return interp::DecimalOf(o);
    } else if constexpr (std::is_floating_point_v<P>) {
        return static_cast<P>(DoubleOf(o));
    } else {
        return static_cast<P>(LongOf(o));
    }
}
template <class P>
Ret PlainRet(P v) {
    if constexpr (std::is_same_v<P, runtime::Decimal>) {
        return Ret(interp::BoxDecimal(v));
    } else if constexpr (std::is_floating_point_v<P>) {
        return Ret(v);
    } else if constexpr (sizeof(P) == 8) {
        return Ret(static_cast<int64_t>(v));
    } else {
        return Ret(static_cast<int32_t>(v));
    }
}

// Calls a delegate value with arguments (null: nothing; not a delegate: InvalidCastException).
void CallDelegate(const runtime::Object& dele, const std::vector<runtime::Object>& args);
// The delegate as a host function, or an empty function for null.
std::function<void()> Action0(const runtime::Object& dele);
template <class T, class Box>
std::function<void(T)> Action1(const runtime::Object& dele, Box box) {
    if (!dele) return nullptr;
    return [dele, box](T v) { CallDelegate(dele, {box(v)}); };
}

}  // namespace Quarn::Bindings
