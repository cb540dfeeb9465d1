#include "host/binders/QuaternionBinder.h"

#include <algorithm>
#include <cmath>

#include "host/binders/BinderSupport.h"
#include "host/binders/BoundValueTypes.h"

using engine::Quaternion;
using engine::Vector3;
using interp::Interpreter;
using interp::ManagedObjects;
using interp::Slot;
using namespace Quarn::Core::detail;

void QuaternionBinder::CopyValueTypeToStack(const Quaternion& ins, Slot* ptr, ManagedObjects&) {
    SetFieldFloat(ptr, 0, ins.x);
    SetFieldFloat(ptr, 1, ins.y);
    SetFieldFloat(ptr, 2, ins.z);
    SetFieldFloat(ptr, 3, ins.w);
}

void QuaternionBinder::AssignFromStack(Quaternion& ins, const Slot* ptr, ManagedObjects&) {
    ins = {FieldFloat(ptr, 0), FieldFloat(ptr, 1), FieldFloat(ptr, 2), FieldFloat(ptr, 3)};
}

void QuaternionBinder::ParseQuaternion(Quaternion& q, Interpreter& intp, Slot* ptr,
                                       ManagedObjects&) {
    q = ParseBound<Quaternion>(
        intp, ptr, Quarn::Core::kQuaternionTypeName, [](Quaternion& v, const Slot* h) {
            v = {FieldFloat(h, 0), FieldFloat(h, 1), FieldFloat(h, 2), FieldFloat(h, 3)};
        });
}

Slot* QuaternionBinder::PushQuaternion(const Quaternion& q, Interpreter& intp, Slot* ptr,
                                       ManagedObjects& mStack) {
    intp.AllocValueType(ptr, *CLRType());
    CopyValueTypeToStack(q, intp.SlotAt(ptr->value), mStack);
    return ptr + 1;
}

Slot* QuaternionBinder::PushVector3(const Vector3& vec, Interpreter& intp, Slot* ptr,
                                    ManagedObjects& mStack) {
    if (!vector3BinderGot) {
        interp::ITypePtr t = Domain()->GetType(Quarn::Core::kVector3TypeName);
        vector3Binder =
            t ? dynamic_cast<Vector3Binder*>(Domain()->FindValueTypeBinder(*t)) : nullptr;
        vector3BinderGot = true;
    }
    if (vector3Binder) return vector3Binder->PushVector3(vec, intp, ptr, mStack);
    return intp.PushObject(ptr, interp::BoxValue(vec, Quarn::Core::kVector3TypeName), true);
}

void QuaternionBinder::RegisterCLRRedirection(interp::AppDomain& domain) {
    const interp::IType& t = *CLRType();
    const std::string Q = t.FullName();
    const std::string V3 = Quarn::Core::kVector3TypeName;
    const std::string F = "System.Single";
    auto reg = [&](const std::string& name, const std::vector<std::string>& ps,
                   interp::RedirectionHandler h) {
        domain.RegisterCLRMethodRedirection(Declared(t, name, ps), std::move(h));
    };
    auto parse = [](Interpreter& intp, Slot* s, ManagedObjects& m) {
        Quaternion q;
        ParseQuaternion(q, intp, s, m);
        return q;
    };
    auto binaryTo = [parse](auto op) {
        return [parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                           bool) {
            Quaternion b = parse(intp, esp - 1, m);
            Quaternion a = parse(intp, esp - 2, m);
            return op(esp - 2, a, b);
        };
    };

    reg(".ctor", {F, F, F, F},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
               bool isNewObj) -> Slot* {
            Slot* first = esp - 4;
            Quaternion q{first[0].AsFloat(), first[1].AsFloat(), first[2].AsFloat(),
                         first[3].AsFloat()};
            if (isNewObj) return PushQuaternion(q, intp, first, m);
            return ConstructInPlace(intp, esp, 4, 4,
                                    [&] { return interp::BoxValue(q, CLRType()->FullName()); });
        });
    reg("op_Multiply", {Q, Q},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            Quaternion b = parse(intp, esp - 1, m);
            Quaternion a = parse(intp, esp - 2, m);
            return PushQuaternion(a * b, intp, esp - 2, m);
        });
    reg("op_Multiply", {Q, V3},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            Vector3 v;
            Vector3Binder::ParseVector3(v, intp, esp - 1, m);
            Quaternion a = parse(intp, esp - 2, m);
            return PushVector3(a * v, intp, esp - 2, m);
        });
    reg("op_Equality", {Q, Q}, binaryTo([](Slot* s, Quaternion a, Quaternion b) {
            return WriteBool(s, engine_rules::IsEqualUsingDot(engine_rules::Dot(a, b)));
        }));
    reg("op_Inequality", {Q, Q}, binaryTo([](Slot* s, Quaternion a, Quaternion b) {
            return WriteBool(s, !engine_rules::IsEqualUsingDot(engine_rules::Dot(a, b)));
        }));
    reg("Dot", {Q, Q}, binaryTo([](Slot* s, Quaternion a, Quaternion b) {
            return WriteFloat(s, engine_rules::Dot(a, b));
        }));
    reg("Angle", {Q, Q}, binaryTo([](Slot* s, Quaternion a, Quaternion b) {
            float dot = engine_rules::Dot(a, b);
            if (engine_rules::IsEqualUsingDot(dot)) return WriteFloat(s, 0.0f);
            return WriteFloat(
                s, std::acos(std::min(std::abs(dot), 1.0f)) * 2.0f * engine_rules::kRadToDeg);
        }));
    reg("Euler", {V3},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            Vector3 e;
            Vector3Binder::ParseVector3(e, intp, esp - 1, m);
            return PushQuaternion(Quaternion::Euler(e.x, e.y, e.z), intp, esp - 1, m);
        });
    reg("Euler", {F, F, F},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            float z = FloatOperand(intp, esp - 1);
            float y = FloatOperand(intp, esp - 2);
            float x = FloatOperand(intp, esp - 3);
            return PushQuaternion(Quaternion::Euler(x, y, z), intp, esp - 3, m);
        });
    reg("get_eulerAngles", {},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            Quaternion q = parse(intp, esp - 1, m);
            return PushVector3(engine_rules::EulerAngles(q), intp, esp - 1, m);
        });
    reg("get_identity", {},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            return PushQuaternion(Quaternion::identity(), intp, esp, m);
        });
}
