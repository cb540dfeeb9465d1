// The value-type binders on hand-built interpreter stacks: operands read from the unboxed layout
// (or boxed, or through references), results written back unboxed, the stack pointer and the
// value area as the handler convention says, and the engine's and QnInt's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "host/binders/BoundValueTypes.h"
#include "host/binders/QnIntBinder.h"
#include "host/binders/QuaternionBinder.h"
#include "host/binders/Vector2Binder.h"
#include "host/binders/Vector3Binder.h"
#include "platform/engine/debug.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using interp::Interpreter;
using interp::Slot;
using interp::SlotKind;
using Quarn::AntiCheat::QnInt;
using Quarn::AntiCheat::ValueTypeBinders::QnIntBinder;
using testsupport::ThrownType;
namespace qc = Quarn::Core;

class Binders : public ::testing::Test {
protected:
    void SetUp() override {
        domain = interp::AppDomain::Create();
        // Registered for the process first, then known to the domain on lookup.
        qc::Vector3HostType();
        qc::Vector2HostType();
        qc::QuaternionHostType();
        qc::QnIntHostType();
        v3 = domain->GetType(qc::kVector3TypeName);
        v2 = domain->GetType(qc::kVector2TypeName);
        quat = domain->GetType(qc::kQuaternionTypeName);
        qn = domain->GetType(qc::kQnIntTypeName);
        ASSERT_TRUE(v3 && v2 && quat && qn);
    }
    void RegisterAll() {
        ASSERT_TRUE(domain->RegisterValueTypeBinder(v3, std::make_shared<Vector3Binder>()));
        ASSERT_TRUE(domain->RegisterValueTypeBinder(v2, std::make_shared<Vector2Binder>()));
        ASSERT_TRUE(domain->RegisterValueTypeBinder(quat, std::make_shared<QuaternionBinder>()));
        ASSERT_TRUE(domain->RegisterValueTypeBinder(qn, std::make_shared<QnIntBinder>()));
        intp = std::make_unique<Interpreter>(*domain);
    }
    const interp::IMethod& M(const interp::ITypePtr& t, const std::string& name,
                             std::vector<std::string> ps) {
        interp::IMethodPtr m = t->GetDeclaredMethod(name, ps);
        EXPECT_TRUE(m) << name;
        keep.push_back(m);
        return *m;
    }
    Slot* Base() { return intp->StackBase(); }
    // Pushes a host value; with a binder it lands unboxed.
    template <typename T>
    Slot* Push(Slot* at, const T& v, const char* typeName) {
        return intp->PushObject(at, interp::BoxValue(v, typeName));
    }
    template <typename T>
    T Read(Slot* s) {
        runtime::Object o = intp->ToObject(s);
        const T* p = interp::UnboxValue<T>(o);
        EXPECT_TRUE(p);
        return p ? *p : T{};
    }

    std::shared_ptr<interp::AppDomain> domain;
    interp::ITypePtr v3, v2, quat, qn;
    std::unique_ptr<Interpreter> intp;
    std::vector<interp::IMethodPtr> keep;
};

const char* V3 = qc::kVector3TypeName;
const char* V2 = qc::kVector2TypeName;
const char* Q = qc::kQuaternionTypeName;
const std::string F = "System.Single";

// ---- all float tuples -----------------------------------------------------------------------

TEST_F(Binders, EveryMemberAFloatTupleDeclaresHasItsBindersHandler) {
    RegisterAll();
    for (const auto& type : {v3, v2, quat}) {
        for (const auto& m : type->Methods()) {
            EXPECT_TRUE(domain->FindRedirection(*m)) << type->FullName() << "." << m->ToString();
        }
    }
}

// ---- Vector3 --------------------------------------------------------------------------------

