// Handlers called on hand-built stacks: operands read top-down, non-primitive slots released,
// results in the lowest operand slot, the stack pointer as the convention says; unboxed value
// types and the reference kinds.
#include <gtest/gtest.h>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"

namespace interp {
namespace {

// A host object with a name and a number.
class Thing final : public runtime::IObject {
public:
    // Takes the name by value and moves it in, so a caller's temporary string isn't copied a
    // second time.
    Thing(std::string n, float v) : name(std::move(n)), value(v) {}
    std::string ToString() const override { return name; }
    std::string TypeName() const override { return "Test.Thing"; }
    // Both fields are mutable because AsThing hands out a pointer to const, and Rename and the
    // "value" setter assign through it.
    mutable std::string name;
    mutable float value;
};

// Gives null for a null object and for an object of another class, so a caller that dereferences
// the result must know it holds a Thing. The pointer doesn't own: the Object it came from has to
// stay alive while it is used.
const Thing* AsThing(const runtime::Object& o) {
    return dynamic_cast<const Thing*>(o.get());
}

// An operand as the handlers take it: read, then its slot released.
runtime::Object Popped(Interpreter& intp, Slot* at) {
    // The read must come before Free, which turns the slot to Null and may drop its entry from the
    // object list. The local keeps the object alive past the release.
    runtime::Object o = intp.ToObject(at);
    intp.Free(at);
    return o;
}

struct Vec2 {
    float x = 0, y = 0;
};

// Binds Vec2 to its unboxed stack form: a descriptor slot, the header, with the fields in the
// slots below it. Its redirection supplies the body of op_Addition, so a call reaches Parse twice
// and then Push.
class Vec2Binder final : public ValueTypeBinderOf<Vec2> {
public:
    void CopyValueTypeToStack(const Vec2& v, Slot* header, ManagedObjects&) override {
        // Fields run downwards from the header, the first one nearest: Vec2{1, 2} leaves 1 in
        // header[-1] and 2 in header[-2]. AssignFromStack must read them in the same order.
        header[-1] = Slot::Float(v.x);
        header[-2] = Slot::Float(v.y);
    }
    void AssignFromStack(Vec2& v, const Slot* header, ManagedObjects&) override {
        v.x = header[-1].AsFloat();
        v.y = header[-2].AsFloat();
    }
    // Reads one operand of the bound type by the binders' rule and releases its slot.
    Vec2 Parse(Interpreter& intp, Slot* slot) {
        Vec2 v;
        // An operand may be a reference to a slot elsewhere. The value is read from the slot it
        // leads to, while `slot` stays the operand itself.
        Slot* s = intp.Follow(slot);
        if (s->kind == SlotKind::ValueTypeObjectReference) {
            // For an unboxed value the slot's value is the stack index of the header, which SlotAt
            // turns into a pointer.
            AssignFromStack(v, intp.SlotAt(s->value), intp.Objects());
        } else {
            runtime::Object o = intp.ToObject(s);
            // Null is told apart before unboxing, so that it gives a null-reference error and not
            // the invalid cast used for an object of another type.
            if (!o) runtime::Throw("System.NullReferenceException", "null vector");
            const Vec2* p = UnboxValue<Vec2>(o);
            if (!p) runtime::Throw("System.InvalidCastException", "not a vector");
            v = *p;
        }
        // Releases the operand and not `s`: when the operand is a reference, the local it points
        // to must keep its object. The fields are already copied into v by now.
        intp.Free(slot);
        return v;
    }
    // Writes v as an unboxed value whose reference is in `target`. Allocation has to come first,
    // since it puts the header's index into target->value, which the copy then uses. Returns the
    // slot after the result, which a handler can give back as its new stack pointer.
    Slot* Push(Interpreter& intp, Slot* target, const Vec2& v) {
        intp.AllocValueType(target, *CLRType());
        CopyValueTypeToStack(v, intp.SlotAt(target->value), intp.Objects());
        return target + 1;
    }
    void RegisterCLRRedirection(AppDomain& domain) override {
        // Finds the overload by its parameter type names, so op_Addition must already be declared
        // on the type when the binder is registered.
        auto add = CLRType()->GetDeclaredMethod("op_Addition", {"Test.Vec2", "Test.Vec2"});
        // The handler captures `this`, so the binder must live as long as the domain can still
        // call the redirection.
        domain.RegisterCLRMethodRedirection(
            add, [this](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod&, bool) {
                // The right operand is on top and is taken first, then the left one. The sum goes
                // into the left one's slot, so the returned pointer is esp - 1: two operands gone,
                // one result added.
                Vec2 b = Parse(intp, esp - 1);
                Vec2 a = Parse(intp, esp - 2);
                return Push(intp, esp - 2, Vec2{a.x + b.x, a.y + b.y});
            });
        // Lets a test see that registering the binder also ran this method.
        installed = true;
    }
    bool installed = false;
};

// Gives each test a new domain and a host type with four handlers: static with an object result,
// instance with a float result, instance without a result, and instance with a bool result. Each
// handler gets esp one past its last operand and returns the new stack pointer.
class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain = AppDomain::Create();
        thingType = HostType::Create("Test.Thing");
        concat =
            thingType->AddMethod({.name = "Concat",
                                  .parameters = {{"a", "System.String"}, {"b", "System.String"}},
                                  .returnType = "System.String",
                                  .isStatic = true,
                                  .implementation = [](Interpreter& intp, Slot* esp,
                                                       ManagedObjects&, const IMethod&, bool) {
                                      // Operands are popped from the top down because Free shrinks
                                      // the object list only when the slot's entry is the last
                                      // one. Popping a first would leave its entry behind.
                                      std::string b = runtime::TextOf(Popped(intp, esp - 1));
                                      std::string a = runtime::TextOf(Popped(intp, esp - 2));
                                      // The result overwrites the slot a was popped from, and
                                      // PushObject returns the slot after it, esp - 1.
                                      return intp.PushObject(esp - 2, runtime::Box(a + b));
                                  }});
        scale = thingType->AddMethod({.name = "Scale",
                                      .parameters = {{"factor", "System.Single"}},
                                      .returnType = "System.Single",
                                      .implementation = [](Interpreter& intp, Slot* esp,
                                                           ManagedObjects&, const IMethod&, bool) {
                                          float f = esp[-1].AsFloat();  // primitive: no release
                                          runtime::Object self = Popped(intp, esp - 2);
                                          // The receiver's slot was released above, so it can be
                                          // reused for the result. `self` still holds the object
                                          // while its value is read.
                                          esp[-2] = Slot::Float(AsThing(self)->value * f);
                                          return esp - 1;
                                      }});
        rename = thingType->AddMethod({.name = "Rename",
                                       .parameters = {{"name", "System.String"}},
                                       .implementation = [](Interpreter& intp, Slot* esp,
                                                            ManagedObjects&, const IMethod&, bool) {
                                           std::string n = runtime::TextOf(Popped(intp, esp - 1));
                                           runtime::Object self = Popped(intp, esp - 2);
                                           // Both operands are popped before this test, so the
                                           // early return leaves the stack and the object list as
                                           // the normal return does.
                                           if (!self)
                                               return esp - 2;  // ends early: operands still popped
                                           AsThing(self)->name = n;
                                           return esp - 2;
                                       }});
        isNamed =
            thingType->AddMethod({.name = "IsNamed",
                                  .parameters = {{"name", "System.String"}},
                                  .returnType = "System.Boolean",
                                  .implementation = [](Interpreter& intp, Slot* esp,
                                                       ManagedObjects&, const IMethod&, bool) {
                                      std::string n = runtime::TextOf(Popped(intp, esp - 1));
                                      runtime::Object self = Popped(intp, esp - 2);
                                      // A bool result travels as an integer slot holding 1 or 0. A
                                      // null receiver gives 0, because && stops before ToString is
                                      // called.
                                      esp[-2] = Slot::Int(self && self->ToString() == n ? 1 : 0);
                                      return esp - 1;
                                  }});
        domain->RegisterHostType(thingType);
    }

public:
    std::shared_ptr<AppDomain> domain;
    std::shared_ptr<HostType> thingType;
    IMethodPtr concat, scale, rename, isNamed;
};

