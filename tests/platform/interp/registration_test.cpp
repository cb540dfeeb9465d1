// Precedence of every registration kind: which of two registrations for the same thing wins.
#include <gtest/gtest.h>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace interp {
namespace {

// A handler that pops its operands and pushes its tag as the result.
RedirectionHandler Tagged(std::string tag, int operands) {
    return [tag, operands](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod&, bool) {
        for (int i = 1; i <= operands; ++i) intp.Free(esp - i);
        return intp.PushObject(esp - operands, runtime::Box(tag));
    };
}

// The same as a plain function; its state is the tag.
DirectHandler TaggedDirect(const std::string& tag) {
    return {[](void* state, Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod&, bool) {
                return intp.PushObject(esp, runtime::Box(*static_cast<const std::string*>(state)));
            },
            const_cast<std::string*>(&tag)};
}
const std::string kDirect = "direct";
const std::string kLater = "later direct";

std::string CallTag(AppDomain& domain, const IMethod& m) {
    return runtime::TextOf(domain.Invoke(m, nullptr, {}));
}

std::string ExceptionType(const std::function<void()>& fn) {
    return testsupport::ThrownType(fn);
}

struct Fixture {
    std::shared_ptr<AppDomain> domain = AppDomain::Create();
    std::shared_ptr<HostType> host = HostType::Create("Test.Api");
    IMethodPtr plain = host->AddMethod({.name = "Plain",
                                        .returnType = "System.String",
                                        .isStatic = true,
                                        .implementation = Tagged("own", 0)});
    IMethodPtr generic = host->AddMethod({.name = "Make",
                                          .returnType = "System.String",
                                          .isStatic = true,
                                          .genericParameterCount = 1,
                                          .implementation = Tagged("own", 0)});
    ITypePtr intType = HostType::Create("System.Int32");
    ITypePtr strType = HostType::Create("System.String");
};

TEST(Registration, MethodRedirections) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> registerAll;
        std::function<const IMethod&(Fixture&)> called;
        const char* runs;
    };
    const std::vector<Case> cases = {
        {"none registered: the method's own implementation", [](Fixture&) {},
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "own"},
        {"first registration kept",
         [](Fixture& f) {
             EXPECT_TRUE(f.domain->RegisterCLRMethodRedirection(f.plain, Tagged("first", 0)));
             EXPECT_FALSE(f.domain->RegisterCLRMethodRedirection(f.plain, Tagged("second", 0)));
         },
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "first"},
        {"a null method is ignored",
         [](Fixture& f) {
             EXPECT_FALSE(f.domain->RegisterCLRMethodRedirection(nullptr, Tagged("x", 0)));
         },
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "own"},
        {"constructed call takes the definition's handler first",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({f.intType}),
                                                    Tagged("constructed", 0));
             f.domain->RegisterCLRMethodRedirection(f.generic, Tagged("definition", 0));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.intType}); },
         "definition"},
        {"definition's handler serves every type argument",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic, Tagged("definition", 0));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.strType}); },
         "definition"},
        {"without a definition handler, the constructed method's own",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({f.intType}),
                                                    Tagged("constructed", 0));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.intType}); },
         "constructed"},
        {"an interpreted type argument reaches the instance-type form's handler",
         [](Fixture& f) {
             f.domain->DefineTypes("Defs", {TypeBuilder("Game", "Msg")});
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({InstanceType()}),
                                                    Tagged("instance form", 0));
         },
         [](Fixture& f) -> const IMethod& {
             return *f.generic->MakeGenericMethod({f.domain->GetType("Game.Msg")});
         },
         "instance form"},
        {"a constructed handler does not serve other arguments",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({f.intType}),
                                                    Tagged("constructed", 0));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.strType}); },
         "own"},
        {"a plain function kept over a later handler of either form",
         [](Fixture& f) {
             EXPECT_TRUE(f.domain->RegisterCLRMethodRedirection(f.plain, TaggedDirect(kDirect)));
             EXPECT_FALSE(f.domain->RegisterCLRMethodRedirection(f.plain, Tagged("second", 0)));
             EXPECT_FALSE(f.domain->RegisterCLRMethodRedirection(f.plain, TaggedDirect(kLater)));
         },
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "direct"},
        {"a handler kept over a later plain function",
         [](Fixture& f) {
             EXPECT_TRUE(f.domain->RegisterCLRMethodRedirection(f.plain, Tagged("first", 0)));
             EXPECT_FALSE(f.domain->RegisterCLRMethodRedirection(f.plain, TaggedDirect(kDirect)));
         },
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "first"},
        {"a plain function on a definition serves its constructed calls",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({f.intType}),
                                                    Tagged("constructed", 0));
             f.domain->RegisterCLRMethodRedirection(f.generic, TaggedDirect(kDirect));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.intType}); },
         "direct"},
        {"a registration after calls that ran the own implementation is what later calls run",
         [](Fixture& f) {
             EXPECT_EQ(CallTag(*f.domain, *f.plain), "own");
             f.domain->RegisterCLRMethodRedirection(f.plain, TaggedDirect(kDirect));
         },
         [](Fixture& f) -> const IMethod& { return *f.plain; }, "direct"},
        {"a definition's registration after a constructed call reaches the next call",
         [](Fixture& f) {
             f.domain->RegisterCLRMethodRedirection(f.generic->MakeGenericMethod({f.intType}),
                                                    TaggedDirect(kDirect));
             EXPECT_EQ(CallTag(*f.domain, *f.generic->MakeGenericMethod({f.intType})), "direct");
             f.domain->RegisterCLRMethodRedirection(f.generic, Tagged("definition", 0));
         },
         [](Fixture& f) -> const IMethod& { return *f.generic->MakeGenericMethod({f.intType}); },
         "definition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.registerAll(f);
        EXPECT_EQ(CallTag(*f.domain, c.called(f)), c.runs);
        // Called again: what the first call found is what it still runs.
        EXPECT_EQ(CallTag(*f.domain, c.called(f)), c.runs);
        // The table answers the kept registration in the handler form as well.
        if (const RedirectionHandler* h = f.domain->FindRedirection(c.called(f))) {
            Interpreter intp(*f.domain);
            Slot* base = intp.StackBase();
            (*h)(intp, base, intp.Objects(), c.called(f), false);
            EXPECT_EQ(runtime::TextOf(intp.ToObject(base)), c.runs);
        }
    }
}