TEST_F(Binders, Vector3OperatorsReadUnboxedOperandsAndGiveTheValueAreaBack) {
    RegisterAll();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool scalarFirst, scalarSecond;
        Vector3 a;
        Vector3 b;  // or the scalar in b.x
        Vector3 expected;
    } cases[] = {
        {"op_Addition", false, false, {1, 2, 3}, {10, 20, 30}, {11, 22, 33}},
        {"op_Subtraction", false, false, {1, 2, 3}, {10, 20, 30}, {-9, -18, -27}},
        {"op_Multiply", false, true, {1, 2, 3}, {2, 0, 0}, {2, 4, 6}},
        {"op_Multiply", true, false, {3, 0, 0}, {1, 2, 3}, {3, 6, 9}},
        {"op_Division", false, true, {1, -2, 3}, {2, 0, 0}, {0.5f, -1, 1.5f}},
        {"op_Division", false, true, {1, -2, 0}, {0, 0, 0}, {inf, -inf, std::nanf("")}},
        {"Cross", false, false, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    size_t freeBefore = intp->FreeSlots();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slot* esp = Base();
        esp = c.scalarFirst ? (*esp = Slot::Float(c.a.x), esp + 1) : Push(esp, c.a, V3);
        esp = c.scalarSecond ? (*esp = Slot::Float(c.b.x), esp + 1) : Push(esp, c.b, V3);
        std::vector<std::string> ps = {c.scalarFirst ? F : V3, c.scalarSecond ? F : V3};
        Slot* ret = intp->Call(M(v3, c.name, ps), esp);
        EXPECT_EQ(ret, Base() + 1);
        ASSERT_EQ(Base()->kind, SlotKind::ValueTypeObjectReference);
        Vector3 r = Read<Vector3>(Base());
        for (int i = 0; i < 3; ++i) {
            float got = (&r.x)[i], want = (&c.expected.x)[i];
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << i;
            } else {
                EXPECT_EQ(got, want) << i;
            }
        }
        intp->Free(Base());
        EXPECT_EQ(intp->FreeSlots(), freeBefore);  // operands and result all went back
    }
    // Negation and the getters work on the receiver in sp - 1.
    Slot* esp = Push(Base(), Vector3{3, 0, 4}, V3);
    EXPECT_EQ(intp->Call(M(v3, "op_UnaryNegation", {V3}), esp), Base() + 1);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{-3, 0, -4}));
    EXPECT_EQ(intp->Call(M(v3, "get_normalized", {}), esp), Base() + 1);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{-0.6f, 0, -0.8f}));
    EXPECT_EQ(intp->Call(M(v3, "get_magnitude", {}), esp), Base() + 1);
    EXPECT_EQ(Base()->kind, SlotKind::Float);
    EXPECT_FLOAT_EQ(Base()->AsFloat(), 1.0f);
    // Static getters push into sp.
    EXPECT_EQ(intp->Call(M(v3, "get_one", {}), Base()), Base() + 1);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{1, 1, 1}));
}

TEST_F(Binders, Vector3ScalarAndBoolResults) {
    RegisterAll();
    struct Case {
        const char* name;
        Vector3 a, b;
        SlotKind kind;
        float expected;  // bools as 0 or 1
    } cases[] = {
        {"Dot", {1, 2, 3}, {4, 5, 6}, SlotKind::Float, 32},
        {"Distance", {1, 1, 1}, {1, 4, 5}, SlotKind::Float, 5},
        {"op_Equality", {1, 2, 3}, {1, 2, 3.000001f}, SlotKind::Integer, 1},
        {"op_Equality", {1, 2, 3}, {1, 2, 3.1f}, SlotKind::Integer, 0},
        {"op_Inequality", {1, 2, 3}, {1, 2, 3.1f}, SlotKind::Integer, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slot* esp = Push(Push(Base(), c.a, V3), c.b, V3);
        EXPECT_EQ(intp->Call(M(v3, c.name, {V3, V3}), esp), Base() + 1);
        ASSERT_EQ(Base()->kind, c.kind);
        float got = c.kind == SlotKind::Float ? Base()->AsFloat() : float(Base()->value);
        EXPECT_FLOAT_EQ(got, c.expected);
    }
}

TEST_F(Binders, Vector3ConstructorsInBothFormsSetZToZeroForTwoFloats) {
    RegisterAll();
    // Creating form: the value is pushed into the first argument's slot.
    Slot* esp = Base();
    esp[0] = Slot::Float(1);
    esp[1] = Slot::Float(2);
    EXPECT_EQ(intp->Call(M(v3, ".ctor", {F, F}), esp + 2, /*isNewObj=*/true), Base() + 1);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{1, 2, 0}));

    // Existing-value form on a local reached through a stack-object reference: the fields are
    // overwritten, z included, and the local is not released.
    Slot* local = Base() + 50;
    Push(local, Vector3{7, 8, 9}, V3);
    Base()[0] = Slot{SlotKind::StackObjectReference, intp->IndexOf(local), 0};
    Base()[1] = Slot::Float(4);
    Base()[2] = Slot::Float(5);
    EXPECT_EQ(intp->Call(M(v3, ".ctor", {F, F}), Base() + 3, false), Base());
    EXPECT_EQ(local->kind, SlotKind::ValueTypeObjectReference);
    EXPECT_EQ(Read<Vector3>(local), (Vector3{4, 5, 0}));

    Base()[0] = Slot{SlotKind::StackObjectReference, intp->IndexOf(local), 0};
    Base()[1] = Slot::Float(1);
    Base()[2] = Slot::Float(2);
    Base()[3] = Slot::Float(3);
    EXPECT_EQ(intp->Call(M(v3, ".ctor", {F, F, F}), Base() + 4, false), Base());
    EXPECT_EQ(Read<Vector3>(local), (Vector3{1, 2, 3}));
}