TEST_F(StackTest, HandlersFollowTheConvention) {
    auto thing = std::make_shared<Thing>("box", 2.0f);
    struct Case {
        const char* what;
        // Pointer to the fixture member that holds the method, resolved with this->* when the case
        // runs.
        IMethodPtr StackTest::*method;
        std::function<Slot*(Interpreter&, Slot*)> push;  // pushes the operands, returns esp
        int returnedOffset;                              // from the lowest operand slot
        std::function<void(Interpreter&, Slot*)> check;  // looks at the lowest operand slot
    };
    // The cases share one Thing and run in order: IsNamed expects the name "box", so it has to
    // come before Rename changes it to "crate".
    const std::vector<Case> cases = {
        {"static, object result", &StackTest::concat,
         [](Interpreter& i, Slot* sp) {
             // The inner push runs first and returns the next free slot, so "ab" is the lower
             // operand and "cd" the top one.
             return i.PushObject(i.PushObject(sp, runtime::Box("ab")), runtime::Box("cd"));
         },
         1,
         [](Interpreter& i, Slot* base) { EXPECT_EQ(runtime::TextOf(i.ToObject(base)), "abcd"); }},
        {"instance, primitive operand and result", &StackTest::scale,
         [&](Interpreter& i, Slot* sp) { return i.PushFloat(i.PushObject(sp, thing), 1.5f); }, 1,
         [](Interpreter&, Slot* base) {
             // The receiver's 2.0 times the factor 1.5 gives 3.0, left as a plain float in the
             // slot that held the receiver.
             EXPECT_EQ(base->kind, SlotKind::Float);
             EXPECT_FLOAT_EQ(base->AsFloat(), 3.0f);
         }},
        {"bool result as an integer slot", &StackTest::isNamed,
         [&](Interpreter& i, Slot* sp) {
             return i.PushObject(i.PushObject(sp, thing), runtime::Box("box"));
         },
         1,
         [](Interpreter&, Slot* base) {
             EXPECT_EQ(base->kind, SlotKind::Integer);
             EXPECT_EQ(base->value, 1);
         }},
        {"no result", &StackTest::rename,
         [&](Interpreter& i, Slot* sp) {
             return i.PushObject(i.PushObject(sp, thing), runtime::Box("crate"));
         },
         0, [&](Interpreter&, Slot*) { EXPECT_EQ(thing->name, "crate"); }},
        {"ends early on a null receiver", &StackTest::rename,
         [](Interpreter& i, Slot* sp) { return i.PushObject(i.PushNull(sp), runtime::Box("x")); },
         0, [](Interpreter&, Slot*) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Interpreter intp(*domain);
        // Starting three slots up leaves room below for a marker, the 42 in slot 0, which must
        // survive the call.
        Slot* base = intp.StackBase() + 3;  // a caller's slots below are left alone
        intp.StackBase()[0] = Slot::Int(42);
        Slot* esp = c.push(intp, base);
        // This count and the operand count serve only the failure message below.
        size_t objectsBefore = intp.Objects().size();
        int operands = static_cast<int>(esp - base);
        Slot* ret = intp.Call(*(this->*c.method), esp);
        // With two operands esp is base + 2. A handler with a result returns esp - 1, offset 1,
        // and one without returns esp - 2, offset 0.
        EXPECT_EQ(ret - base, c.returnedOffset);
        c.check(intp, base);
        // Every object operand was released; an object result is the list's one new entry.
        size_t resultObjects = c.returnedOffset == 1 && base->kind == SlotKind::Object ? 1 : 0;
        // Float and integer results live in the slot itself and add no entry, so of these cases
        // only Concat leaves one; the others must leave the list empty.
        EXPECT_EQ(intp.Objects().size(), resultObjects)
            << "operands " << operands << ", before " << objectsBefore;
        EXPECT_EQ(intp.StackBase()[0].value, 42);
    }
}

TEST_F(StackTest, ReleaseRemovesOnlyTheLastEntry) {
    Interpreter intp(*domain);
    Slot* sp = intp.StackBase();
    Slot* a = sp;
    sp = intp.PushObject(sp, runtime::Box("a"));
    Slot* b = sp;
    sp = intp.PushObject(sp, runtime::Box("b"));
    // The list then holds "a" and "b". Releasing a clears its slot but can't remove its entry, as
    // b's entry lies after it.
    intp.Free(a);  // not the last entry: stays
    EXPECT_EQ(intp.Objects().size(), 2u);
    EXPECT_EQ(a->kind, SlotKind::Null);
    // b's entry is the last, so it is removed and the count drops from 2 to 1. The entry of a
    // stays, although its slot is already Null.
    intp.Free(b);
    EXPECT_EQ(intp.Objects().size(), 1u);
    Slot prim = Slot::Int(7);
    // A primitive slot owns no list entry, so Free leaves it as it is, its kind included.
    intp.Free(&prim);
    EXPECT_EQ(prim.kind, SlotKind::Integer);
}

TEST_F(StackTest, PushUnboxesNumbersUnlessBoxed) {
    Interpreter intp(*domain);
    // The pushes below all go to this one slot, each overwriting the last, so every check sees
    // just the latest push.
    Slot* s = intp.StackBase();
    intp.PushObject(s, runtime::Box(int32_t{5}));
    EXPECT_EQ(s->kind, SlotKind::Integer);
    intp.PushObject(s, runtime::Box(true));
    EXPECT_EQ(s->kind, SlotKind::Integer);
    EXPECT_EQ(s->value, 1);
    // 1 << 40 doesn't fit in 32 bits, so this checks that the slot keeps the upper half of a long
    // too.
    intp.PushObject(s, runtime::Box(int64_t{1} << 40));
    EXPECT_EQ(s->AsLong(), int64_t{1} << 40);
    intp.PushObject(s, runtime::Box(2.5));
    EXPECT_EQ(s->kind, SlotKind::Double);
    // With isBox the same int that became an Integer slot above stays an object, as a box
    // instruction needs.
    intp.PushObject(s, runtime::Box(int32_t{5}), /*isBox=*/true);
    EXPECT_EQ(s->kind, SlotKind::Object);
    EXPECT_EQ(runtime::Unbox<int32_t>(intp.ToObject(s)), 5);
    // Declared types decide how a primitive slot boxes.
    Slot one = Slot::Int(1);
    EXPECT_EQ(runtime::Unbox<bool>(intp.ToObject(&one, ValueKind::Boolean)), true);
    // The integer 1 is converted by value to 1.0f; its bits are not reinterpreted as a float.
    EXPECT_EQ(runtime::Unbox<float>(intp.ToObject(&one, ValueKind::Single)), 1.0f);
}

TEST_F(StackTest, ValueTypesLiveUnboxedOneSlotPerField) {
    // The fields and op_Addition are added before the binder is registered, because registration
    // runs RegisterCLRRedirection, which looks the method up.
    auto vecType = HostType::Create("Test.Vec2", {.isValueType = true});
    vecType->AddField({.name = "x", .typeName = "System.Single"});
    vecType->AddField({.name = "y", .typeName = "System.Single"});
    // Declared without an implementation: the binder's redirection is what runs when it is called.
    IMethodPtr add = vecType->AddMethod({.name = "op_Addition",
                                         .parameters = {{"a", "Test.Vec2"}, {"b", "Test.Vec2"}},
                                         .returnType = "Test.Vec2",
                                         .isStatic = true});
    auto binder = std::make_shared<Vec2Binder>();
    ASSERT_TRUE(domain->RegisterValueTypeBinder(vecType, binder));
    EXPECT_TRUE(binder->installed);
    EXPECT_EQ(binder->FieldCount(), 2);

    Interpreter intp(*domain);
    Slot* base = intp.StackBase();
    Slot* esp = intp.PushObject(base, BoxValue(Vec2{1, 2}, "Test.Vec2"));
    // Without isBox, a bound value type is unpacked: base holds a reference, and the descriptor
    // and fields lie in storage elsewhere on the stack.
    ASSERT_EQ(base->kind, SlotKind::ValueTypeObjectReference);
    Slot* header = intp.SlotAt(base->value);
    EXPECT_EQ(header->kind, SlotKind::ValueTypeDescriptor);
    // The descriptor's value2 holds the number of fields, here x and y.
    EXPECT_EQ(header->value2, 2);
    EXPECT_FLOAT_EQ(header[-1].AsFloat(), 1.0f);
    EXPECT_FLOAT_EQ(header[-2].AsFloat(), 2.0f);

    // The second operand arrives boxed through a stack-object reference to a local slot.
    Slot* local = intp.StackBase() + 100;
    // isBox keeps this value boxed, so Parse takes its other branch: follow the reference, then
    // unbox the object found there.
    intp.PushObject(local, BoxValue(Vec2{10, 20}, "Test.Vec2"), true);
    *esp = Slot{SlotKind::StackObjectReference, intp.IndexOf(local), 0};
    ++esp;
    Slot* ret = intp.Call(*add, esp);
    // Two operands went in and one result came out, so the stack ends one slot above base.
    EXPECT_EQ(ret, base + 1);
    runtime::Object boxed = intp.ToObject(base);
    const Vec2* sum = UnboxValue<Vec2>(boxed);
    ASSERT_TRUE(sum);
    // (1, 2) + (10, 20) = (11, 22): the left operand was read unboxed, the right one from its box.
    EXPECT_FLOAT_EQ(sum->x, 11.0f);
    EXPECT_FLOAT_EQ(sum->y, 22.0f);
    // The operand's storage went back: the result took its place.
    EXPECT_EQ(intp.SlotAt(base->value), header);
    EXPECT_EQ(local->kind,
              SlotKind::Object);  // a referred-to slot is not the operand: not released

    // Calls from host code give back the value area they used, results included.
    Interpreter& current = domain->CurrentInterpreter();
    // Taken before the loop as the level to return to. Over 10000 calls even one slot lost per
    // call would show in the final comparison.
    size_t freeBefore = current.FreeSlots();
    for (int i = 0; i < 10000; ++i) {
        runtime::Object r = domain->Invoke(
            *add, nullptr, {BoxValue(Vec2{1, 1}, "Test.Vec2"), BoxValue(Vec2{2, 2}, "Test.Vec2")});
        ASSERT_EQ(UnboxValue<Vec2>(r)->x, 3.0f);
    }
    EXPECT_EQ(current.FreeSlots(), freeBefore);

    // A null operand is a null-reference error.
    Slot* e2 = intp.PushNull(intp.PushNull(base));
    try {
        intp.Call(*add, e2);
        // Reached only when the call returns without throwing; otherwise the test would pass with
        // no error raised.
        ADD_FAILURE() << "no error";
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.NullReferenceException");
    }
}

TEST_F(StackTest, InterpretedStructsPushUnboxed) {
    domain->DefineTypes("Defs", {TypeBuilder("Game", "Pt")
                                     .ValueType()
                                     .Field("x", "System.Int32")
                                     .Field("tag", "System.String")});
    // The cast is unchecked and relies on DefineTypes having just made Game.Pt an interpreted
    // type.
    auto pt = std::static_pointer_cast<ILType>(domain->GetType("Game.Pt"));
    InstancePtr v = pt->Instantiate();
    v->SetField("x", runtime::Box(int32_t{4}));
    v->SetField("tag", runtime::Box("t"));
    Interpreter intp(*domain);
    Slot* s = intp.StackBase();
    // No binder is registered for this type, yet the push unpacks it too. The int field x is
    // declared first and so lands in header[-1].
    intp.PushObject(s, v);
    ASSERT_EQ(s->kind, SlotKind::ValueTypeObjectReference);
    Slot* header = intp.SlotAt(s->value);
    EXPECT_EQ(header[-1].value, 4);
    InstancePtr back = AsInstance(intp.ToObject(s));
    ASSERT_TRUE(back);
    // Reading the slot builds a new instance from the stored fields. It must differ from v in
    // identity but match it in content and, as equal objects must, in hash code.
    EXPECT_NE(back, v);
    EXPECT_TRUE(back->Equals(v));
    EXPECT_EQ(back->GetHashCode(), v->GetHashCode());
    EXPECT_EQ(runtime::TextOf(back->GetField("tag")), "t");
}

TEST_F(StackTest, ReferenceKindsReadAndWriteThroughTheirPlaces) {
    domain->DefineTypes("Defs", {TypeBuilder("Game", "Counter")
                                     .Field("count", "System.Int32", true)
                                     .Field("name", "System.String")});
    auto counter = std::static_pointer_cast<ILType>(domain->GetType("Game.Counter"));
    InstancePtr inst = counter->Instantiate();
    auto arr = std::make_shared<ManagedArray>("System.String", 3);
    auto thing = std::make_shared<Thing>("t", 1);
    // Added in this test, this is the host type's only field and so has index 0, which the "field
    // of a host object" case uses. The setter dereferences the unboxed float, so it expects a
    // boxed Single.
    thingType->AddField(
        {.name = "value",
         .typeName = "System.Single",
         .get = [](const runtime::Object& o) { return runtime::Box(AsThing(o)->value); },
         .set = [](const runtime::Object& o,
                   const runtime::Object& v) { AsThing(o)->value = *runtime::Unbox<float>(v); }});

    Interpreter intp(*domain);
    ManagedObjects& objs = intp.Objects();
    Slot* s = intp.StackBase();
    intp.PushObject(s + 0, inst);
    intp.PushObject(s + 1, arr);
    intp.PushObject(s + 2, thing);
    intp.PushObject(s + 3, runtime::Box("old"));
    // An object slot's value is its index in the object list. The field and array references below
    // carry that index to name their target.
    const int32_t instIdx = s[0].value, arrIdx = s[1].value, thingIdx = s[2].value;

    // `slot` is the reference under test, `value` is what gets written through it, and `place`
    // reads the target directly, without going through the interpreter.
    struct Case {
        const char* what;
        Slot slot;
        runtime::Object value;
        std::function<runtime::Object()> place;
    };
    // In a field or array reference the second number is the field or element index. Static and
    // instance fields are counted apart: `count` is static field 0 and `name` is instance field 0.
    const std::vector<Case> cases = {
        {"static field of an interpreted type",
         Slot{SlotKind::StaticFieldReference, domain->TypeIndexOf(*counter), 0},
         runtime::Box(int32_t{9}), [&] { return counter->StaticInstance()->GetField("count"); }},
        {"field of an interpreted instance", Slot{SlotKind::FieldReference, instIdx, 0},
         runtime::Box("n"), [&] { return inst->GetField("name"); }},
        {"field of a host object", Slot{SlotKind::FieldReference, thingIdx, 0}, runtime::Box(2.5f),
         [&] { return runtime::Box(thing->value); }},
        {"array element", Slot{SlotKind::ArrayReference, arrIdx, 2}, runtime::Box("e"),
         [&] { return arr->Get(2); }},
        {"object slot", Slot{SlotKind::Object, s[3].value, 0}, runtime::Box("new"),
         [&] { return objs[static_cast<size_t>(s[3].value)]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots 10 and 11 are clear of the four pushed objects, whose slots and list entries the
        // cases still need.
        Slot* place = s + 10;
        *place = c.slot;
        // Through a stack-object reference, as a by-ref operand arrives.
        Slot* ref = s + 11;
        *ref = Slot{SlotKind::StackObjectReference, intp.IndexOf(place), 0};
        // The write passes two hops: from ref to the slot at `place`, then on to the field or
        // element. The first check looks at the target itself, the second reads back along the
        // same path.
        intp.WriteBack(ref, c.value);
        EXPECT_EQ(runtime::TextOf(c.place()), runtime::TextOf(c.value));
        EXPECT_EQ(runtime::TextOf(intp.ToObject(ref)), runtime::TextOf(c.value));
    }
    // A place still holding null (a value-type local before its constructor) takes the object.
    s[12] = Slot{};
    Slot toNull{SlotKind::StackObjectReference, intp.IndexOf(s + 12), 0};
    // The empty slot is no reference to pass the write on to, so the object is stored in the slot
    // itself and its kind becomes Object.
    intp.WriteBack(&toNull, runtime::Box("made"));
    EXPECT_EQ(s[12].kind, SlotKind::Object);
    EXPECT_EQ(runtime::TextOf(intp.ToObject(&toNull)), "made");
    // The slot refers to itself, so following it never reaches a value. It has to end in a managed
    // error and not in an endless loop.
    Slot loop{SlotKind::StackObjectReference, intp.IndexOf(s + 20), 0};
    s[20] = loop;
    EXPECT_THROW(intp.ToObject(s + 20), runtime::ManagedError);
    // List index 1000 is far past the few entries pushed here, so the read must be refused with a
    // managed error.
    Slot wild{SlotKind::Object, 1000, 0};
    EXPECT_THROW(intp.ToObject(&wild), runtime::ManagedError);
}

TEST_F(StackTest, CoercionGivesTheHostObjectOfAnInstance) {
    domain->DefineTypes("Defs", {TypeBuilder("Game", "Hero")});
    InstancePtr hero = domain->Instantiate("Game.Hero");
    Interpreter intp(*domain);
    auto host = std::make_shared<Thing>("adaptor", 0);
    EXPECT_EQ(intp.CoerceToHostType(hero, *thingType),
              runtime::Object(hero));  // its own host object
    // From here on, coercion to a host type gives the attached object, while coercion to the
    // instance's own interpreted type still gives the instance.
    hero->SetCLRInstance(host);
    EXPECT_EQ(intp.CoerceToHostType(hero, *thingType), runtime::Object(host));
    EXPECT_EQ(intp.CoerceToHostType(hero, *domain->GetType("Game.Hero")), runtime::Object(hero));
    auto single = HostType::Create("System.Single");
    // Coercion also converts numbers: a boxed int 3 asked for as System.Single comes back as a
    // boxed 3.0f.
    EXPECT_EQ(runtime::Unbox<float>(intp.CoerceToHostType(runtime::Box(int32_t{3}), *single)),
              3.0f);
}

}  // namespace
}  // namespace interp