TEST(Registration, HostMethodsWithAPlainFunction) {
    Fixture f;
    IMethodPtr m = f.host->AddMethod(
        {.name = "Direct", .returnType = "System.String", .isStatic = true,
         .direct = TaggedDirect(kDirect)});
    EXPECT_TRUE(static_cast<const HostMethod&>(*m).Implementation());  // also in handler form
    EXPECT_EQ(CallTag(*f.domain, *m), "direct");
    IMethodPtr both = f.host->AddMethod({.name = "Both",
                                         .returnType = "System.String",
                                         .isStatic = true,
                                         .implementation = Tagged("own", 0),
                                         .direct = TaggedDirect(kDirect)});
    EXPECT_EQ(CallTag(*f.domain, *both), "direct");
    f.domain->RegisterCLRMethodRedirection(both, Tagged("redirected", 0));
    EXPECT_EQ(CallTag(*f.domain, *both), "redirected");
}

TEST(Registration, ConstructedMethodsCarryTheirArguments) {
    Fixture f;
    IMethodPtr a = f.generic->MakeGenericMethod({f.intType});
    EXPECT_EQ(a, f.generic->MakeGenericMethod({f.intType}));  // one handle per argument list
    EXPECT_NE(a, f.generic->MakeGenericMethod({f.strType}));
    EXPECT_TRUE(a->IsGenericInstance());
    EXPECT_EQ(a->GenericDefinition(), f.generic.get());
    EXPECT_EQ(a->GenericArguments()[0], f.intType);
    EXPECT_EQ(a->ToString(), "Test.Api.Make<System.Int32>()");
    std::string seen;
    f.domain->RegisterCLRMethodRedirection(
        f.generic, [&](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod& m, bool) {
            seen = m.GenericArguments().at(0)->FullName();
            return intp.PushObject(esp, nullptr);
        });
    f.domain->Invoke(*a, nullptr, {});
    EXPECT_EQ(seen, "System.Int32");
    EXPECT_EQ(ExceptionType([&] { a->MakeGenericMethod({f.intType}); }),
              "System.InvalidOperationException");
    EXPECT_EQ(ExceptionType([&] { f.generic->MakeGenericMethod({}); }), "System.ArgumentException");
}