TEST_F(Binders, AConstructorOnAValueHeldInAnArrayElementWritesTheElement) {
    RegisterAll();
    auto arr = std::make_shared<interp::ManagedArray>(V3, 2);
    intp->Objects().push_back(arr);
    Base()[0] = Slot{SlotKind::ArrayReference, static_cast<int32_t>(intp->Objects().size() - 1), 1};
    Base()[1] = Slot::Float(1);
    Base()[2] = Slot::Float(2);
    EXPECT_EQ(intp->Call(M(v3, ".ctor", {F, F}), Base() + 3, false), Base());
    const Vector3* stored = interp::UnboxValue<Vector3>(arr->Get(1));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (Vector3{1, 2, 0}));
}

TEST_F(Binders, OperandsArriveBoxedThroughReferencesOrFailAsTheConventionSays) {
    RegisterAll();
    // The second operand is a boxed vector in a local object slot, reached by reference.
    Slot* local = Base() + 50;
    intp->PushObject(local, interp::BoxValue(Vector3{10, 20, 30}, V3), /*isBox=*/true);
    Slot* esp = Push(Base(), Vector3{1, 2, 3}, V3);
    *esp++ = Slot{SlotKind::StackObjectReference, intp->IndexOf(local), 0};
    EXPECT_EQ(intp->Call(M(v3, "op_Addition", {V3, V3}), esp), Base() + 1);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{11, 22, 33}));
    EXPECT_EQ(local->kind, SlotKind::Object);  // the referred-to slot is not the operand

    Slot* nulls = intp->PushNull(intp->PushNull(Base()));
    EXPECT_EQ(ThrownType([&] {
                  intp->Call(M(v3, "op_Addition", {V3, V3}), nulls);
              }),
              "System.NullReferenceException");
    Slot* wrong = intp->PushObject(Push(Base(), Vector3{}, V3), runtime::Box("text"));
    EXPECT_EQ(ThrownType([&] {
                  intp->Call(M(v3, "op_Addition", {V3, V3}), wrong);
              }),
              "System.InvalidCastException");
    // An unboxed value of another bound type is not read as a vector.
    Slot* other = Push(Push(Base(), Vector3{}, V3), Vector2{1, 2}, V2);
    EXPECT_EQ(ThrownType([&] {
                  intp->Call(M(v3, "op_Addition", {V3, V3}), other);
              }),
              "System.InvalidCastException");
}

// ---- Vector2 --------------------------------------------------------------------------------

