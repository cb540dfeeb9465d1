// The framework part of the surface: logging, the life-cycle dispatcher, the main-thread queue,
// the hot-object helpers, observable values, localisation, asset loading, the dialog box and the
// package update of the updater component.
#include <map>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "bundles/AssetMgr.h"
#include "host/core/Log.h"
#include "host/update/Updater.h"
#include "platform/engine/coroutine.h"
#include "platform/engine/ui.h"
#include "platform/interp/corlib/corlib_tasks.h"
#include "platform/interp/domain/executor.h"
#include "platform/interp/domain/type_object.h"
#include "platform/runtime/guid.h"
#include "services/core/BindableProperty.h"
#include "services/core/LifeCycleMgr.h"
#include "services/core/Localization.h"
#include "services/core/LocalizedText.h"
#include "services/core/Loom.h"
#include "services/core/MessageBox.h"
#include "services/core/TimeMgr.h"
#include "services/core/Tools.h"

namespace Quarn::Bindings {

namespace {

// Builds a TypeSpec for each framework class, pairing textual managed signatures with lambdas that
// unpack a Call, run the C++ service and wrap the outcome in a Ret. Delegates become
// std::functions on the way in, while engine objects, tasks and result records come back as
// managed objects or small wrappers. DescribeFramework gathers the specs, and the lambdas run
// later, once per call from interpreted code. The names below are initialised dynamically, so
// DescribeFramework must not be called from another unit's static initialiser.
const std::string kVoid = "System.Void", kString = "System.String", kFloat = "System.Single",
                  kInt = "System.Int32", kBool = "System.Boolean", kObject = "System.Object",
                  kType = "System.Type", kAction = "System.Action";
const std::string kEngineObject = engine::ManagedTypeName("Object");
const std::string kGo = engine::ManagedTypeName("SceneObject");
const std::string kScript = engine::ManagedTypeName("ScriptBehaviour");
const std::string kBehaviourName = engine::ManagedTypeName("Behaviour");
const std::string kTask = "System.Threading.Tasks.Task";
const std::string kOperation = engine::ManagedTypeName("AsyncOperation");

TypeSpec LogType() {
    using Quarn::Core::Log;
    // The argument goes to Log as the object itself, not as text, so turning it into a message is
    // left to Log.
    TypeSpec s{.name = "Quarn.Core.Log"};
    // The logging redirections take these over and add the interpreted stack.
    s.Static("Print", {kObject}, kVoid, [](Call& c) {
        Log::Print(c.Arg(0));
        return Ret();
    });
    s.Static("PrintWarning", {kObject}, kVoid, [](Call& c) {
        Log::PrintWarning(c.Arg(0));
        return Ret();
    });
    s.Static("PrintError", {kObject}, kVoid, [](Call& c) {
        Log::PrintError(c.Arg(0));
        return Ret();
    });
    return s;
}

// Turns a managed Func<bool> into a C++ predicate. A null delegate gives an empty std::function,
// so the receiver can tell "no condition" from one that answers false. The lambda holds its own
// reference to the delegate, which keeps it alive for as long as the predicate is stored.
std::function<bool()> Condition(const runtime::Object& dele) {
    if (!dele) return nullptr;
    return [dele] {
        auto* d = dynamic_cast<const interp::Delegate*>(dele.get());
        // The type is tested when the predicate runs, not when it is made, so an object that is no
        // interpreted delegate is accepted at registration and throws at the first evaluation.
        if (!d) Call::ThrowCast();
        // A result that does not unbox to a bool counts as false.
        return runtime::Unbox<bool>(d->Invoke({})).value_or(false);
    };
}

TypeSpec LifeCycleMgrType() {
    using Quarn::Core::LifeCycleMgr;
    TypeSpec s{.name = "Quarn.Core.LifeCycleMgr", .baseName = kScript};
    s.Get(
        "Instance", "Quarn.Core.LifeCycleMgr",
        [](Call&) { return Ret::Engine(LifeCycleMgr::Instance()); }, true);
    s.Method("AddUpdateTask", {kAction}, "System.Guid", [](Call& c) {
        return Ret(runtime::Box(c.SelfEngine<LifeCycleMgr>()->AddUpdateTask(Action0(c.Arg(0)))));
    });
    // Shares its name with the overload above and differs only in the parameter list. Passing null
    // for the second argument is allowed and reaches AddUpdateTask as an empty predicate.
    s.Method("AddUpdateTask", {kAction, "System.Func`1<System.Boolean>"}, "System.Guid",
             [](Call& c) {
                 return Ret(runtime::Box(c.SelfEngine<LifeCycleMgr>()->AddUpdateTask(
                     Action0(c.Arg(0)), Condition(c.Arg(1)))));
             });
    // The three removals take a plain object and hand it on unconverted; the method name alone
    // decides whether the update, late update or fixed update side is addressed.
    s.Method("RemoveUpdateItem", {kObject}, kVoid, [](Call& c) {
        c.SelfEngine<LifeCycleMgr>()->RemoveUpdateItem(c.Arg(0));
        return Ret();
    });
    s.Method("RemoveLateUpdateItem", {kObject}, kVoid, [](Call& c) {
        c.SelfEngine<LifeCycleMgr>()->RemoveLateUpdateItem(c.Arg(0));
        return Ret();
    });
    s.Method("RemoveFixedUpdateItem", {kObject}, kVoid, [](Call& c) {
        c.SelfEngine<LifeCycleMgr>()->RemoveFixedUpdateItem(c.Arg(0));
        return Ret();
    });
    return s;
}

TypeSpec LoomType() {
    using Quarn::Core::Loom;
    TypeSpec s{.name = "Quarn.Core.Loom"};
    s.Static("QueueOnMainThread", {kAction, kFloat}, kVoid, [](Call& c) {
        Loom::QueueOnMainThread(Action0(c.Arg(0)), c.Float(1));
        return Ret();
    });
    // The form with a parameter: the object given here travels through Loom and comes back as p
    // when the action runs, so it is not captured in the lambda.
    s.Static("QueueOnMainThread", {"System.Action`1<System.Object>", kObject, kFloat}, kVoid,
             [](Call& c) {
                 runtime::Object dele = c.Arg(0);
                 std::function<void(const runtime::Object&)> action;
                 // Wrapping happens only for a non-null delegate; otherwise the function stays
                 // empty and Loom can see that there is no action. The copy of dele keeps the
                 // delegate alive while the work is queued.
                 if (dele) action = [dele](const runtime::Object& p) { CallDelegate(dele, {p}); };
                 Loom::QueueOnMainThread(action, c.Arg(1), c.Float(2));
                 return Ret();
             });
    s.Static("Activate", {}, kVoid, [](Call&) {
        Loom::Activate();
        return Ret();
    });
    s.Static("Deactivate", {}, kVoid, [](Call&) {
        Loom::Deactivate();
        return Ret();
    });
    return s;
}

// Widens interpreted instances to plain objects, because the members that use this declare
// System.Object[] as their return type. The array holds the same instances, not copies.
runtime::Object Instances(const std::vector<interp::InstancePtr>& found) {
    return ObjectArray(kObject, std::vector<runtime::Object>(found.begin(), found.end()));
}

// Fetches a scene object argument that has to exist. Throwing here on null is what lets the
// callers dereference the result without a test of their own.
std::shared_ptr<engine::SceneObject> SceneObjectArg(const Call& c, size_t i) {
    auto go = c.Engine<engine::SceneObject>(i);
    if (!go) Call::ThrowDead();
    return go;
}

// The interpreter's descriptor of an interpreted type, as interpreted code holds it.
class ILTypeBox final : public runtime::IObject {
public:
    // Used in three places that have to agree: the name the box reports, the name of the spec in
    // ILTypeType, and the return type of GetHotILType.
    static constexpr const char* kName = "interp.ILType";
    explicit ILTypeBox(std::shared_ptr<interp::ILType> t) : type(std::move(t)) {}
    std::string ToString() const override { return type->FullName(); }
    std::string TypeName() const override { return kName; }
    // GetHotILType makes a new box on every successful call, so two boxes compare equal when they
    // hold the same ILType object, not when they are the same box.
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const ILTypeBox*>(&other);
        return o && o->type == type;
    }
    std::shared_ptr<interp::ILType> type;
};

TypeSpec ILTypeType() {
    TypeSpec s{.name = ILTypeBox::kName};
    // Copies the shared pointer out of the box, so the type stays alive for the duration of the
    // call.
    auto self = [](const Call& c) { return c.SelfAs<ILTypeBox>()->type; };
    s.Get("FullName", kString, [self](Call& c) { return Ret(self(c)->FullName()); });
    s.Get("Name", kString, [self](Call& c) { return Ret(self(c)->Name()); });
    s.Get("ReflectionType", kType, [self](Call& c) { return Ret(interp::TypeObject(self(c))); });
    s.Method("ToString", {}, kString, [self](Call& c) { return Ret(self(c)->FullName()); });
    return s;
}

// One parameter of an interpreted method, as the runtime's reflection describes it.
class ParameterBox final : public runtime::IObject {
public:
    static constexpr const char* kName = "System.Reflection.ParameterInfo";
    // The position counts from zero and is supplied by the caller, which knows where the parameter
    // stands in its method; see GetHotMethodParams.
    ParameterBox(interp::Parameter p, int32_t at, interp::ITypePtr t)
        : parameter(std::move(p)), position(at), type(std::move(t)) {}
    std::string ToString() const override { return parameter.typeName + " " + parameter.name; }
    std::string TypeName() const override { return kName; }
    interp::Parameter parameter;
    int32_t position;
    interp::ITypePtr type;  // null when the domain does not know it
};

TypeSpec ParameterType() {
    TypeSpec s{.name = ParameterBox::kName};
    s.Get("Name", kString, [](Call& c) { return Ret(c.SelfAs<ParameterBox>()->parameter.name); });
    s.Get("Position", kInt, [](Call& c) { return Ret(c.SelfAs<ParameterBox>()->position); });
    // The type may be null here; it is passed to TypeObject as it is, whereas Name and ToString
    // still work from the text in the parameter.
    s.Get("ParameterType", kType,
          [](Call& c) { return Ret(interp::TypeObject(c.SelfAs<ParameterBox>()->type)); });
    s.Method("ToString", {}, kString,
             [](Call& c) { return Ret(c.SelfAs<ParameterBox>()->ToString()); });
    return s;
}

// The adaptors among the behaviours, each as interpreted code sees it where that is a behaviour
// (an interpreted behaviour's instance), else the adaptor itself (one standing for a class that
// is no behaviour).
runtime::Object BehaviourAdapters(interp::AppDomain& domain) {
    // Null when the domain does not know the behaviour type. The test in the loop then holds for
    // every interpreted instance, so each of those is listed as its adaptor.
    auto behaviour = domain.GetType(kBehaviourName);
    std::vector<runtime::Object> items;
    for (const auto& adaptor : Quarn::Core::Tools::GetAllBehaviourAdapters()) {
        runtime::Object seen = Seen(adaptor);
        auto instance = interp::AsInstance(seen);
        // Three cases arise: a view that is no interpreted instance is kept, an instance
        // assignable to the behaviour type is kept, and any other instance is swapped for its
        // adaptor. The swap keeps objects that are not behaviours out of a list declared to hold
        // behaviours.
        if (instance && !(behaviour && instance->Type()->CanAssignTo(*behaviour))) {
            seen = engine::ToManaged(adaptor);
        }
        items.push_back(std::move(seen));
    }
    return interp::NewList(behaviour, items);
}

TypeSpec ToolsType() {
    using Quarn::Core::Tools;
    TypeSpec s{.name = "Quarn.Core.Tools"};
    s.Static("GetSceneObject", {kObject}, kGo,
             [](Call& c) { return Ret::Engine(Tools::GetSceneObject(c.Arg(0))); });
    // Components can be looked up by type name here or by a Type object in the later overload;
    // both return the matches as an object array.
    s.Static("GetHotComponent", {kGo, kString}, "System.Object[]", [](Call& c) {
        return Ret(Instances(Tools::GetHotComponent(*SceneObjectArg(c, 0), c.Str(1))));
    });
    s.Static("GetHotComponentInChildren", {kGo, kString}, "System.Object[]", [](Call& c) {
        return Ret(Instances(Tools::GetHotComponentInChildren(*SceneObjectArg(c, 0), c.Str(1))));
    });
    s.Static("DestroyHotComponent", {kGo, kObject}, kVoid, [](Call& c) {
        Tools::DestroyHotComponent(*SceneObjectArg(c, 0), c.Arg(1));
        return Ret();
    });
    s.Static("HasHotType", {kString}, kBool,
             [](Call& c) { return Ret(Tools::HasHotType(c.Str(0))); });
    s.Static("GetHotInstance", {kString}, kObject,
             [](Call& c) { return Ret(runtime::Object(Tools::GetHotInstance(c.Str(0)))); });
    s.Static("InvokeHotMethod", {kString, kString}, kObject,
             [](Call& c) { return Ret(Tools::InvokeHotMethod(c.Str(0), c.Str(1))); });
    // The managed argument array is unpacked into separate C++ arguments by ArrayItems, while the
    // third argument is passed on as a single object.
    s.Static(
        "InvokeHotMethod", {kString, kString, kObject, "System.Object[]"}, kObject, [](Call& c) {
            return Ret(Tools::InvokeHotMethod(c.Str(0), c.Str(1), c.Arg(2), ArrayItems(c.Arg(3))));
        });
    s.Static("CanAssignTo", {kObject, kType}, kBool, [](Call& c) {
        // Both arguments are dereferenced or passed on below, so a null in either place throws
        // first.
        if (!c.Arg(0) || !c.Arg(1)) Call::ThrowDead();
        auto domain = Tools::Domain();
        // The target type is found again by the text of the Type object, not through TypeOf as in
        // the neighbouring members. With no domain, or a name the domain does not know, a null
        // type pointer goes to Tools::CanAssignTo, which gives the answer.
        auto type = domain ? domain->GetType(c.Arg(1)->ToString()) : nullptr;
        return Ret(Tools::CanAssignTo(c.Arg(0), type.get()));
    });
    // An argument that is not an interpreted instance, null included, gives null instead of an
    // exception.
    s.Static("FindSceneObjectForHotClass", {kObject}, kGo, [](Call& c) {
        auto instance = interp::AsInstance(c.Arg(0));
        return instance ? Ret::Engine(Tools::FindSceneObjectForHotClass(instance)) : Ret(nullptr);
    });
    s.Static("GetHotComponent", {kGo, kType}, "System.Object[]", [](Call& c) {
        auto type = interp::TypeOf(c.Arg(1));
        // TypeOf gives null when the argument yields no interpreter type, and type is dereferenced
        // below, so the call throws here. The other members that take a Type repeat this guard.
        if (!type) Call::ThrowDead();
        return Ret(Instances(Tools::GetHotComponent(*SceneObjectArg(c, 0), *type)));
    });
    s.Static("GetHotType", {kString}, kType,
             [](Call& c) { return Ret(interp::TypeObject(Tools::GetHotType(c.Str(0)))); });
    s.Static("IsQnBehaviourType", {kType}, kBool, [](Call& c) {
        auto type = interp::TypeOf(c.Arg(0));
        if (!type) Call::ThrowDead();
        return Ret(Tools::IsQnBehaviourType(*type));
    });
    s.Static("IsQnBehaviourType", {kString}, kBool,
             [](Call& c) { return Ret(Tools::IsQnBehaviourType(c.Str(0))); });
    s.Static("GetInstanceFromSceneObject", {kType, kObject}, kObject, [](Call& c) {
        auto type = interp::TypeOf(c.Arg(0));
        if (!type) Call::ThrowDead();
        return Ret(Tools::GetInstanceFromSceneObject(*type, c.Arg(1)));
    });
    s.Static("ConvertSimpleType", {kObject, kType}, kObject, [](Call& c) {
        auto type = interp::TypeOf(c.Arg(1));
        if (!type) Call::ThrowDead();
        // Only the full name of the target type reaches the conversion, so two types with the same
        // full name are treated alike.
        return Ret(Tools::ConvertSimpleType(c.Arg(0), type->FullName()));
    });
    s.Static("GetDisplaySize", {kFloat}, kString,
             [](Call& c) { return Ret(Tools::GetDisplaySize(c.Float(0))); });
    s.Get(
        "TimeStamp", "System.Int64", [](Call&) { return Ret(Tools::TimeStamp()); }, true);
    // The return type is spelled with its closed generic name, and BehaviourAdapters builds the
    // list with the matching element type from the domain of the calling code.
    s.Static("GetAllBehaviourAdapters", {},
             "System.Collections.Generic.List`1<" + kBehaviourName + ">",
             [](Call& c) { return Ret(BehaviourAdapters(c.Domain())); });
    s.Static("GetHotILType", {kString}, ILTypeBox::kName, [](Call& c) {
        auto type = Tools::GetHotILType(c.Str(0));
        // A name with no hot type is an ordinary answer and gives null, not an exception.
        return type ? Ret(std::make_shared<ILTypeBox>(type)) : Ret(nullptr);
    });
    s.Static("GetHotMethodParams", {kType, kString}, std::string(ParameterBox::kName) + "[]",
             [](Call& c) {
                 auto type = interp::TypeOf(c.Arg(0));
                 if (!type) Call::ThrowDead();
                 auto params = Tools::GetHotMethodParams(*type, c.Str(1));
                 // Null means that no parameter list was found. A method without parameters has an
                 // empty list and gives an empty array, so callers can tell the two apart.
                 if (!params) return Ret(nullptr);
                 std::vector<runtime::Object> items;
                 for (const auto& p : *params) {
                     // The position is read before the new entry is added: the first parameter
                     // sees size 0 and gets 0, the second sees size 1 and gets 1.
                     auto at = static_cast<int32_t>(items.size());
                     items.push_back(
                         std::make_shared<ParameterBox>(p, at, c.Domain().GetType(p.typeName)));
                 }
                 return Ret(ObjectArray(ParameterBox::kName, items));
             });
    // The & after the type name marks the first parameter as passed by reference. The text is
    // copied, edited in place by Tools and then stored back through Out; without that last step
    // the caller's variable would keep its old value.
    s.Static("EnsureEndWith", {kString + "&", kString}, kVoid, [](Call& c) {
        auto source = c.StrOrNull(0);
        if (!source) Call::ThrowDead();
        std::string text = *source;
        Tools::EnsureEndWith(text, c.Str(1));
        c.Out(0, runtime::Box(std::move(text)));
        return Ret();
    });
    return s;
}

// --- observable values
// ----------------------------------------------------------------------------

// How a holder's C++ value type meets the interpreter: read from an argument, boxed for a
// callback, returned from a member.
template <class T, interp::ValueKind K>
struct Plain {
    static T From(const runtime::Object& o) { return PlainOf<T>(o); }
    // Puts the value in the slot form its C++ type needs, and K then says which managed type the
    // slot stands for. A uint8_t of 200 is stored as Int 200 and boxed as Byte. A uint32_t of
    // 4294967295 is stored as Int -1 with the same bits, and the UInt32 kind says how to read
    // them.
    static runtime::Object Box(T v) {
        interp::Slot slot;
        // The floating types have to be picked out before the size test: a double also takes 8
        // bytes, so in the integer branch 3.5 would be cut to 3.
        if constexpr (std::is_same_v<T, float>) {
            slot = interp::Slot::Float(v);
        } else if constexpr (std::is_same_v<T, double>) {
            slot = interp::Slot::Double(v);
        } else if constexpr (sizeof(T) == 8) {
            slot = interp::Slot::Long(static_cast<int64_t>(v));
        } else {
            slot = interp::Slot::Int(static_cast<int32_t>(v));
        }
        return interp::BoxPrimitive(K, slot);
    }
    static Ret Return(T v) { return PlainRet(v); }
};

// Offers the same three functions as Plain, so Holder and HolderType can use either as Conv.
// Objects pass straight through, and the holder keeps a reference to the same object it was given.
struct Reference {
    static runtime::Object From(const runtime::Object& o) { return o; }
    static runtime::Object Box(const runtime::Object& v) { return v; }
    static Ret Return(const runtime::Object& v) { return Ret(v); }
};

// One holder: the C++ observable value, and the callback fields as interpreted code set them
// (the C++ callbacks call whatever the fields hold when they run).
class HolderBase : public runtime::IObject {
public:
    explicit HolderBase(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string TypeName() const override { return typeName_; }
    // Kept in the untemplated base so that one cast to HolderBase reaches the callbacks whatever
    // the value type is. Both fields start out null.
    runtime::Object onChange;
    runtime::Object onChangeWithOldVal;

private:
    std::string typeName_;
};

// T is the type the value is stored as in C++, and Conv (Plain or Reference) translates it at the
// border. Plain values thus get a Holder class for each type, while all reference types share
// Holder<runtime::Object, Reference> and differ only in typeName.
template <class T, class Conv>
class Holder final : public HolderBase {
public:
    Holder(std::string typeName, T value)
        : HolderBase(std::move(typeName)), prop(std::move(value)) {
        // Both lambdas capture this, so a holder has to stay at one address: a copied or moved one
        // would carry callbacks that still point at the first. The constructor in HolderType makes
        // holders with make_shared and passes on the pointer only.
        prop.OnChange = [this](T v) { CallDelegate(onChange, {Conv::Box(v)}); };
        prop.OnChangeWithOldVal = [this](T old, T now) {
            CallDelegate(onChangeWithOldVal, {Conv::Box(old), Conv::Box(now)});
        };
    }
    std::string ToString() const override { return prop.ToString(); }
    // Mutable because objects are reached through pointers to const, as the casts in HolderType
    // show, while setting Value and calling Clear have to change the property.
    mutable Quarn::Core::BindableProperty<T> prop;
};

// The `1 is the runtime's notation for one type parameter. The same text begins each closed name
// and serves as the key for the generic registration, so the two cannot drift apart.
constexpr const char* kHolderDefinition = "Quarn.Core.BindableProperty`1";

// Describes one closed form of the observable value. In the signatures !0 stands for the first
// type argument, so the same member list serves every argument type.
template <class T, class Conv>
TypeSpec HolderType(const std::string& argument) {
    using H = Holder<T, Conv>;
    // For System.Int32 the name becomes Quarn.Core.BindableProperty`1<System.Int32>, and
    // typeArguments supplies what !0 refers to.
    TypeSpec s{.name = std::string(kHolderDefinition) + "<" + argument + ">",
               .typeArguments = {argument}};
    auto self = [](Call& c) { return c.SelfAs<H>(); };
    // The name is copied into the lambda because s is gone when the constructor runs. Each holder
    // thereby reports the same type name as the spec that made it.
    s.Ctor({"!0"},
           [s = s.name](Call& c) { return Ret(std::make_shared<H>(s, Conv::From(c.Arg(0)))); });
    s.Get("Value", "!0", [self](Call& c) { return Conv::Return(self(c)->prop.Value()); });
    s.Set("Value", "!0", [self](Call& c) { self(c)->prop.Value(Conv::From(c.Arg(0))); });
    s.Method("Clear", {}, kVoid, [self](Call& c) {
        self(c)->prop.Clear();
        return Ret();
    });
    s.Method("ToString", {}, kString, [self](Call& c) { return Ret(self(c)->ToString()); });
    s.Static("op_Implicit", {s.name}, "!0", [](Call& c) {
        // The operator is static, so the holder comes as an argument and not as self. A null
        // operand and a holder with another value type both fail the cast and throw.
        auto h = std::dynamic_pointer_cast<const H>(c.Arg(0));
        if (!h) Call::ThrowDead();
        return Conv::Return(h->prop.Value());
    });
    // Registers one callback field, with a pointer to member choosing which of the two is meant.
    // The accessors capture slot by value because they outlive this helper.
    auto field = [&](const char* name, std::string type, runtime::Object HolderBase::*slot) {
        s.Field(
            name, type,
            [slot](const runtime::Object& owner) -> runtime::Object {
                auto* h = dynamic_cast<const HolderBase*>(owner.get());
                // Reading from an object that is no holder gives null, whereas writing to one
                // throws, so that an assignment is never lost silently.
                return h ? h->*slot : nullptr;
            },
            [slot](const runtime::Object& owner, const runtime::Object& value) {
                auto* h = dynamic_cast<const HolderBase*>(owner.get());
                if (!h) Call::ThrowDead();
                // The owner is only available as const. The cast is allowed because the holders
                // themselves are created as non-const objects.
                const_cast<HolderBase*>(h)->*slot = value;
            });
    };
    field("OnChange", "System.Action`1<!0>", &HolderBase::onChange);
    field("OnChangeWithOldVal", "System.Action`2<!0,!0>", &HolderBase::onChangeWithOldVal);
    return s;
}

// Does two things: it adds the specs for the primitive types and the common reference types to
// out, and it registers a factory that stays behind for later requests. Each primitive needs an
// entry of its own because both the C++ type and the value kind vary; Char and UInt16 have the
// same size but box differently.
void HolderTypes(std::vector<TypeSpec>& out) {
    using K = interp::ValueKind;
    out.push_back(HolderType<bool, Plain<bool, K::Boolean>>("System.Boolean"));
    out.push_back(HolderType<uint8_t, Plain<uint8_t, K::Byte>>("System.Byte"));
    out.push_back(HolderType<int8_t, Plain<int8_t, K::SByte>>("System.SByte"));
    out.push_back(HolderType<char16_t, Plain<char16_t, K::Char>>("System.Char"));
    out.push_back(HolderType<int16_t, Plain<int16_t, K::Int16>>("System.Int16"));
    out.push_back(HolderType<uint16_t, Plain<uint16_t, K::UInt16>>("System.UInt16"));
    out.push_back(HolderType<int32_t, Plain<int32_t, K::Int32>>("System.Int32"));
    out.push_back(HolderType<uint32_t, Plain<uint32_t, K::UInt32>>("System.UInt32"));
    out.push_back(HolderType<int64_t, Plain<int64_t, K::Int64>>("System.Int64"));
    out.push_back(HolderType<uint64_t, Plain<uint64_t, K::UInt64>>("System.UInt64"));
    out.push_back(HolderType<float, Plain<float, K::Single>>("System.Single"));
    out.push_back(HolderType<double, Plain<double, K::Double>>("System.Double"));
    for (const char* reference : {"System.String", "System.Object", interp::kInstanceTypeName}) {
        out.push_back(HolderType<runtime::Object, Reference>(reference));
    }
    // Holders of any other reference type are made when first named.
    interp::HostTypes::RegisterGeneric(
        kHolderDefinition, 1, [](const std::vector<interp::ITypePtr>& args, const std::string&) {
            const auto& a = args.at(0);
            // All interpreted classes share one argument name. For two interpreted classes A and B
            // the factory therefore describes the same closed type, while a host class keeps its
            // own full name.
            std::string argument = a->IsInterpreted() ? interp::kInstanceTypeName : a->FullName();
            return BuildType(HolderType<runtime::Object, Reference>(argument));
        });
}

// --- texts, assets, dialog, updates
// ---------------------------------------------------------------

TypeSpec LocalizationType() {
    using Quarn::Core::Localization;
    TypeSpec s{.name = "Quarn.Core.Localization"};
    s.Get(
        "CurrentLanguage", kString,
        [](Call&) { return Ret::Text(Localization::CurrentLanguage()); }, true);
    s.Static("ChangeLanguage", {kString}, kVoid, [](Call& c) {
        Localization::ChangeLanguage(c.Str(0));
        return Ret();
    });
    s.Static("GetString", {kString}, kString,
             [](Call& c) { return Ret(Localization::GetString(c.Str(0))); });
    return s;
}

TypeSpec LocalizedTextType() {
    using Quarn::Core::LocalizedText;
    TypeSpec s{.name = "Quarn.Core.LocalizedText", .baseName = kScript};
    // The accessors start from the managed object and have to get back to the engine object first.
    // An owner that is no LocalizedText reads as null but throws on assignment.
    s.Field(
        "key", kString,
        [](const runtime::Object& owner) -> runtime::Object {
            auto t = std::dynamic_pointer_cast<LocalizedText>(engine::FromManaged(owner));
            return t ? runtime::Box(t->key) : nullptr;
        },
        [](const runtime::Object& owner, const runtime::Object& value) {
            auto t = std::dynamic_pointer_cast<LocalizedText>(engine::FromManaged(owner));
            if (!t) Call::ThrowDead();
            t->key = runtime::TextOf(value);
        });
    return s;
}

// Keeps a null string apart from an empty one: null becomes an absent package name, while an empty
// string is passed on as a present but empty one.
Tarqo::PackageName Package(const Call& c, size_t i) {
    return c.StrOrNull(i);
}

// A typed load for the engine types that have one; any other type loads plainly and must match.
Ret TypedLoad(const Call& c, const Tarqo::PackageName& package) {
    using Quarn::Core::AssetMgr;
    auto type = c.GenericArgument();
    // A generic call without a type argument cannot be checked against anything, so it throws
    // before any asset is loaded.
    if (!type) Call::ThrowCast();
    const std::string path = c.Str(0);
    const std::string& name = type->FullName();
    // The three engine types are chosen by full name and go to the matching C++ template. Their
    // result is returned directly, without the IsInstanceOf test that the plain load at the end
    // needs.
    if (name == kGo) return Ret::Engine(AssetMgr::Load<engine::SceneObject>(path, package));
    if (name == engine::ManagedTypeName("TextAsset"))
        return Ret::Engine(AssetMgr::Load<engine::TextAsset>(path, package));
    if (name == engine::ManagedTypeName("Sprite"))
        return Ret::Engine(AssetMgr::Load<engine::Sprite>(path, package));
    auto asset = engine::ToManaged(AssetMgr::Load(path, package));
    // An asset of another type gives null, just like an asset that was not found, so the caller
    // cannot tell the two apart from the result.
    return asset && interp::IsInstanceOf(c.Domain(), asset, *type) ? Ret(asset) : Ret(nullptr);
}

// The loaded asset as interpreted code sees it.
task::Task<runtime::Object> ManagedAsset(task::Task<Quarn::Core::AssetMgr::AssetPtr> load) {
    // The task is taken by value so that it moves into the coroutine's frame and is still there
    // when the load finishes, long after the calling lambda has returned.
    co_return engine::ToManaged(co_await load);
}

// The loaded asset when it is of the type asked for, else null.
task::Task<runtime::Object> TypedAsset(task::Task<Quarn::Core::AssetMgr::AssetPtr> load,
                                       std::shared_ptr<interp::AppDomain> domain,
                                       interp::ITypePtr type) {
    // The domain and the type are also held by value, as owning pointers: the check runs only
    // after the wait, when the Call that supplied them may be gone.
    auto asset = engine::ToManaged(co_await load);
    co_return asset&& interp::IsInstanceOf(*domain, asset, *type) ? asset : nullptr;
}

// Unlike TypedLoad this has no special path for the engine types; every type goes through the
// plain asynchronous load and is checked afterwards in TypedAsset.
Ret TypedLoadAsync(const Call& c, const Tarqo::PackageName& package) {
    auto type = c.GenericArgument();
    if (!type) Call::ThrowCast();
    auto load = Quarn::Core::AssetMgr::LoadAsync(c.Str(0), package);
    // Turns the reference to the domain into shared ownership, which keeps the domain alive until
    // the pending load has been checked.
    auto domain = c.Domain().shared_from_this();
    // The type is copied into TypedAsset, not moved, because FullName is read from it in the same
    // call and the order in which arguments are evaluated is not fixed.
    return Ret(interp::TaskOf(TypedAsset(std::move(load), domain, type), type->FullName()));
}

// A scene load's operation as interpreted code holds it.
class OperationObject final : public runtime::IObject {
public:
    // Shares ownership of the operation, so interpreted code may keep the object after the
    // callback that delivered it has returned.
    explicit OperationObject(std::shared_ptr<engine::AsyncOperation> operation)
        : op(std::move(operation)) {}
    std::string TypeName() const override { return engine::ManagedTypeName("AsyncOperation"); }
    std::string ToString() const override { return TypeName(); }
    std::shared_ptr<engine::AsyncOperation> op;
};

TypeSpec OperationType() {
    TypeSpec s{.name = engine::ManagedTypeName("AsyncOperation")};
    // The getters ask the operation anew at each read, so code that polls isDone or progress sees
    // the current state and not a snapshot.
    auto op = [](const Call& c) { return c.SelfAs<OperationObject>()->op; };
    s.Get("isDone", kBool, [op](Call& c) { return Ret(op(c)->isDone()); });
    s.Get("progress", kFloat, [op](Call& c) { return Ret(op(c)->progress()); });
    s.Get("allowSceneActivation", kBool,
          [op](Call& c) { return Ret(op(c)->allowSceneActivation()); });
    s.Set("allowSceneActivation", kBool, [op](Call& c) { op(c)->allowSceneActivation(c.Bool(0)); });
    return s;
}

TypeSpec AssetMgrType() {
    using Quarn::Core::AssetMgr;
    TypeSpec s{.name = "Quarn.Core.AssetMgr"};
    s.Get(
        "RuntimeMode", kBool, [](Call&) { return Ret(AssetMgr::RuntimeMode()); }, true);
    // The type argument of the plain forms is not used.
    s.Static("Load", {kString}, kEngineObject,
             [](Call& c) { return Ret::Engine(AssetMgr::Load(c.Str(0))); });
    s.Static("Load", {kString, kString}, kEngineObject,
             [](Call& c) { return Ret::Engine(AssetMgr::Load(c.Str(0), Package(c, 1))); });
    s.Static("Load", {kString, kType}, kEngineObject,
             [](Call& c) { return Ret::Engine(AssetMgr::Load(c.Str(0))); });
    s.Static("Load", {kString, kString, kType}, kEngineObject,
             [](Call& c) { return Ret::Engine(AssetMgr::Load(c.Str(0), Package(c, 1))); });
    // The generic forms do use their type argument, through TypedLoad. Without a package parameter
    // std::nullopt is passed, the same value a null package string gives in the form below.
    s.Generic("Load", 1, {kString}, "T", true, [](Call& c) { return TypedLoad(c, std::nullopt); });
    s.Generic("Load", 1, {kString, kString}, "T", true,
              [](Call& c) { return TypedLoad(c, Package(c, 1)); });
    s.Static("Unload", {kString, kString}, kVoid, [](Call& c) {
        AssetMgr::Unload(c.Str(0), Package(c, 1));
        return Ret();
    });
    s.Static("LoadScene", {kString, kBool, kString}, kVoid, [](Call& c) {
        AssetMgr::LoadScene(c.Str(0), c.Bool(1), Package(c, 2));
        return Ret();
    });
    s.Static("LoadSceneAsync", {kString, kBool, kString, "System.Action`1<System.Single>"}, kVoid,
             [](Call& c) {
                 // Action1 adapts the progress delegate; the small lambda beside it boxes each
                 // float, since a delegate takes its arguments as objects.
                 AssetMgr::LoadSceneAsync(
                     c.Str(0), c.Bool(1), Package(c, 2),
                     Action1<float>(c.Arg(3), [](float f) { return runtime::Box(f); }));
                 return Ret();
             });
    // The forms with a type take it as the plain Load does: not used.
    for (bool packaged : {false, true}) {
        for (bool typed : {false, true}) {
            // The two flags give four signatures: path; path and type; path and package; path,
            // package and type. The package is pushed before the type, so it sits at index 1
            // whenever it is present, and the lambdas need to capture only packaged.
            std::vector<std::string> params{kString};
            if (packaged) params.push_back(kString);
            if (typed) params.push_back(kType);
            s.Static("LoadAsync", params, kTask + "`1<" + kEngineObject + ">", [packaged](Call& c) {
                auto load = AssetMgr::LoadAsync(c.Str(0), packaged ? Package(c, 1) : std::nullopt);
                return Ret(interp::TaskOf(ManagedAsset(std::move(load)), kEngineObject));
            });
            s.Generic("LoadAsync", 1, params, kTask + "`1<T>", true, [packaged](Call& c) {
                return TypedLoadAsync(c, packaged ? Package(c, 1) : std::nullopt);
            });
            // Only the generic Load forms with a Type parameter are added here. The two without it
            // are registered before the loop, and adding them again would duplicate their
            // signatures.
            if (typed) {
                s.Generic("Load", 1, params, "T", true, [packaged](Call& c) {
                    return TypedLoad(c, packaged ? Package(c, 1) : std::nullopt);
                });
            }
        }
    }
    s.Static("LoadSceneAsync",
             {kString, kBool, kString, "System.Action`1<System.Single>",
              "System.Action`1<" + kOperation + ">"},
             kVoid, [](Call& c) {
                 runtime::Object finished = c.Arg(4);
                 // Stays empty when no delegate was given, so LoadSceneAsync receives no
                 // completion callback instead of one that would invoke null.
                 std::function<void(engine::AsyncOperation&)> done;
                 if (finished) {
                     // The callback gets a bare reference to the operation; shared_from_this turns
                     // it into an owning pointer, so the wrapper remains valid if the delegate
                     // stores it.
                     done = [finished](engine::AsyncOperation& op) {
                         CallDelegate(finished,
                                      {std::make_shared<OperationObject>(op.shared_from_this())});
                     };
                 }
                 AssetMgr::LoadSceneAsync(
                     c.Str(0), c.Bool(1), Package(c, 2),
                     Action1<float>(c.Arg(3), [](float f) { return runtime::Box(f); }),
                     std::move(done));
                 return Ret();
             });
    s.Static("RemoveUnusedAssets", {}, kVoid, [](Call&) {
        AssetMgr::RemoveUnusedAssets();
        return Ret();
    });
    return s;
}

// A dialog box as interpreted code holds it: an enumerator that a routine can wait on, which
// moves on once the box is hidden.
class BoxObject final : public engine::IEnumerator {
public:
    explicit BoxObject(std::shared_ptr<MessageBox> box) : box_(std::move(box)) {}
    std::string TypeName() const override { return "MessageBox"; }
    bool MoveNext() override { return box_->MoveNext(); }
    // The wait yields no value of its own; only the result of MoveNext matters to the routine.
    runtime::Object Current() const override { return nullptr; }
    // Show makes a new wrapper each time, so equality looks at the box inside. Two wrappers around
    // one reused box are equal.
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const BoxObject*>(&other);
        return o && o->box_ == box_;
    }
    const std::shared_ptr<MessageBox>& Box() const { return box_; }