TEST(Registration, DefaultInstanceFactories) {
    Fixture f;
    auto nullable = HostType::Create("System.Nullable`1<System.Boolean>", {.isValueType = true});
    EXPECT_EQ(f.domain->CreateDefaultInstance(*nullable), nullptr);
    EXPECT_TRUE(
        f.domain->RegisterCLRCreateDefaultInstance(nullable, [] { return runtime::Box("first"); }));
    EXPECT_FALSE(f.domain->RegisterCLRCreateDefaultInstance(nullable,
                                                            [] { return runtime::Box("second"); }));
    EXPECT_EQ(runtime::TextOf(f.domain->CreateDefaultInstance(*nullable)), "first");
    EXPECT_EQ(runtime::Unbox<int32_t>(f.domain->CreateDefaultInstance(*f.intType)), 0);
    // An interpreted field of that type starts with the factory's value.
    f.domain->DefineTypes(
        "Defs", {TypeBuilder("Game", "Holder").Field("flag", "System.Nullable`1<System.Boolean>")});
    f.domain->RegisterHostType(nullable);
    InstancePtr h = f.domain->Instantiate("Game.Holder");
    EXPECT_EQ(runtime::TextOf(h->GetField("flag")), "first");
}

TEST(Registration, DelegateSignaturesAndConverters) {
    Fixture f;
    DelegateManager& d = f.domain->GetDelegateManager();
    EXPECT_TRUE(d.RegisterMethodDelegate({"System.String"}));
    EXPECT_FALSE(d.RegisterMethodDelegate({"System.String"}));  // again: nothing new
    EXPECT_TRUE(d.RegisterFunctionDelegate({"System.String"}, "System.Boolean"));
    EXPECT_FALSE(d.RegisterFunctionDelegate({"System.String"}, "System.Boolean"));
    EXPECT_TRUE(d.RegisterFunctionDelegate({"System.String"},
                                           "System.Int32"));  // another result: another shape
    EXPECT_EQ(d.SignatureCount(), 3u);
    EXPECT_TRUE(d.HasSignature({false, {}, {}}));  // the parameterless action is known by itself

    // An interpreted predicate handed to host code as a "Predicate<string>".
    f.domain->DefineTypes("Defs", {TypeBuilder("Game", "Rules")
                                       .Method("IsLong", {"System.String"}, "System.Boolean", true,
                                               MakeBody([](Invocation& c) {
                                                   return runtime::Box(c.StringArg(0).size() > 3);
                                               }))
                                       .Method("Count", {"System.Int64"}, "System.Void", true)});
    IMethodPtr isLong = f.domain->GetType("Game.Rules")->GetMethod("IsLong", 1);
    std::vector<std::string> used;
    auto converter = [&used](std::string tag) {
        return [&used, tag](const runtime::Object& dele) -> runtime::Object {
            used.push_back(tag);
            return dele;  // a real converter wraps it in the target type
        };
    };
    d.RegisterDelegateConvertor("System.Predicate`1<System.String>", converter("project"));
    d.RegisterDelegateConvertor("System.Predicate`1<System.String>",
                                converter("framework"));  // replaces
    runtime::Object pred = d.CreateDelegate("System.Predicate`1<System.String>", isLong, nullptr);
    EXPECT_EQ(used, std::vector<std::string>{"framework"});
    auto* dele = dynamic_cast<const Delegate*>(pred.get());
    ASSERT_TRUE(dele);
    EXPECT_EQ(runtime::Unbox<bool>(dele->Invoke({runtime::Box("longer")})), true);
    EXPECT_EQ(runtime::Unbox<bool>(dele->Invoke({runtime::Box("no")})), false);
    // The shape's own delegate type needs no converter; others do; unregistered shapes fail.
    EXPECT_TRUE(d.CreateDelegate("System.Func<System.String,System.Boolean>", isLong, nullptr));
    EXPECT_EQ(ExceptionType([&] { d.CreateDelegate("Other.Callback", isLong, nullptr); }),
              "System.Collections.Generic.KeyNotFoundException");
    IMethodPtr count = f.domain->GetType("Game.Rules")->GetMethod("Count", 1);
    EXPECT_EQ(ExceptionType([&] { d.CreateDelegate("", count, nullptr); }),
              "System.Collections.Generic.KeyNotFoundException");
}