TEST_F(Binders, Vector2EqualityUsesTheSquaredLengthBoundInSinglePrecision) {
    RegisterAll();
    const float nan = std::nanf("");
    struct Case {
        Vector2 a, b;
        bool equal;
    } cases[] = {
        {{0.000009f, 0}, {0, 0}, true},
        {{0.00001f, 0}, {0, 0}, false},  // squared length is exactly the bound
        {{nan, 0}, {nan, 0}, false},
        {{1, 2}, {1, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.x);
        Slot* esp = Push(Push(Base(), c.a, V2), c.b, V2);
        intp->Call(M(v2, "op_Equality", {V2, V2}), esp);
        EXPECT_EQ(Base()->value, c.equal ? 1 : 0);
        esp = Push(Push(Base(), c.a, V2), c.b, V2);
        intp->Call(M(v2, "op_Inequality", {V2, V2}), esp);
        EXPECT_EQ(Base()->value, c.equal ? 0 : 1);
    }
}

TEST_F(Binders, Vector2OperatorsAndConversions) {
    RegisterAll();
    Slot* esp = Push(Push(Base(), Vector2{1, 2}, V2), Vector2{3, 4}, V2);
    EXPECT_EQ(intp->Call(M(v2, "op_Subtraction", {V2, V2}), esp), Base() + 1);
    EXPECT_EQ(Read<Vector2>(Base()), (Vector2{-2, -2}));
    esp = Push(Push(Base(), Vector2{1, 2}, V2), Vector2{3, 4}, V2);
    intp->Call(M(v2, "Dot", {V2, V2}), esp);
    EXPECT_FLOAT_EQ(Base()->AsFloat(), 11);
    esp = Push(Push(Base(), Vector2{0, 0}, V2), Vector2{3, 4}, V2);
    intp->Call(M(v2, "Distance", {V2, V2}), esp);
    EXPECT_FLOAT_EQ(Base()->AsFloat(), 5);
    // To a 3-component vector: z = 0, unboxed through the Vector3 binder.
    esp = Push(Base(), Vector2{5, 6}, V2);
    EXPECT_EQ(intp->Call(M(v2, "op_Implicit", {V2}), esp), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::ValueTypeObjectReference);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{5, 6, 0}));
    // And back: z is dropped.
    EXPECT_EQ(intp->Call(M(v2, "op_Implicit", {V3}), Base() + 1), Base() + 1);
    EXPECT_EQ(Read<Vector2>(Base()), (Vector2{5, 6}));
}

TEST_F(Binders, Vector2ArithmeticAndGettersComputeAsTheEngine) {
    RegisterAll();
    using Value = std::variant<Vector2, float>;
    struct Case {
        const char* name;
        std::vector<std::string> parameters;
        std::vector<Value> operands;  // the receiver first for the instance getters
        Value expected;
    } cases[] = {
        {"op_Addition", {V2, V2}, {Vector2{1, 2}, Vector2{3, 5}}, Vector2{4, 7}},
        {"op_Multiply", {V2, F}, {Vector2{1, -2}, 3.0f}, Vector2{3, -6}},
        {"op_Multiply", {F, V2}, {2.0f, Vector2{1, 2}}, Vector2{2, 4}},
        {"op_Division", {V2, F}, {Vector2{1, 2}, 4.0f}, Vector2{0.25f, 0.5f}},
        {"op_UnaryNegation", {V2}, {Vector2{1, -2}}, Vector2{-1, 2}},
        {"get_normalized", {}, {Vector2{3, 4}}, Vector2{0.6f, 0.8f}},
        {"get_normalized", {}, {Vector2{0, 0.000001f}}, Vector2{0, 0}},  // below the bound
        {"get_magnitude", {}, {Vector2{3, 4}}, 5.0f},
        {"get_sqrMagnitude", {}, {Vector2{3, 4}}, 25.0f},
        {"get_one", {}, {}, Vector2{1, 1}},
        {"get_zero", {}, {}, Vector2{0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.operands.size()));
        Slot* esp = Base();
        for (const auto& operand : c.operands) {
            if (const auto* v = std::get_if<Vector2>(&operand)) {
                esp = Push(esp, *v, V2);
            } else {
                *esp++ = Slot::Float(std::get<float>(operand));
            }
        }
        EXPECT_EQ(intp->Call(M(v2, c.name, c.parameters), esp), Base() + 1);
        if (const auto* v = std::get_if<Vector2>(&c.expected)) {
            ASSERT_EQ(Base()->kind, SlotKind::ValueTypeObjectReference);
            EXPECT_EQ(Read<Vector2>(Base()), *v);
            intp->Free(Base());
        } else {
            ASSERT_EQ(Base()->kind, SlotKind::Float);
            EXPECT_EQ(Base()->AsFloat(), std::get<float>(c.expected));
        }
    }
}

TEST_F(Binders, WithoutAVector3BinderVectorResultsArriveBoxed) {
    ASSERT_TRUE(domain->RegisterValueTypeBinder(v2, std::make_shared<Vector2Binder>()));
    ASSERT_TRUE(domain->RegisterValueTypeBinder(quat, std::make_shared<QuaternionBinder>()));
    intp = std::make_unique<Interpreter>(*domain);
    Slot* esp = Push(Base(), Vector2{5, 6}, V2);
    EXPECT_EQ(intp->Call(M(v2, "op_Implicit", {V2}), esp), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::Object);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{5, 6, 0}));
    esp = Push(Base(), Quaternion::identity(), Q);
    intp->Call(M(quat, "get_eulerAngles", {}), esp);
    ASSERT_EQ(Base()->kind, SlotKind::Object);
    EXPECT_EQ(Read<Vector3>(Base()), (Vector3{0, 0, 0}));
}