    // The answer callbacks as set, per box (a box is reused, its wrapper is not).
    static std::map<const MessageBox*, runtime::Object>& Callbacks() {
        // Allocated once and never freed, so the map can still be used while other statics are
        // being destroyed. The keys are plain pointers and do not keep the boxes alive; an entry
        // lasts until the next set for that box replaces it or Dispose clears the map.
        static auto* all = new std::map<const MessageBox*, runtime::Object>();
        return *all;
    }

private:
    std::shared_ptr<MessageBox> box_;
};

std::shared_ptr<MessageBox> BoxOf(const Call& c) {
    return c.SelfAs<BoxObject>()->Box();
}

std::vector<TypeSpec> MessageBoxTypes() {
    std::vector<TypeSpec> out;
    // The enum is described by name only. Its values reach interpreted callbacks as boxed Int32
    // numbers, as the onComplete setter shows.
    out.push_back(TypeSpec{.name = "MessageBox/EventId", .options = {.isEnum = true}});
    TypeSpec s{.name = "MessageBox"};
    // Declares the interface that BoxObject implements, so interpreted code can hand a box to
    // whatever expects an enumerator.
    s.interfaces.push_back("System.Collections.IEnumerator");
    s.Static("Show", {kString, kString, kString, kString}, "MessageBox", [](Call& c) {
        auto box = MessageBox::Show(c.Str(0), c.Str(1), c.Str(2), c.Str(3));
        return box ? Ret(std::make_shared<BoxObject>(box)) : Ret(nullptr);
    });
    s.Static("CloseAll", {}, kVoid, [](Call&) {
        MessageBox::CloseAll();
        return Ret();
    });
    s.Static("Dispose", {}, kVoid, [](Call&) {
        MessageBox::Dispose();
        // Drops the stored delegates together with the boxes, so that neither the references nor
        // the pointer keys outlive the disposal.
        BoxObject::Callbacks().clear();
        return Ret();
    });
    s.Method("Close", {}, kVoid, [](Call& c) {
        BoxOf(c)->Close();
        return Ret();
    });
    s.Get("isOk", kBool, [](Call& c) { return Ret(BoxOf(c)->isOk()); });
    s.Get("onComplete", "System.Action`1<MessageBox/EventId>", [](Call& c) {
        auto box = BoxOf(c);
        auto it = BoxObject::Callbacks().find(box.get());
        // The box holds a C++ function that cannot be turned back into a delegate, so the one
        // originally set is read from the map. The test of box->onComplete comes first: once the
        // box has dropped its callback, the entry left in the map no longer counts and the
        // property reads as null.
        return box->onComplete && it != BoxObject::Callbacks().end() ? Ret(it->second)
                                                                     : Ret(nullptr);
    });
    s.Set("onComplete", "System.Action`1<MessageBox/EventId>", [](Call& c) {
        auto box = BoxOf(c);
        runtime::Object dele = c.Arg(0);
        // Each set writes both places: the map for reading the property back, and the box for the
        // actual call. Changing only one would let the getter report a delegate other than the one
        // that runs.
        BoxObject::Callbacks()[box.get()] = dele;
        box->onComplete = Action1<MessageBox::EventId>(
            dele, [](MessageBox::EventId id) { return runtime::Box(static_cast<int32_t>(id)); });
    });
    s.Method("MoveNext", {}, kBool, [](Call& c) { return Ret(BoxOf(c)->MoveNext()); });
    s.Get("Current", kObject, [](Call&) { return Ret(nullptr); });
    // Accepted and ignored: the enumerator interface asks for the method, but a box has no
    // starting point to return to.
    s.Method("Reset", {}, kVoid, [](Call&) { return Ret(); });
    out.push_back(std::move(s));
    return out;
}

// A package update check's result as interpreted code holds it.
class CheckObject final : public runtime::IObject {
public:
    // The record is shared, not copied. The object that CheckPackage returns can be passed to
    // UpdatePackage through CheckArg, and both sides then work on the same UpdateBundleDataInfo.
    explicit CheckObject(std::shared_ptr<Tarqo::UpdateBundleDataInfo> i) : info(std::move(i)) {}
    std::string TypeName() const override { return "Tarqo.UpdateBundleDataInfo"; }
    std::string ToString() const override { return TypeName(); }
    std::shared_ptr<Tarqo::UpdateBundleDataInfo> info;
};

// Null is a valid argument and stays null, whereas an object of any other type throws. A caller
// that has made no check can therefore pass null.
std::shared_ptr<Tarqo::UpdateBundleDataInfo> CheckArg(const Call& c, size_t i) {
    if (!c.Arg(i)) return nullptr;
    auto o = std::dynamic_pointer_cast<const CheckObject>(c.Arg(i));
    if (!o) Call::ThrowCast();
    return o->info;
}

TypeSpec UpdateBundleDataInfoType() {
    TypeSpec s{.name = "Tarqo.UpdateBundleDataInfo"};
    // All properties are read-only and read from the shared record at each access; CancelUpdate is
    // the one member here meant to act on it.
    auto info = [](const Call& c) { return c.SelfAs<CheckObject>()->info; };
    s.Get("NeedUpdate", kBool, [info](Call& c) { return Ret(info(c)->NeedUpdate); });
    s.Get("NeedUpdateSize", "System.Int64",
          [info](Call& c) { return Ret(info(c)->NeedUpdateSize); });
    s.Get("FinishUpdate", kBool, [info](Call& c) { return Ret(info(c)->FinishUpdate); });
    s.Get("Cancel", kBool, [info](Call& c) { return Ret(info(c)->Cancel); });
    s.Get("Progress", kFloat, [info](Call& c) { return Ret(info(c)->Progress()); });
    s.Get("DownLoadSpeed", kInt, [info](Call& c) { return Ret(info(c)->DownLoadSpeed()); });
    s.Method("GetVersion", {kString}, "System.Int32[]", [info](Call& c) {
        auto v = info(c)->GetVersion(c.Str(0));
        // No version gives null and not an array of zeros, so callers have to test for it.
        if (!v) return Ret(nullptr);
        // The array always has two elements, filled in the order of the C++ result: a version of 3
        // and 7 arrives as an int array holding 3, then 7.
        auto array = std::make_shared<interp::ManagedArray>(kInt, 2);
        array->SetSlot(0, interp::Slot::Int((*v)[0]));
        array->SetSlot(1, interp::Slot::Int((*v)[1]));
        return Ret(runtime::Object(array));
    });
    s.Method("CancelUpdate", {}, kVoid, [info](Call& c) {
        info(c)->CancelUpdate();
        return Ret();
    });
    return s;
}

task::Task<runtime::Object> CheckedPackage(
    task::Task<std::shared_ptr<Tarqo::UpdateBundleDataInfo>> check) {
    auto info = co_await check;
    // A check that yields nothing becomes null, not an empty wrapper, so the getters of
    // CheckObject can rely on info being set. The conversion to runtime::Object gives both
    // branches of the conditional a common type.
    co_return info ? runtime::Object(std::make_shared<CheckObject>(std::move(info))) : nullptr;
}

// Boxes as a 32-bit integer to match the System.Int32 result that the version methods declare for
// their tasks.
task::Task<runtime::Object> Number(task::Task<int> n) {
    co_return runtime::Box(static_cast<int32_t>(co_await n));
}

TypeSpec UpdaterType() {
    TypeSpec s{.name = "Updater", .baseName = kScript};
    auto text = [](const std::string& v) { return runtime::Box(v); };
    // The eleven parameters are read by position, indices 0 to 10 in the order of the list, so a
    // change to the list has to be matched in the lambda. Four callbacks alternate between text (5
    // and 7) and number (6 and 8), followed by one without arguments (9) and one that takes a bool
    // (10).
    s.Static("UpdatePackage",
             {kString, kBool, "Tarqo.UpdateBundleDataInfo", kString, kString,
              "System.Action`1<System.String>", "System.Action`1<System.Single>",
              "System.Action`1<System.String>", "System.Action`1<System.Single>", kAction,
              "System.Action`1<System.Boolean>"},
             kVoid, [text](Call& c) {
                 auto number = [](float f) { return runtime::Box(f); };
                 Updater::UpdatePackage(
                     c.Str(0), c.Bool(1), CheckArg(c, 2), c.Str(3), c.Str(4),
                     Action1<const std::string&>(c.Arg(5), text), Action1<float>(c.Arg(6), number),
                     Action1<const std::string&>(c.Arg(7), text), Action1<float>(c.Arg(8), number),
                     Action0(c.Arg(9)),
                     Action1<bool>(c.Arg(10), [](bool b) { return runtime::Box(b); }));
                 return Ret();
             });
    s.Static(
        "CheckPackage", {kString, kBool}, kTask + "`1<Tarqo.UpdateBundleDataInfo>", [](Call& c) {
            return Ret(interp::TaskOf(CheckedPackage(Updater::CheckPackage(c.Str(0), c.Bool(1))),
                                      "Tarqo.UpdateBundleDataInfo"));
        });
    // Both version queries have the same signature, so one loop registers them. The flag is
    // captured by value because the lambda runs long after the loop has ended.
    for (bool local : {true, false}) {
        s.Static(
            local ? "GetLocalPackageVersion" : "GetRemotePackageVersion",
            {kString, "Tarqo.UpdateBundleDataInfo"}, kTask + "`1<System.Int32>", [local](Call& c) {
                auto version = local ? Updater::GetLocalPackageVersion(c.Str(0), CheckArg(c, 1))
                                     : Updater::GetRemotePackageVersion(c.Str(0), CheckArg(c, 1));
                return Ret(interp::TaskOf(Number(std::move(version)), kInt));
            });
    }
    s.Static("ClearPackage", {kString}, kVoid, [](Call& c) {
        Updater::ClearPackage(c.Str(0));
        return Ret();
    });
    s.Static("Quit", {}, kVoid, [](Call&) {
        Updater::Quit();
        return Ret();
    });
    return s;
}

TypeSpec TimeMgrType() {
    TypeSpec s{.name = "Quarn.Core.TimeMgr"};
    // TaskOf is called without a result type name here, in line with the plain Task, carrying no
    // result, that the signature declares.
    s.Static("Delay", {kInt}, kTask,
             [](Call& c) { return Ret(interp::TaskOf(Quarn::Core::TimeMgr::Delay(c.Int(0)))); });
    return s;
}

}  // namespace

// Appends the specs to out and leaves what is already there. The call also has an effect beyond
// out, since HolderTypes registers the factory for further observable value types.
void DescribeFramework(std::vector<TypeSpec>& out) {
    out.push_back(LogType());
    out.push_back(LifeCycleMgrType());
    // Each of the three types based on the script behaviour (LifeCycleMgr, LocalizedText and
    // Updater) is followed by an alias entry that points to the name its spec was given.
    out.push_back(EngineAlias("LifeCycleMgr", "Quarn.Core.LifeCycleMgr"));
    out.push_back(LoomType());
    out.push_back(TimeMgrType());
    out.push_back(ToolsType());
    out.push_back(ILTypeType());
    out.push_back(ParameterType());
    HolderTypes(out);
    out.push_back(LocalizationType());
    out.push_back(LocalizedTextType());
    out.push_back(EngineAlias("LocalizedText", "Quarn.Core.LocalizedText"));
    out.push_back(OperationType());
    out.push_back(AssetMgrType());
    out.push_back(UpdateBundleDataInfoType());
    for (auto& t : MessageBoxTypes()) out.push_back(std::move(t));
    out.push_back(UpdaterType());
    out.push_back(EngineAlias("Updater", "Updater"));
}

}  // namespace Quarn::Bindings