class Adaptor final : public CrossBindingAdaptor {
public:
    Adaptor(std::vector<ITypePtr> bases, std::string tag)
        : bases_(std::move(bases)), tag_(std::move(tag)) {}
    ITypePtr BaseHostType() const override { return bases_.size() == 1 ? bases_[0] : nullptr; }
    std::vector<ITypePtr> BaseHostTypes() const override {
        return bases_.size() == 1 ? std::vector<ITypePtr>{} : bases_;
    }
    ITypePtr AdaptorType() const override { return HostType::Create("Test.Adaptor"); }
    runtime::Object CreateHostInstance(AppDomain&, const InstancePtr& instance) const override;

private:
    std::vector<ITypePtr> bases_;
    std::string tag_;
};

class AdaptorObject final : public runtime::IObject, public IAdaptor {
public:
    AdaptorObject(std::string t, const InstancePtr& i) : tag(std::move(t)), instance(i) {}
    InstancePtr HotInstance() const override { return instance.lock(); }
    std::string ToString() const override { return tag; }
    std::string TypeName() const override { return "Test.Adaptor"; }
    std::string tag;
    std::weak_ptr<Instance> instance;
};

runtime::Object Adaptor::CreateHostInstance(AppDomain&, const InstancePtr& instance) const {
    return std::make_shared<AdaptorObject>(tag_, instance);
}

TEST(Registration, CrossBindingAdaptors) {
    Fixture f;
    auto behaviour = HostType::Create("Test.Behaviour");
    auto enumerator = HostType::Create("System.Collections.IEnumerator", {.isInterface = true});
    auto disposable = HostType::Create("System.IDisposable", {.isInterface = true});
    f.domain->RegisterCrossBindingAdaptor(
        std::make_shared<Adaptor>(std::vector<ITypePtr>{behaviour}, "first"));
    // A second adaptor for the same base is refused; an adaptor after it still registers.
    EXPECT_EQ(ExceptionType([&] {
                  f.domain->RegisterCrossBindingAdaptor(
                      std::make_shared<Adaptor>(std::vector<ITypePtr>{behaviour}, "second"));
              }),
              "System.Exception");
    f.domain->RegisterCrossBindingAdaptor(
        std::make_shared<Adaptor>(std::vector<ITypePtr>{enumerator, disposable}, "routine"));
    EXPECT_EQ(ExceptionType([&] {
                  f.domain->RegisterCrossBindingAdaptor(
                      std::make_shared<Adaptor>(std::vector<ITypePtr>{}, "none"));
              }),
              "System.ArgumentException");
    // Same name, other descriptor object: still the same base.
    EXPECT_EQ(ExceptionType([&] {
                  f.domain->RegisterCrossBindingAdaptor(std::make_shared<Adaptor>(
                      std::vector<ITypePtr>{HostType::Create("System.IDisposable")}, "again"));
              }),
              "System.Exception");

    f.domain->DefineTypes("Defs",
                          {TypeBuilder("Game", "Hero").Base("Test.Behaviour"),
                           TypeBuilder("Game", "Boss").Base("Game.Hero"),
                           TypeBuilder("Game", "Walk").Interface("System.Collections.IEnumerator"),
                           TypeBuilder("Game", "Plain")});
    InstancePtr boss = f.domain->Instantiate("Game.Boss");
    auto host = std::dynamic_pointer_cast<const AdaptorObject>(boss->CLRInstance());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->tag, "first");
    EXPECT_EQ(HotInstanceOf(boss->CLRInstance()), boss);
    EXPECT_EQ(runtime::TextOf(f.domain->Instantiate("Game.Walk")->CLRInstance()), "routine");
    auto& heroType = static_cast<const ILType&>(*f.domain->GetType("Game.Hero"));
    EXPECT_EQ(f.domain->ReflectionBaseType(heroType)->FullName(), "Test.Adaptor");
    auto& bossType = static_cast<const ILType&>(*f.domain->GetType("Game.Boss"));
    EXPECT_EQ(f.domain->ReflectionBaseType(bossType)->FullName(), "Game.Hero");
    InstancePtr plain = f.domain->Instantiate("Game.Plain");
    EXPECT_EQ(f.domain->ReflectionBaseType(*plain->Type())->FullName(), "System.Object");
    EXPECT_EQ(plain->CLRInstance(), runtime::Object(plain));
    // Instantiate() of the type itself makes no host object.
    auto& hero = static_cast<const ILType&>(*f.domain->GetType("Game.Hero"));
    InstancePtr bare = hero.Instantiate();
    EXPECT_TRUE(bare->HostObjectIsSelf());
}

