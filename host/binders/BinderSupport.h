// Pieces the value-type binders share: reading operands of a bound type and floats from the
// interpreter's stack, writing float and bool results, looking members up by their exact
// parameter types, and the engine's vector and rotation rules the binders compute with.
// Main thread (the thread that runs interpreted code).
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/interp/interp.h"
#include "platform/runtime/exception.h"

namespace Quarn::Core::detail {

// Reads one operand of a bound type: a stack-object reference is followed; an unboxed value of
// that type is read field by field with assign(value, header); anything else (an unboxed value
// of another type included) is converted to an object and unboxed (null:
// System.NullReferenceException, another type: System.InvalidCastException). The operand slot
// itself (not the one a reference led to) is released.
template <typename T, typename Assign>
T ParseBound(interp::Interpreter& intp, interp::Slot* slot, std::string_view typeName,
             Assign&& assign) {
    interp::Slot* s = intp.Follow(slot);
    T value{};
    const interp::Slot* header =
        s->kind == interp::SlotKind::ValueTypeObjectReference ? intp.SlotAt(s->value) : nullptr;
    interp::ITypePtr held = header ? intp.Domain().GetTypeByIndex(header->value) : nullptr;
    if (held && held->FullName() == typeName) {
        assign(value, header);
    } else {
        runtime::Object o = intp.ToObject(s);
        if (!o) {
            runtime::Throw("System.NullReferenceException",
                           "Object reference not set to an instance of an object.");
        }
        const T* p = interp::UnboxValue<T>(o);
        if (!p) runtime::Throw("System.InvalidCastException", "Specified cast is not valid.");
        value = *p;
    }
    intp.Free(slot);
    return value;
}

// A float operand: the first value word of its slot, after following a reference; not released.
inline float FloatOperand(interp::Interpreter& intp, interp::Slot* slot) {
    return intp.Follow(slot)->AsFloat();
}

inline interp::Slot* WriteFloat(interp::Slot* target, float v) {
    *target = interp::Slot::Float(v);
    return target + 1;
}
inline interp::Slot* WriteBool(interp::Slot* target, bool v) {
    *target = interp::Slot::Int(v ? 1 : 0);
    return target + 1;
}

inline float FieldFloat(const interp::Slot* header, int i) {
    return header[-(i + 1)].AsFloat();
}
inline void SetFieldFloat(interp::Slot* header, int i, float v) {
    header[-(i + 1)].value = interp::Slot::Float(v).value;
}

// The member the type itself declares with exactly these parameter types; null when absent.
inline interp::IMethodPtr Declared(const interp::IType& type, const std::string& name,
                                   const std::vector<std::string>& parameterTypes) {
    return type.GetDeclaredMethod(name, parameterTypes, 0);
}

// The constructor's existing-value form: the receiver (below the arguments) is followed and,
// when it is a value in the unboxed layout, each argument slot is copied whole into its field
// slot, later fields get 0. A receiver held elsewhere (a field, a static, an array element, an
// object slot) gets the value made by `make` written back boxed. Returns the receiver slot.
template <typename Make>
interp::Slot* ConstructInPlace(interp::Interpreter& intp, interp::Slot* esp, int argCount,
                               int fieldCount, Make&& make) {
    interp::Slot* receiver = esp - argCount - 1;
    interp::Slot* s = intp.Follow(receiver);
    if (s->kind == interp::SlotKind::ValueTypeObjectReference) {
        interp::Slot* header = intp.SlotAt(s->value);
        for (int i = 0; i < fieldCount; ++i) {
            if (i < argCount) {
                header[-(i + 1)] = esp[i - argCount];
            } else {
                header[-(i + 1)].value = 0;
            }
        }
    } else {
        intp.WriteBack(receiver, make());
    }
    return receiver;
}

// The engine's rules for what the binders do not compute themselves.
namespace engine_rules {
constexpr float kVectorEpsilonSqr = 9.99999944e-11f;
constexpr float kRadToDeg = 57.29578f;

inline float SqrMagnitude(const engine::Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
inline bool Equal(const engine::Vector3& a, const engine::Vector3& b) {
    return SqrMagnitude(a - b) < kVectorEpsilonSqr;
}
inline float Distance(const engine::Vector3& a, const engine::Vector3& b) {
    return std::sqrt(SqrMagnitude(a - b));
}
inline engine::Vector3 Normalized(const engine::Vector3& v) {
    float m = v.magnitude();
    return m > 1e-5f ? v / m : engine::Vector3::zero();
}
inline float SqrMagnitude(const engine::Vector2& v) {
    return v.x * v.x + v.y * v.y;
}
inline float Magnitude(const engine::Vector2& v) {
    return std::sqrt(SqrMagnitude(v));
}
inline engine::Vector2 Normalized(const engine::Vector2& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? engine::Vector2{v.x / m, v.y / m} : engine::Vector2{};
}
inline float Dot(const engine::Quaternion& a, const engine::Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline bool IsEqualUsingDot(float dot) {
    return dot > 0.999999f;
}
// Degrees in [0, 360), for the rotation order of Quaternion::Euler (z, then x, then y).
inline engine::Vector3 EulerAngles(const engine::Quaternion& q) {
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        return r < 0 ? r + 360.0f : r;
    };
    float sx = 2.0f * (q.w * q.x - q.y * q.z);
    sx = sx > 1.0f ? 1.0f : (sx < -1.0f ? -1.0f : sx);
    float x = std::asin(sx);
    float y = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    float z = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}
}  // namespace engine_rules

}  // namespace Quarn::Core::detail