// ---- Quaternion -----------------------------------------------------------------------------

TEST_F(Binders, QuaternionAnglesEulerFormsAndRotation) {
    RegisterAll();
    auto angle = [&](Quaternion a, Quaternion b) {
        Slot* esp = Push(Push(Base(), a, Q), b, Q);
        EXPECT_EQ(intp->Call(M(quat, "Angle", {Q, Q}), esp), Base() + 1);
        return Base()->AsFloat();
    };
    Quaternion y90 = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(angle(Quaternion::identity(), y90), 90.0f, 1e-3f);
    Quaternion nearly{0.0004f, 0, 0, 1};
    EXPECT_EQ(angle(Quaternion::identity(), nearly), 0.0f);  // exactly 0 when called equal

    // The three-float form: x, y, z in sp - 3 .. sp - 1; result into sp - 3.
    Base()[0] = Slot::Float(30);
    Base()[1] = Slot::Float(40);
    Base()[2] = Slot::Float(50);
    EXPECT_EQ(intp->Call(M(quat, "Euler", {F, F, F}), Base() + 3), Base() + 1);
    Quaternion q = Read<Quaternion>(Base());
    EXPECT_EQ(q, Quaternion::Euler(30, 40, 50));
    // The Euler angles of that rotation come back as a vector.
    EXPECT_EQ(intp->Call(M(quat, "get_eulerAngles", {}), Base() + 1), Base() + 1);
    Vector3 e = Read<Vector3>(Base());
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 40, 1e-3);
    EXPECT_NEAR(e.z, 50, 1e-3);
    // The vector form gives the same rotation.
    Slot* esp = Push(Base(), Vector3{30, 40, 50}, V3);
    intp->Call(M(quat, "Euler", {V3}), esp);
    EXPECT_EQ(Read<Quaternion>(Base()), q);

    // Rotating a vector: 90 degrees about y takes x to -z.
    esp = Push(Push(Base(), y90, Q), Vector3{1, 0, 0}, V3);
    EXPECT_EQ(intp->Call(M(quat, "op_Multiply", {Q, V3}), esp), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::ValueTypeObjectReference);
    Vector3 r = Read<Vector3>(Base());
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.z, -1, 1e-6);
    // Equality by the dot product.
    esp = Push(Push(Base(), Quaternion::identity(), Q), nearly, Q);
    intp->Call(M(quat, "op_Equality", {Q, Q}), esp);
    EXPECT_EQ(Base()->value, 1);
    esp = Push(Push(Base(), Quaternion::identity(), Q), y90, Q);
    intp->Call(M(quat, "op_Inequality", {Q, Q}), esp);
    EXPECT_EQ(Base()->value, 1);
}

TEST_F(Binders, QuaternionConstructorProductDotAndIdentity) {
    RegisterAll();
    Base()[0] = Slot::Float(0.5f);
    Base()[1] = Slot::Float(-0.5f);
    Base()[2] = Slot::Float(0.5f);
    Base()[3] = Slot::Float(-0.5f);
    EXPECT_EQ(intp->Call(M(quat, ".ctor", {F, F, F, F}), Base() + 4, /*isNewObj=*/true),
              Base() + 1);
    EXPECT_EQ(Read<Quaternion>(Base()), (Quaternion{0.5f, -0.5f, 0.5f, -0.5f}));

    Quaternion y90 = Quaternion::Euler(0, 90, 0), x90 = Quaternion::Euler(90, 0, 0);
    Slot* esp = Push(Push(Base(), y90, Q), x90, Q);
    EXPECT_EQ(intp->Call(M(quat, "op_Multiply", {Q, Q}), esp), Base() + 1);
    EXPECT_EQ(Read<Quaternion>(Base()), y90 * x90);  // the order of the operands kept

    esp = Push(Push(Base(), y90, Q), Quaternion{0.5f, 0.5f, 0.5f, 0.5f}, Q);
    intp->Call(M(quat, "Dot", {Q, Q}), esp);
    EXPECT_FLOAT_EQ(Base()->AsFloat(), 0.5f * (y90.x + y90.y + y90.z + y90.w));

    EXPECT_EQ(intp->Call(M(quat, "get_identity", {}), Base()), Base() + 1);
    EXPECT_EQ(Read<Quaternion>(Base()), Quaternion::identity());
}