class CountingBinder final : public ValueTypeBinderOf<int> {
public:
    explicit CountingBinder(int& installs) : installs_(installs) {}
    int FieldCount() const override { return 1; }
    void CopyValueTypeToStack(const int& v, Slot* header, ManagedObjects&) override {
        header[-1] = Slot::Int(v);
    }
    void AssignFromStack(int& v, const Slot* header, ManagedObjects&) override {
        v = header[-1].value;
    }
    void RegisterCLRRedirection(AppDomain&) override { ++installs_; }

private:
    int& installs_;
};

TEST(Registration, ValueTypeBinders) {
    Fixture f;
    auto qn = HostType::Create("Test.QnInt", {.isValueType = true});
    int firstInstalls = 0, secondInstalls = 0;
    auto first = std::make_shared<CountingBinder>(firstInstalls);
    EXPECT_TRUE(f.domain->RegisterValueTypeBinder(qn, first));
    EXPECT_FALSE(
        f.domain->RegisterValueTypeBinder(qn, std::make_shared<CountingBinder>(secondInstalls)));
    EXPECT_EQ(firstInstalls, 1);   // installs its redirections at once
    EXPECT_EQ(secondInstalls, 0);  // a refused binder installs nothing
    EXPECT_EQ(f.domain->FindValueTypeBinder(*qn), first.get());
    EXPECT_EQ(first->Domain(), f.domain.get());
    EXPECT_EQ(first->CLRType(), qn);
    EXPECT_FALSE(f.domain->RegisterValueTypeBinder(nullptr, first));
}

TEST(Registration, GeneratedBindingsRunAfterRegistrarsAndLoseToThem) {
    Fixture f;
    // A registrar's redirection comes first...
    f.domain->RegisterCLRMethodRedirection(f.plain, Tagged("registrar", 0));
    EXPECT_FALSE(f.domain->InitializeGeneratedBindings());  // no bindings class yet

    // ...then the generated bindings class registers its own for the same method and another.
    auto bindings = HostType::Create(kGeneratedBindingsClass);
    IMethodPtr other =
        f.host->AddMethod({.name = "Other", .returnType = "System.String", .isStatic = true});
    AppDomain* seenDomain = nullptr;
    bindings->AddMethod(
        {.name = "Initialize",
         .parameters = {{"app", "interp.AppDomain"}},
         .isStatic = true,
         .implementation = [&](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod&,
                               bool) {
             auto domain = std::dynamic_pointer_cast<const AppDomain>(intp.ToObject(esp - 1));
             seenDomain = const_cast<AppDomain*>(domain.get());
             intp.Free(esp - 1);
             seenDomain->RegisterCLRMethodRedirection(f.plain, Tagged("generated", 0));
             seenDomain->RegisterCLRMethodRedirection(other, Tagged("generated", 0));
             return esp - 1;
         }});
    f.domain->RegisterHostType(bindings);
    EXPECT_TRUE(f.domain->InitializeGeneratedBindings());
    EXPECT_EQ(seenDomain, f.domain.get());
    EXPECT_EQ(CallTag(*f.domain, *f.plain), "registrar");
    EXPECT_EQ(CallTag(*f.domain, *other), "generated");
}

}  // namespace
}  // namespace interp
