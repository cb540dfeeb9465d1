// Invoking interpreted methods with C++ bodies bound to a loaded assembly and to types defined in
// C++: arguments, results, lookup rules, instances, exceptions and the interpreted call stack.
#include <gtest/gtest.h>

#include <thread>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/interp_fixture.h"
#include "tests/support/thrown.h"

namespace interp {
namespace {

// Each call must give a domain of its own: the first test calls it twice and expects a body bound
// in one domain to be absent from the other.
std::shared_ptr<AppDomain> LoadHot() {
    return testsupport::DomainWith(std::string(QUARN_FIXTURE_ASSEMBLIES) + "/HotUpdateScripts.dll");
}

// Hands back the exception as a value, so a test can look at its type, message and data. The tests
// take an empty result to mean that nothing was thrown.
runtime::ExceptionPtr Caught(const std::function<void()>& fn) {
    return testsupport::Thrown(fn);
}

TEST(Invoke, BoundBodiesRunWithTheirArguments) {
    auto domain = LoadHot();
    // A body is bound by type name, method name and argument count. The method is static, so
    // argument 0 is the first number and there is no instance to reach.
    domain->SetMethodBody("HotUpdateScripts.Program", "Add", 2, MakeBody([](Invocation& c) {
                              return runtime::Box(c.IntArg(0) + c.IntArg(1));
                          }));
    EXPECT_EQ(runtime::Unbox<int32_t>(
                  domain->Invoke("HotUpdateScripts.Program", "Add", nullptr,
                                 {runtime::Box(int32_t{2}), runtime::Box(int32_t{3})})),
              5);
    // Absent type or method (by name and argument count): nothing happens, null comes back.
    EXPECT_EQ(domain->Invoke("HotUpdateScripts.Missing", "Add", nullptr, {}), nullptr);
    // The name exists but takes two arguments, and one was passed. The count is part of the
    // lookup, so this is treated as an absent method.
    EXPECT_EQ(
        domain->Invoke("HotUpdateScripts.Program", "Add", nullptr, {runtime::Box(int32_t{1})}),
        nullptr);
    // Without a bound body a method runs its CIL.
    auto fresh = LoadHot();
    // The same 5 as above, this time from the assembly's own code, since nothing was bound in this
    // second domain.
    EXPECT_EQ(runtime::Unbox<int32_t>(fresh->Invoke("HotUpdateScripts.Program", "Add", nullptr,
                                                     {runtime::Box(int32_t{2}),
                                                      runtime::Box(int32_t{3})})),
              5);
    // A method with neither a bound body nor CIL is a clear error, not a silent no-op.
    domain->DefineTypes("Bare", {TypeBuilder("Bare", "Empty").Method("Run", {}, "System.Void", true)});
    // The method is found, unlike the absent ones above, so the call must throw instead of
    // returning null.
    auto e = Caught([&] { domain->Invoke("Bare.Empty", "Run", nullptr, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.NotImplementedException");
    // Static fields through the type's static instance.
    IMethodPtr setup = domain->GetType("HotUpdateScripts.Program")->GetMethod("SetupGame", 0);
    domain->SetMethodBody(*setup, MakeBody([](Invocation& c) {
        auto& t = static_cast<const ILType&>(*c.Method().DeclaringType());
        // Static fields live in an instance that belongs to the type. The value comes out boxed
        // and must be boxed again to be stored; the field starts at 0, so two calls leave 2.
        int n = *runtime::Unbox<int32_t>(t.StaticInstance()->GetField("StartCount"));
        t.StaticInstance()->SetField("StartCount", runtime::Box(n + 1));
        return runtime::Object();
    }));
    domain->Invoke(*setup, nullptr, {});
    domain->Invoke(*setup, nullptr, {});
    auto& program = static_cast<const ILType&>(*domain->GetType("HotUpdateScripts.Program"));
    EXPECT_EQ(runtime::Unbox<int32_t>(program.StaticInstance()->GetField("StartCount")), 2);
}

TEST(Invoke, MethodsAreFoundUpTheInterpretedBasesOnly) {
    auto domain = LoadHot();
    ITypePtr player = domain->GetType("HotUpdateScripts.Player");
    struct Case {
        const char* name;
        int params;
        const char* declaredBy;  // "" when not found
    };
    const Case cases[] = {
        {"Update", 0, "HotUpdateScripts.Player"},
        {"Awake", 0, "HotUpdateScripts.Player"},  // the override, not the base's
        {"OnTrigger", 1, "HotUpdateScripts.BaseActor"},
        {"OnMove", 2, "HotUpdateScripts.BaseActor"},
        {"OnMove", 1, ""},  // parameter count counts
        {"OnHostCall", 0, "HotUpdateScripts.BaseActor"},
        {"ToString", 0, ""},  // the host base's methods are not searched
        {"Missing", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.params));
        // The declaring type shows where the search ended: OnMove with two parameters is found on
        // BaseActor, while with one it is not found and gives the empty text. ToString has an
        // implementation in the host base, yet the lookup stops before it.
        IMethodPtr m = player->GetMethod(c.name, c.params);
        EXPECT_EQ(m ? m->DeclaringType()->FullName() : std::string(), c.declaredBy);
    }
}

TEST(Invoke, InstancesFieldsCloneAndHostObject) {
    auto domain = LoadHot();
    ITypePtr playerType = domain->GetType("HotUpdateScripts.Player");
    // The parameterless constructor runs its CIL.
    InstancePtr p = domain->Instantiate("HotUpdateScripts.Player");
    ASSERT_TRUE(p);
    // The count includes the fields inherited from the interpreted base, not just those that
    // Player declares.
    EXPECT_EQ(p->FieldCount(), 5);
    // Were the constructor skipped, this would be 0, as the untouched score is.
    EXPECT_EQ(runtime::Unbox<float>(p->GetField("speed")), 1.5f);
    EXPECT_EQ(runtime::Unbox<int64_t>(p->GetField("score")), 0);
    EXPECT_EQ(p->GetField("inventory"), nullptr);
    EXPECT_EQ(p->ToString(), "HotUpdateScripts.Player");
    // The two names differ: ToString gives the interpreted type's name, while TypeName gives one
    // fixed name shared by interpreted instances.
    EXPECT_EQ(p->TypeName(), kInstanceTypeName);
    // With a bound constructor body.
    domain->SetMethodBody(*playerType->GetConstructor(1), MakeBody([](Invocation& c) {
        // Arguments count from zero without the instance, which is reached through ThisInstance.
        c.ThisInstance()->SetField("speed", c.Arg(0));
        return runtime::Object();
    }));
    InstancePtr fast = domain->Instantiate("HotUpdateScripts.Player", {runtime::Box(4.5f)});
    EXPECT_EQ(runtime::Unbox<float>(fast->GetField("speed")), 4.5f);
    // No constructor takes two arguments. Here a failed lookup throws, whereas Invoke by name
    // returns null for a method it cannot find.
    EXPECT_TRUE(Caught([&] {
        domain->Instantiate("HotUpdateScripts.Player", {runtime::Box(1), runtime::Box(2)});
    }));
    // A number of another kind converts to the field's type; a text does not.
    fast->SetField("score", runtime::Box(int32_t{250}));
    // The value was stored from a 32-bit box and reads back as 64 bits, so the conversion happens
    // when the field is set and the field keeps its declared kind.
    EXPECT_EQ(runtime::Unbox<int64_t>(fast->GetField("score")), 250);
    EXPECT_EQ(Caught([&] { fast->SetField("score", runtime::Box("x")); })->TypeName(),
              "System.InvalidCastException");
    // An unknown field name is an error even when the value is null; it is not skipped.
    EXPECT_EQ(Caught([&] { fast->SetField("nope", nullptr); })->TypeName(),
              "System.MissingFieldException");

    fast->SetField("health", runtime::Box(int32_t{7}));
    // The test needs a reference here whose identity can be compared after cloning, so any boxed
    // object serves, whatever type the field declares.
    fast->SetField("inventory", runtime::Box("bag"));
    auto host = runtime::Box("adaptor");
    fast->SetCLRInstance(host);
    // Cloning after the host object is attached shows what is carried over: the fields are, the
    // attached object is not. The copy counts as its own host object and the original keeps its
    // adaptor.
    InstancePtr copy = fast->Clone();
    EXPECT_NE(copy, fast);
    EXPECT_EQ(copy->Type(), fast->Type());
    EXPECT_EQ(runtime::Unbox<int32_t>(copy->GetField("health")), 7);
    EXPECT_EQ(copy->GetField("inventory"), fast->GetField("inventory"));  // references are shared
    EXPECT_TRUE(copy->HostObjectIsSelf());
    EXPECT_EQ(fast->CLRInstance(), host);
    // Numbers are held per instance: writing 1 to the copy must leave 7 in the original.
    copy->SetField("health", runtime::Box(int32_t{1}));
    EXPECT_EQ(runtime::Unbox<int32_t>(fast->GetField("health")), 7);
    // Class instances compare by identity.
    EXPECT_FALSE(copy->Equals(runtime::Object(fast)));
    // An instance equals itself both through its own method and through the runtime's general
    // comparison.
    EXPECT_TRUE(fast->Equals(runtime::Object(fast)));
    EXPECT_TRUE(runtime::Equals(fast, fast));
}

TEST(Invoke, StructsCompareFieldByFieldAndCloneDeep) {
    auto domain = LoadHot();
    // The cast gives access to Instantiate on the type itself; it is valid because Point comes
    // from the loaded assembly and is interpreted.
    auto& point = static_cast<const ILType&>(*domain->GetType("HotUpdateScripts.Shapes.Point"));
    InstancePtr a = point.Instantiate();
    InstancePtr b = point.Instantiate();
    a->SetField("x", runtime::Box(int32_t{3}));
    // x is 3 in one and still 0 in the other, so the two structs differ until the next line sets
    // the same value.
    EXPECT_FALSE(a->Equals(runtime::Object(b)));
    b->SetField("x", runtime::Box(int32_t{3}));
    EXPECT_TRUE(a->Equals(runtime::Object(b)));
    // Equal values must have equal hash codes, or structs could not serve as keys in a hashed
    // collection.
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Field types are given by name and resolve to types already loaded into the same domain, so
    // the assembly must be loaded before this definition is used.
    domain->DefineTypes("Defs", {TypeBuilder("Game", "Line")
                                     .ValueType()
                                     .Field("from", "HotUpdateScripts.Shapes.Point")
                                     .Field("to", "HotUpdateScripts.Shapes.Point")});
    InstancePtr line = domain->Instantiate("Game.Line");
    ASSERT_TRUE(AsInstance(line->GetField("from")));  // struct fields start as zeroed structs
    InstancePtr line2 = line->Clone();
    // Writes 9 into the clone's inner struct. If Clone copied just the reference to it, the
    // original line would read 9 below instead of 0.
    AsInstance(line2->GetField("from"))->SetField("y", runtime::Box(int32_t{9}));
    EXPECT_EQ(runtime::Unbox<int32_t>(AsInstance(line->GetField("from"))->GetField("y")), 0);
}

TEST(Invoke, InterpretedOverridesOfObjectMembers) {
    auto domain = AppDomain::Create();
    domain->DefineTypes(
        "Defs",
        {TypeBuilder("Game", "Card")
             .Field("rank", "System.Int32")
             .Method("ToString", {}, "System.String", false, MakeBody([](Invocation& c) {
                         return runtime::Box("card " +
                                             runtime::TextOf(c.ThisInstance()->GetField("rank")));
                     }),
                     true)
             .Method("Equals", {"System.Object"}, "System.Boolean", false,
                     MakeBody([](Invocation& c) {
                         // An argument that is not an interpreted instance gives an empty result,
                         // and the && then makes the answer false before any field is read.
                         auto other = AsInstance(c.Arg(0));
                         return runtime::Box(
                             other && runtime::TextOf(other->GetField("rank")) ==
                                          runtime::TextOf(c.ThisInstance()->GetField("rank")));
                     }),
                     true)
             .Method("GetHashCode", {}, "System.Int32", false,
                     MakeBody([](Invocation&) { return runtime::Box(int32_t{77}); }), true)});
    InstancePtr a = domain->Instantiate("Game.Card");
    InstancePtr b = domain->Instantiate("Game.Card");
    a->SetField("rank", runtime::Box(int32_t{5}));
    EXPECT_EQ(a->ToString(), "card 5");
    // The runtime's text conversion reaches the same bound body as a direct call does.
    EXPECT_EQ(runtime::TextOf(a), "card 5");
    // The ranks are 5 and the initial 0, so the override answers false; it answers true once both
    // hold 5, though the objects are different.
    EXPECT_FALSE(a->Equals(runtime::Object(b)));
    b->SetField("rank", runtime::Box(int32_t{5}));
    EXPECT_TRUE(runtime::Equals(a, b));
    // The constant can come only from the bound body, which shows that the default hash is not
    // used.
    EXPECT_EQ(a->GetHashCode(), 77);
}

TEST(Invoke, ExceptionsCarryTheInterpretedStack) {
    auto domain = AppDomain::Create();
    // Filled by the Inner body through a captured reference, so it must be declared where it
    // outlives the calls below.
    std::string stackInside;
    domain->DefineTypes(
        "Defs",
        {TypeBuilder("Game", "Flow")
             .Method("Outer", {"System.Int32"}, "System.Void", true, MakeBody([&](Invocation& c) {
                         return c.Domain().Invoke("Game.Flow", "Inner", nullptr, {c.Arg(0)});
                     }))
             .Method("Inner", {"System.Int32"}, "System.Void", true,
                     MakeBody([&](Invocation& c) -> runtime::Object {
                         // The trace is taken while both methods are running, because Outer calls
                         // Inner through the domain on the same thread.
                         stackInside = c.Domain().GetStackTrace(c.Intp());
                         // The argument chooses the outcome: 0 returns normally, 1 throws a
                         // managed exception and 2 a plain C++ one.
                         if (c.IntArg(0) == 1)
                             runtime::Throw("System.InvalidOperationException", "bad move");
                         if (c.IntArg(0) == 2) throw std::out_of_range("index");
                         return nullptr;
                     }))});
    domain->Invoke("Game.Flow", "Outer", nullptr, {runtime::Box(int32_t{0})});
    // The innermost method comes first, with its parameter types, one method to a line and no line
    // break at the end.
    EXPECT_EQ(stackInside, "at Game.Flow.Inner(System.Int32)\nat Game.Flow.Outer(System.Int32)");
    EXPECT_EQ(domain->GetStackTrace(domain->CurrentInterpreter()), "");  // nothing runs now

    auto managed =
        Caught([&] { domain->Invoke("Game.Flow", "Outer", nullptr, {runtime::Box(int32_t{1})}); });
    ASSERT_TRUE(managed);
    EXPECT_EQ(managed->TypeName(), "System.InvalidOperationException");
    EXPECT_EQ(managed->Message(), "bad move");
    // The trace must be recorded before the frames are unwound, for by the time the caller has the
    // exception they are gone. A missing entry makes at() throw, which also fails the test.
    EXPECT_EQ(runtime::TextOf(managed->Data().at("StackTrace")),
              "at Game.Flow.Inner(System.Int32)\nat Game.Flow.Outer(System.Int32)");
    // A C++ exception from a body reaches the caller as a managed one, stack included.
    auto native =
        Caught([&] { domain->Invoke("Game.Flow", "Outer", nullptr, {runtime::Box(int32_t{2})}); });
    ASSERT_TRUE(native);
    // The text of the C++ exception becomes the managed message.
    EXPECT_EQ(native->Message(), "index");
    EXPECT_TRUE(native->Data().count("StackTrace"));
    // The interpreter is clean again after a failure.
    EXPECT_TRUE(domain->CurrentInterpreter().Frames().empty());
    // A failed call must give back its stack slots as well as its frames. Two failures have gone
    // through by now, so a leak of even one slot would leave the top above the base.
    EXPECT_EQ(domain->CurrentInterpreter().Esp(), domain->CurrentInterpreter().StackBase());
}

TEST(Invoke, HandlersSeeTheCallingStackAndCallBack) {
    auto domain = AppDomain::Create();
    auto log = HostType::Create("Test.Log");
    std::string logged;
    // The type is not registered with the domain; the calls below use this method object directly
    // and need no lookup by name.
    IMethodPtr print =
        log->AddMethod({.name = "Print",
                        .parameters = {{"message", "System.Object"}},
                        .isStatic = true,
                        .implementation = [&](Interpreter& intp, Slot* esp, ManagedObjects&,
                                              const IMethod&, bool) {
                            // The stack pointer stands one past the last argument, so the only
                            // parameter is at esp - 1. It must be read before the slot is freed.
                            logged = runtime::TextOf(intp.ToObject(esp - 1)) + "|" +
                                     intp.Domain().GetStackTrace(intp);
                            intp.Free(esp - 1);
                            // The handler returns the new top of the stack. The argument has been
                            // removed and a void method pushes no result, so that is one slot
                            // lower.
                            return esp - 1;
                        }});
    domain->DefineTypes(
        "Defs", {TypeBuilder("Game", "Hero")
                     .Method("Awake", {}, "System.Void", false, MakeBody([&](Invocation& c) {
                                 // The interpreted code calls a host method through the stack.
                                 Interpreter& intp = c.Intp();
                                 // The push returns the raised top, and that value has to go to
                                 // Call: with the old one the handler would read the slot below
                                 // the argument.
                                 Slot* esp = intp.PushObject(intp.Esp(), runtime::Box("hi"));
                                 intp.Call(*print, esp);
                                 return runtime::Object();
                             }))});
    InstancePtr hero = domain->Instantiate("Game.Hero");
    domain->Invoke(*hero->Type()->GetMethod("Awake", 0), hero, {});
    // The trace names Awake but not Print: a host method adds no interpreted frame of its own.
    EXPECT_EQ(logged, "hi|at Game.Hero.Awake()");
    // Host methods invoked from host code marshal their arguments onto the stack.
    domain->Invoke(*print, nullptr, {runtime::Box(int32_t{3})});
    // Nothing interpreted is running in this call, so the part after the bar is empty.
    EXPECT_EQ(logged, "3|");
}

TEST(Invoke, AnAdaptorPassesItsInstanceToInterpretedMethods) {
    auto domain = AppDomain::Create();
    InstancePtr seen;
    domain->DefineTypes(
        "Defs", {TypeBuilder("Game", "Hero")
                     .Method("Awake", {}, "System.Void", false, MakeBody([&](Invocation& c) {
                                 seen = c.ThisInstance();
                                 return runtime::Object();
                             }))});
    InstancePtr hero = domain->Instantiate("Game.Hero");
    // A host object that stands for an interpreted instance. Invoke is given this object and must
    // take the instance from HotInstance before it runs the body.
    struct Host final : runtime::IObject, IAdaptor {
        explicit Host(InstancePtr i) : instance(std::move(i)) {}
        InstancePtr HotInstance() const override { return instance; }
        std::string ToString() const override { return "host"; }
        std::string TypeName() const override { return "Test.Host"; }
        InstancePtr instance;
    };
    domain->Invoke(*hero->Type()->GetMethod("Awake", 0), std::make_shared<Host>(hero), {});
    // The body saw the interpreted instance itself and not the adaptor around it.
    EXPECT_EQ(seen, hero);
    // An instance method without an instance is refused with the exception that managed code would
    // expect.
    EXPECT_EQ(Caught([&] {
                  domain->Invoke(*hero->Type()->GetMethod("Awake", 0), nullptr, {});
              })->TypeName(),
              "System.NullReferenceException");
}

TEST(Invoke, OverrideInvokerFallsBackToTheHostMethod) {
    auto domain = AppDomain::Create();
    int interpreted = 0;
    // The body below captures this same invoker, which is how the nested call can be recognised as
    // coming from within the override.
    OverrideInvoker invoker("ExampleMethod", 0);
    domain->DefineTypes(
        "Defs",
        {TypeBuilder("Game", "Plain"),
         TypeBuilder("Game", "Custom")
             .Method("ExampleMethod", {}, "System.Void", false, MakeBody([&](Invocation& c) {
                         ++interpreted;
                         // Calling the base from the override: the host's own method runs.
                         EXPECT_FALSE(invoker.Invoke(c.Domain(), c.ThisInstance(), {}));
                         return runtime::Object();
                     }),
                     true)});
    // The outer call finds the override, runs it and returns true. The nested call on the same
    // instance returns false, which tells the caller to run the host's method; without that the
    // two would call each other forever.
    EXPECT_TRUE(invoker.Invoke(*domain, domain->Instantiate("Game.Custom"), {}));
    EXPECT_EQ(interpreted, 1);
    OverrideInvoker plain("ExampleMethod", 0);
    // Plain does not declare the method, so false comes back at once and the host's own method
    // applies.
    EXPECT_FALSE(plain.Invoke(*domain, domain->Instantiate("Game.Plain"), {}));
}

TEST(Invoke, DefaultBodyIsWhereAnExecutorPlugsIn) {
    auto domain = LoadHot();
    std::vector<std::string> ran;
    // The default body takes the place of CIL for methods that have no body of their own bound: if
    // the assembly's code ran instead, the list would stay empty.
    domain->SetDefaultMethodBody(MakeBody([&](Invocation& c) {
        ran.push_back(c.Method().ToString());
        return runtime::Object();
    }));
    // The empty object returned by the body reaches the caller as null.
    EXPECT_EQ(domain->Invoke("HotUpdateScripts.Program", "SetupGame", nullptr, {}), nullptr);
    domain->Invoke("HotUpdateScripts.Program", "RunGame", nullptr, {});
    EXPECT_EQ(ran, (std::vector<std::string>{"HotUpdateScripts.Program.SetupGame()",
                                             "HotUpdateScripts.Program.RunGame()"}));
}

TEST(Invoke, EachThreadGetsItsOwnInterpreter) {
    auto domain = AppDomain::Create();
    domain->DefineTypes(
        "Defs",
        {TypeBuilder("Game", "Audio")
             .Method("OnAudioFilterRead", {"System.Int32"}, "System.Int32", true,
                     MakeBody([](Invocation& c) { return runtime::Box(c.IntArg(0) * 2); }))});
    // Asked for on the main thread, before the other one starts, so that there are two addresses
    // to compare.
    Interpreter* mine = &domain->CurrentInterpreter();
    Interpreter* theirs = nullptr;
    int result = 0;
    std::thread t([&] {
        theirs = &domain->CurrentInterpreter();
        result = *runtime::Unbox<int32_t>(domain->Invoke("Game.Audio", "OnAudioFilterRead", nullptr,
                                                         {runtime::Box(int32_t{21})}));
    });
    // Both results are written by the other thread without a lock, so they may be read only after
    // the join.
    t.join();
    // Only the addresses are compared. The thread has ended, so its interpreter is not used
    // through this pointer.
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(result, 42);
}

}  // namespace
}  // namespace interp