// ---- QnInt ----------------------------------------------------------------------------------

TEST_F(Binders, QnIntIsMadeBoxedAndAddsUnboxed) {
    RegisterAll();
    const char* QN = qc::kQnIntTypeName;
    Base()[0] = Slot::Int(5);
    EXPECT_EQ(intp->Call(M(qn, ".ctor", {"System.Int32"}), Base() + 1, true), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::Object);  // pushed boxed
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), 5);

    Base()[1] = Slot::Int(3);
    EXPECT_EQ(intp->Call(M(qn, "op_Addition", {QN, "System.Int32"}), Base() + 2), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::ValueTypeObjectReference);
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), 8);

    Slot* esp = Push(Base() + 1, QnInt(-10), QN);
    EXPECT_EQ(intp->Call(M(qn, "op_Addition", {QN, QN}), esp), Base() + 1);
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), -2);

    Base()[0] = Slot::Int(42);
    EXPECT_EQ(intp->Call(M(qn, "op_Implicit", {"System.Int32"}), Base() + 1), Base() + 1);
    ASSERT_EQ(Base()->kind, SlotKind::Object);
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), 42);
}

TEST_F(Binders, QnIntFromTextParsesOrLogsAndRefusesOtherObjects) {
    RegisterAll();
    const interp::IMethod& fromText = M(qn, ".ctor", {"System.String"});
    intp->PushObject(Base(), runtime::Box("-42"));
    EXPECT_EQ(intp->Call(fromText, Base() + 1, true), Base() + 1);
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), -42);
    engine::ScopedLogCapture capture;
    intp->PushObject(Base(), runtime::Box("12a"));
    intp->Call(fromText, Base() + 1, true);
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(Base())), 0);
    EXPECT_TRUE(capture->Contains("12a"));
    intp->PushObject(Base(), runtime::Box(int32_t{7}), true);
    EXPECT_EQ(ThrownType([&] { intp->Call(fromText, Base() + 1, true); }),
              "System.InvalidCastException");
}

TEST_F(Binders, QnIntConstructedOnAnExistingValueIsWrittenBackToItsPlace) {
    RegisterAll();
    const interp::IMethod& fromInt = M(qn, ".ctor", {"System.Int32"});
    // A static field of an interpreted type.
    domain->DefineTypes(
        "Defs", {interp::TypeBuilder("Game", "Score").Field("best", qc::kQnIntTypeName, true)});
    auto score = std::static_pointer_cast<interp::ILType>(domain->GetType("Game.Score"));
    Base()[0] = Slot{SlotKind::StaticFieldReference, domain->TypeIndexOf(*score), 0};
    Base()[1] = Slot::Int(9);
    EXPECT_EQ(intp->Call(fromInt, Base() + 2, false), Base());
    EXPECT_EQ(
        static_cast<int32_t>(*interp::UnboxValue<QnInt>(score->StaticInstance()->GetField("best"))),
        9);
    // A local in the unboxed layout, through a reference.
    Slot* local = Base() + 50;
    Push(local, QnInt(1), qc::kQnIntTypeName);
    Base()[0] = Slot{SlotKind::StackObjectReference, intp->IndexOf(local), 0};
    Base()[1] = Slot::Int(11);
    EXPECT_EQ(intp->Call(fromInt, Base() + 2, false), Base());
    EXPECT_EQ(static_cast<int32_t>(Read<QnInt>(local)), 11);
}

TEST_F(Binders, QnIntBinderRefusesATypeWithoutExactlyOneConversionFromInt) {
    auto odd = interp::HostType::Create("Test.QnIntWithTwo", {.isValueType = true});
    for (int i = 0; i < 2; ++i) {
        odd->AddMethod({.name = "op_Implicit",
                        .parameters = {{"v", "System.Int32"}},
                        .returnType = "Test.QnIntWithTwo",
                        .isStatic = true});
    }
    EXPECT_EQ(
        ThrownType([&] { domain->RegisterValueTypeBinder(odd, std::make_shared<QnIntBinder>()); }),
        "System.InvalidOperationException");
}

}  // namespace
