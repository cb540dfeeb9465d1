#include "host/binders/Vector3Binder.h"

#include "host/binders/BinderSupport.h"
#include "host/binders/BoundValueTypes.h"

using engine::Vector3;
using interp::Interpreter;
using interp::ManagedObjects;
using interp::Slot;
using namespace Quarn::Core::detail;

void Vector3Binder::CopyValueTypeToStack(const Vector3& ins, Slot* ptr, ManagedObjects&) {
    SetFieldFloat(ptr, 0, ins.x);
    SetFieldFloat(ptr, 1, ins.y);
    SetFieldFloat(ptr, 2, ins.z);
}

void Vector3Binder::AssignFromStack(Vector3& ins, const Slot* ptr, ManagedObjects&) {
    ins = {FieldFloat(ptr, 0), FieldFloat(ptr, 1), FieldFloat(ptr, 2)};
}

void Vector3Binder::ParseVector3(Vector3& vec, Interpreter& intp, Slot* ptr, ManagedObjects&) {
    vec = ParseBound<Vector3>(intp, ptr, Quarn::Core::kVector3TypeName,
                              [](Vector3& v, const Slot* h) {
                                  v = {FieldFloat(h, 0), FieldFloat(h, 1), FieldFloat(h, 2)};
                              });
}

Slot* Vector3Binder::PushVector3(const Vector3& vec, Interpreter& intp, Slot* ptr,
                                 ManagedObjects& mStack) {
    intp.AllocValueType(ptr, *CLRType());
    CopyValueTypeToStack(vec, intp.SlotAt(ptr->value), mStack);
    return ptr + 1;
}

void Vector3Binder::RegisterCLRRedirection(interp::AppDomain& domain) {
    const interp::IType& t = *CLRType();
    const std::string V = t.FullName();
    const std::string F = "System.Single";
    auto reg = [&](const std::string& name, const std::vector<std::string>& ps,
                   interp::RedirectionHandler h) {
        domain.RegisterCLRMethodRedirection(Declared(t, name, ps), std::move(h));
    };
    auto parse = [](Interpreter& intp, Slot* s, ManagedObjects& m) {
        Vector3 v;
        ParseVector3(v, intp, s, m);
        return v;
    };
    // (a, b) -> vector
    auto binaryVec = [this, parse](auto op) {
        return [this, parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m,
                                 const interp::IMethod&, bool) {
            Vector3 b = parse(intp, esp - 1, m);
            Vector3 a = parse(intp, esp - 2, m);
            return PushVector3(op(a, b), intp, esp - 2, m);
        };
    };
    // (a, b) -> float or bool
    auto binaryTo = [parse](auto op) {
        return [parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                           bool) {
            Vector3 b = parse(intp, esp - 1, m);
            Vector3 a = parse(intp, esp - 2, m);
            return op(esp - 2, a, b);
        };
    };
    auto getter = [parse](auto op) {
        return [parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                           bool) { return op(intp, esp - 1, m, parse(intp, esp - 1, m)); };
    };
    auto ctor = [this](int n) {
        return [this, n](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                         bool isNewObj) -> Slot* {
            Slot* first = esp - n;
            Vector3 v{first[0].AsFloat(), first[1].AsFloat(), n > 2 ? first[2].AsFloat() : 0.0f};
            if (isNewObj) return PushVector3(v, intp, first, m);
            return ConstructInPlace(intp, esp, n, 3,
                                    [&] { return interp::BoxValue(v, CLRType()->FullName()); });
        };
    };

    reg(".ctor", {F, F, F}, ctor(3));
    reg(".ctor", {F, F}, ctor(2));
    reg("op_Addition", {V, V}, binaryVec([](Vector3 a, Vector3 b) { return a + b; }));
    reg("op_Subtraction", {V, V}, binaryVec([](Vector3 a, Vector3 b) { return a - b; }));
    reg("op_Multiply", {V, F},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            float d = FloatOperand(intp, esp - 1);
            Vector3 a = parse(intp, esp - 2, m);
            return PushVector3({a.x * d, a.y * d, a.z * d}, intp, esp - 2, m);
        });
    reg("op_Multiply", {F, V},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            Vector3 a = parse(intp, esp - 1, m);
            float d = FloatOperand(intp, esp - 2);
            return PushVector3({a.x * d, a.y * d, a.z * d}, intp, esp - 2, m);
        });
    reg("op_Division", {V, F},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            float d = FloatOperand(intp, esp - 1);
            Vector3 a = parse(intp, esp - 2, m);
            return PushVector3({a.x / d, a.y / d, a.z / d}, intp, esp - 2, m);
        });
    reg("op_UnaryNegation", {V},
        getter([this](Interpreter& intp, Slot* s, ManagedObjects& m, Vector3 a) {
            return PushVector3({-a.x, -a.y, -a.z}, intp, s, m);
        }));
    reg("op_Equality", {V, V}, binaryTo([](Slot* s, Vector3 a, Vector3 b) {
            return WriteBool(s, engine_rules::Equal(a, b));
        }));
    reg("op_Inequality", {V, V}, binaryTo([](Slot* s, Vector3 a, Vector3 b) {
            return WriteBool(s, !engine_rules::Equal(a, b));
        }));
    reg("Dot", {V, V}, binaryTo([](Slot* s, Vector3 a, Vector3 b) {
            return WriteFloat(s, (a.x * b.x + a.y * b.y) + a.z * b.z);
        }));
    reg("Cross", {V, V}, binaryVec([](Vector3 a, Vector3 b) { return Vector3::Cross(a, b); }));
    reg("Distance", {V, V}, binaryTo([](Slot* s, Vector3 a, Vector3 b) {
            return WriteFloat(s, engine_rules::Distance(a, b));
        }));
    reg("get_magnitude", {}, getter([](Interpreter&, Slot* s, ManagedObjects&, Vector3 a) {
            return WriteFloat(s, a.magnitude());
        }));
    reg("get_sqrMagnitude", {}, getter([](Interpreter&, Slot* s, ManagedObjects&, Vector3 a) {
            return WriteFloat(s, engine_rules::SqrMagnitude(a));
        }));
    reg("get_normalized", {},
        getter([this](Interpreter& intp, Slot* s, ManagedObjects& m, Vector3 a) {
            return PushVector3(engine_rules::Normalized(a), intp, s, m);
        }));
    reg("get_one", {},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            return PushVector3(Vector3::one(), intp, esp, m);
        });
    reg("get_zero", {},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            return PushVector3(Vector3::zero(), intp, esp, m);
        });
}
