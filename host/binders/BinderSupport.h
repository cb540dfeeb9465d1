// Pieces the value-type binders share: describing a bound type, reading operands of a bound type
// and floats from the interpreter's stack, writing float and bool results and looking members
// up by their exact parameter types. Main thread (the thread that runs interpreted code), save
// DescribeValueType (the process's host-type table is locked).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"

namespace Quarn::Core::detail {

// One member of a bound type's descriptor, parameters by type name. A constructor's result is
// System.Void and it is never static, whatever the row says.
struct MemberSignature {
    std::string name;
    std::vector<std::string> parameters;
    std::string result;
    bool isStatic = true;
    bool isConstructor = false;
};

// The process's descriptor of a value type: the one registered under that name, else a new one
// with the fields (all of fieldType, in slot order) and the members, registered first.
interp::ITypePtr DescribeValueType(const std::string& name,
                                   const std::vector<std::string>& fieldNames,
                                   const std::string& fieldType,
                                   const std::vector<MemberSignature>& members);

// Reads one operand of a bound type: a stack-object reference is followed; an unboxed value of
// that type is read field by field with assign(value, header); anything else (an unboxed value
// of another type included) is converted to an object and unboxed (null:
// System.NullReferenceException, another type: System.InvalidCastException). The operand slot
// itself (not the one a reference led to) is released.
template <typename T, typename Assign>
[[gnu::noinline]] T ParseBoundByName(interp::Interpreter& intp, interp::Slot* slot,
                                     std::string_view typeName, Assign&& assign,
                                     int32_t knownIndex = -1) {
    interp::Slot* s = intp.Follow(slot);
    T value{};
    const interp::Slot* header =
        s->kind == interp::SlotKind::ValueTypeObjectReference ? intp.SlotAt(s->value) : nullptr;
    if (header && knownIndex >= 0 && header->kind == interp::SlotKind::ValueTypeDescriptor &&
        header->value == knownIndex) {
        assign(value, header);
        intp.Free(slot);
        return value;
    }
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

// The same; an unboxed value in the slot itself whose header carries knownIndex (the binder's
// own type index) is of the type without the look-up by name.
template <typename T, typename Assign>
T ParseBound(interp::Interpreter& intp, interp::Slot* slot, std::string_view typeName,
             Assign&& assign, int32_t knownIndex = -1) {
    if (knownIndex >= 0 && slot->kind == interp::SlotKind::ValueTypeObjectReference) {
        interp::Slot* header = intp.SlotAt(slot->value);
        if (header->kind == interp::SlotKind::ValueTypeDescriptor && header->value == knownIndex) {
            T value{};
            assign(value, header);
            intp.FreeValueType(slot);
            *slot = interp::Slot{};
            return value;
        }
    }
    return ParseBoundByName<T>(intp, slot, typeName, std::forward<Assign>(assign), knownIndex);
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
[[nodiscard]] inline interp::IMethodPtr Declared(const interp::IType& type, const std::string& name,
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

}  // namespace Quarn::Core::detail
