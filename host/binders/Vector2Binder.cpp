#include "host/binders/Vector2Binder.h"

#include "host/binders/BinderSupport.h"
#include "host/binders/BoundValueTypes.h"

using engine::Vector2;
using engine::Vector3;
using interp::Interpreter;
using interp::ManagedObjects;
using interp::Slot;
using namespace Quarn::Core::detail;

void Vector2Binder::CopyValueTypeToStack(const Vector2& ins, Slot* ptr, ManagedObjects&) {
    SetFieldFloat(ptr, 0, ins.x);
    SetFieldFloat(ptr, 1, ins.y);
}

void Vector2Binder::AssignFromStack(Vector2& ins, const Slot* ptr, ManagedObjects&) {
    ins = {FieldFloat(ptr, 0), FieldFloat(ptr, 1)};
}

void Vector2Binder::ParseVector2(Vector2& vec, Interpreter& intp, Slot* ptr, ManagedObjects&) {
    vec = ParseBound<Vector2>(intp, ptr, Quarn::Core::kVector2TypeName,
                              [](Vector2& v, const Slot* h) {
                                  v = {FieldFloat(h, 0), FieldFloat(h, 1)};
                              });
}

Slot* Vector2Binder::PushVector2(const Vector2& vec, Interpreter& intp, Slot* ptr,
                                 ManagedObjects& mStack) {
    intp.AllocValueType(ptr, *CLRType());
    CopyValueTypeToStack(vec, intp.SlotAt(ptr->value), mStack);
    return ptr + 1;
}

Slot* Vector2Binder::PushVector3(const Vector3& vec, Interpreter& intp, Slot* ptr,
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

void Vector2Binder::RegisterCLRRedirection(interp::AppDomain& domain) {
    const interp::IType& t = *CLRType();
    const std::string V = t.FullName();
    const std::string V3 = Quarn::Core::kVector3TypeName;
    const std::string F = "System.Single";
    auto reg = [&](const std::string& name, const std::vector<std::string>& ps,
                   interp::RedirectionHandler h) {
        domain.RegisterCLRMethodRedirection(Declared(t, name, ps), std::move(h));
    };
    auto parse = [](Interpreter& intp, Slot* s, ManagedObjects& m) {
        Vector2 v;
        ParseVector2(v, intp, s, m);
        return v;
    };
    auto binaryVec = [this, parse](auto op) {
        return [this, parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m,
                                 const interp::IMethod&, bool) {
            Vector2 b = parse(intp, esp - 1, m);
            Vector2 a = parse(intp, esp - 2, m);
            return PushVector2(op(a, b), intp, esp - 2, m);
        };
    };
    auto binaryTo = [parse](auto op) {
        return [parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                           bool) {
            Vector2 b = parse(intp, esp - 1, m);
            Vector2 a = parse(intp, esp - 2, m);
            return op(esp - 2, a, b);
        };
    };
    auto getter = [parse](auto op) {
        return [parse, op](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                           bool) { return op(intp, esp - 1, m, parse(intp, esp - 1, m)); };
    };
    // Computed here: the squared distance against the engine's bound, in single precision.
    auto equal = [](Vector2 a, Vector2 b) {
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        return dx * dx + dy * dy < engine_rules::kVectorEpsilonSqr;
    };

    reg(".ctor", {F, F},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
               bool isNewObj) -> Slot* {
            Vector2 v{esp[-2].AsFloat(), esp[-1].AsFloat()};
            if (isNewObj) return PushVector2(v, intp, esp - 2, m);
            return ConstructInPlace(intp, esp, 2, 2,
                                    [&] { return interp::BoxValue(v, CLRType()->FullName()); });
        });
    reg("op_Addition", {V, V}, binaryVec([](Vector2 a, Vector2 b) { return a + b; }));
    reg("op_Subtraction", {V, V}, binaryVec([](Vector2 a, Vector2 b) { return a - b; }));
    reg("op_Multiply", {V, F},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            float d = FloatOperand(intp, esp - 1);
            Vector2 a = parse(intp, esp - 2, m);
            return PushVector2({a.x * d, a.y * d}, intp, esp - 2, m);
        });
    reg("op_Multiply", {F, V},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            Vector2 a = parse(intp, esp - 1, m);
            float d = FloatOperand(intp, esp - 2);
            return PushVector2({a.x * d, a.y * d}, intp, esp - 2, m);
        });
    reg("op_Division", {V, F},
        [this, parse](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                      bool) {
            float d = FloatOperand(intp, esp - 1);
            Vector2 a = parse(intp, esp - 2, m);
            return PushVector2({a.x / d, a.y / d}, intp, esp - 2, m);
        });
    reg("op_UnaryNegation", {V},
        getter([this](Interpreter& intp, Slot* s, ManagedObjects& m, Vector2 a) {
            return PushVector2({-a.x, -a.y}, intp, s, m);
        }));
    reg("op_Equality", {V, V},
        binaryTo([equal](Slot* s, Vector2 a, Vector2 b) { return WriteBool(s, equal(a, b)); }));
    reg("op_Inequality", {V, V},
        binaryTo([equal](Slot* s, Vector2 a, Vector2 b) { return WriteBool(s, !equal(a, b)); }));
    reg("op_Implicit", {V},
        getter([this](Interpreter& intp, Slot* s, ManagedObjects& m, Vector2 a) {
            return PushVector3({a.x, a.y, 0.0f}, intp, s, m);
        }));
    reg("op_Implicit", {V3},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            Vector3 a;
            Vector3Binder::ParseVector3(a, intp, esp - 1, m);
            return PushVector2({a.x, a.y}, intp, esp - 1, m);
        });
    reg("Dot", {V, V}, binaryTo([](Slot* s, Vector2 a, Vector2 b) {
            return WriteFloat(s, a.x * b.x + a.y * b.y);
        }));
    reg("Distance", {V, V}, binaryTo([](Slot* s, Vector2 a, Vector2 b) {
            return WriteFloat(s, engine_rules::Distance({a.x, a.y, 0.0f}, {b.x, b.y, 0.0f}));
        }));
    reg("get_magnitude", {}, getter([](Interpreter&, Slot* s, ManagedObjects&, Vector2 a) {
            return WriteFloat(s, engine_rules::Magnitude(a));
        }));
    reg("get_sqrMagnitude", {}, getter([](Interpreter&, Slot* s, ManagedObjects&, Vector2 a) {
            return WriteFloat(s, engine_rules::SqrMagnitude(a));
        }));
    reg("get_normalized", {},
        getter([this](Interpreter& intp, Slot* s, ManagedObjects& m, Vector2 a) {
            return PushVector2(engine_rules::Normalized(a), intp, s, m);
        }));
    reg("get_one", {},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            return PushVector2({1.0f, 1.0f}, intp, esp, m);
        });
    reg("get_zero", {},
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            return PushVector2({0.0f, 0.0f}, intp, esp, m);
        });
}
