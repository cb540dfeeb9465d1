#include "redirections/ComponentRedirections.h"

#include <string>
#include <vector>

#include "host/adaptors/BehaviourAdapter.h"
#include "host/core/InitQuarn.h"
#include "host/core/Log.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "platform/serial/serializer.h"
#include "redirections/RedirectionCall.h"
#include "services/core/Tools.h"

namespace Quarn::Core::ComponentRedirections {

namespace {

[[noreturn]] void NullReceiver(const interp::IMethod& method) {
    runtime::Throw("System.NullReferenceException",
                   method.Name() + " was called on a null or destroyed object");
}

// The call's type argument; the registration installs only one-parameter generic forms.
const interp::IType& TypeArgument(const RedirectionCall& call) {
    auto type = call.GenericArgument();
    if (!type) {
        runtime::Throw("System.ArgumentException",
                       call.Method().ToString() + " was called without a type argument");
    }
    return *type;
}

// The receiver as it is (an interpreted instance stays one), then released.
runtime::Object RawReceiver(RedirectionCall& call) {
    runtime::Object receiver = call.Intp().ToObject(call.Base() + (call.Remaining() - 1));
    call.Skip();
    return receiver;
}

// The scene object behind a get receiver; null when it has none. A null receiver throws.
std::shared_ptr<engine::SceneObject> GetTarget(RedirectionCall& call) {
    runtime::Object receiver = RawReceiver(call);
    if (!receiver) NullReceiver(call.Method());
    if (auto object = engine::FromManaged(receiver); object && !engine::Object::IsAlive(object)) {
        NullReceiver(call.Method());
    }
    auto go = Tools::GetSceneObject(receiver);
    return engine::Object::IsAlive(go) ? go : nullptr;
}

// Whether a component is of a host type: the same name, or a descriptor the domain knows that
// derives from it. Every component is a component.
bool IsOfHostType(const engine::Component& c, const interp::IType& type,
                  interp::AppDomain& domain) {
    if (type.FullName() == engine::ManagedTypeName("Component")) return true;
    // An engine type goes by its prefixed name; an adaptor of a host behaviour (a generated
    // adaptor) by its own, under which the domain knows it with that behaviour as its base.
    for (const std::string& name : {engine::ManagedTypeName(c.TypeName()), c.TypeName()}) {
        if (name == type.FullName()) return true;
        if (!domain.HasType(name) && !interp::HostTypes::Find(name)) continue;
        auto own = domain.GetType(name);
        if (own && own->CanAssignTo(type)) return true;
    }
    return false;
}

std::vector<std::shared_ptr<engine::Component>> HostComponents(
    const std::vector<std::shared_ptr<engine::Component>>& from, const interp::IType& type,
    interp::AppDomain& domain) {
    std::vector<std::shared_ptr<engine::Component>> out;
    for (const auto& c : from) {
        if (engine::Object::IsAlive(c) && IsOfHostType(*c, type, domain)) out.push_back(c);
    }
    return out;
}

// The element type of an array of the host objects of T's instances: the adaptor type of T's
// host base, else the instance type.
std::string HostElementTypeName(const interp::IType& type, interp::AppDomain& domain) {
    if (auto* il = dynamic_cast<const interp::ILType*>(&type)) {
        if (auto* adaptor = domain.AdaptorFor(*il)) {
            if (auto t = adaptor->AdaptorType()) return t->FullName();
        }
    }
    return interp::kInstanceTypeName;
}

runtime::Object ArrayOf(std::string elementType, const std::vector<runtime::Object>& items) {
    auto array = std::make_shared<interp::ManagedArray>(std::move(elementType), items.size());
    for (size_t i = 0; i < items.size(); ++i) array->Set(i, items[i]);
    return array;
}

runtime::Object HostArray(const std::vector<std::shared_ptr<engine::Component>>& components,
                          const interp::IType& type) {
    std::vector<runtime::Object> items;
    for (const auto& c : components) items.push_back(engine::ToManaged(c));
    return ArrayOf(type.FullName(), items);
}

runtime::Object HotArray(const std::vector<interp::InstancePtr>& instances,
                         const interp::IType& type, interp::AppDomain& domain) {
    std::vector<runtime::Object> items;
    for (const auto& i : instances) items.push_back(i->CLRInstance());
    return ArrayOf(HostElementTypeName(type, domain), items);
}

// The engine's name of a host component type ("engine.Camera" -> "Camera").
std::string EngineTypeName(const interp::IType& type) {
    const std::string& name = type.FullName();
    return name.starts_with(engine::kTypeNamePrefix) ? name.substr(engine::kTypeNamePrefix.size())
                                                     : name;
}

// Runs the type's parameterless constructor on the instance when it has one.
void Construct(const interp::ILType& type, const interp::InstancePtr& instance) {
    auto ctor = type.GetConstructor(0);
    if (!ctor) return;
    if (!InitQuarn::Appdomain) {
        runtime::Throw("System.NullReferenceException", "the interpreter domain is not set up");
    }
    InitQuarn::Appdomain->Invoke(*ctor, instance, {});
}

// The path of an interpreted class whose host base has a generated adaptor: that adaptor as the
// component, its "instance" and "appdomain" fields set, then its own or the class's "Awake".
runtime::Object AddGeneratedAdaptor(const interp::ILType& type, const interp::IType& adaptorType,
                                    const interp::InstancePtr& instance, engine::SceneObject& go,
                                    interp::AppDomain& domain) {
    auto component = go.AddComponentOfType(EngineTypeName(adaptorType));
    if (!component) {
        Log::PrintError(type.FullName() + ", need to generate adapter");
        return nullptr;
    }
    runtime::Object host = engine::ToManaged(component);
    const auto* instanceField = adaptorType.GetField("instance");
    const auto* domainField = adaptorType.GetField("appdomain");
    if (instanceField && instanceField->set) instanceField->set(host, instance);
    if (domainField && domainField->set) domainField->set(host, domain.shared_from_this());
    instance->SetCLRInstance(host);
    Construct(type, instance);
    if (auto awake = adaptorType.GetMethod("Awake", 0)) {
        domain.Invoke(*awake, host, {});
    } else if (auto hotAwake = type.GetMethod("Awake", 0)) {
        domain.Invoke(*hotAwake, instance, {});
    } else {
        Log::PrintError(type.FullName() + "不包含Awake方法，无法激活，已跳过");
    }
    return instance;
}

}  // namespace

runtime::Object DoAddComponent(const interp::IType& type, engine::SceneObject& go,
                               interp::AppDomain& domain) {
    if (!type.IsInterpreted())
        return engine::ToManaged(go.AddComponentOfType(EngineTypeName(type)));
    auto loaded = InitQuarn::Appdomain ? InitQuarn::Appdomain->GetType(type.FullName()) : nullptr;
    auto il = std::dynamic_pointer_cast<interp::ILType>(loaded);
    if (!il) {
        runtime::Throw(
            "System.Collections.Generic.KeyNotFoundException",
            "The given key '" + type.FullName() + "' was not present in the dictionary.");
    }
    auto instance = il->Instantiate();
    auto base = domain.ReflectionBaseType(*il);
    const auto* adaptor = domain.AdaptorFor(*il);
    if (base && adaptor && adaptor->AdaptorType() && base == adaptor->AdaptorType() &&
        base->FullName() != BehaviourAdapter::Adaptor::kTypeName) {
        return AddGeneratedAdaptor(*il, *base, instance, go, domain);
    }
    // The standard case: the engine wakes the new adaptor before it is bound, which it ignores;
    // the wake-up that counts runs once the instance is in place.
    auto component = go.AddComponent<BehaviourAdapter::Adaptor>();
    component->HotInstance(instance);
    component->AppDomain(domain.shared_from_this());
    instance->SetCLRInstance(engine::ToManaged(component));
    Construct(*il, instance);
    component->Activate();
    return instance;
}

interp::Slot* AddComponent(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                           const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    const auto& type = TypeArgument(call);
    auto go =
        std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(RawReceiver(call)));
    if (!engine::Object::IsAlive(go)) NullReceiver(method);
    return call.Return(DoAddComponent(type, *go, intp.Domain()));
}

interp::Slot* AddComponent2(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                            const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    auto given = serial::TypeOf(call.Object());
    auto go =
        std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(RawReceiver(call)));
    if (!engine::Object::IsAlive(go)) NullReceiver(method);
    if (!given) {
        runtime::Throw("System.NullReferenceException", "AddComponent was called with a null type");
    }
    auto& domain = intp.Domain();
    auto type = domain.GetType(given->FullName());
    if (!type) {
        runtime::Throw(
            "System.Collections.Generic.KeyNotFoundException",
            "The given key '" + given->FullName() + "' was not present in the dictionary.");
    }
    return call.Return(DoAddComponent(*type, *go, domain));
}

interp::Slot* GetComponent(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                           const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    const auto& type = TypeArgument(call);
    auto go = GetTarget(call);
    if (!go) return call.Return(nullptr);
    if (type.IsInterpreted()) {
        auto hot = Tools::GetHotComponent(*go, type);
        return call.Return(hot.empty() ? nullptr : runtime::Object(hot.front()));
    }
    auto found = HostComponents(go->GetComponents(), type, intp.Domain());
    return call.Return(found.empty() ? nullptr : engine::ToManaged(found.front()));
}

interp::Slot* GetComponent_1(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    runtime::Object nameObject = call.Object();
    std::string name = nameObject ? runtime::TextOf(nameObject) : std::string();
    auto go = GetTarget(call);
    if (!go) return call.Return(nullptr);
    if (auto c = go->GetComponent(name)) return call.Return(engine::ToManaged(c));
    if (name.empty()) return call.Return(nullptr);
    for (const auto& type : intp.Domain().LoadedTypes()) {
        if (!type->FullName().ends_with(name)) continue;
        auto hot = Tools::GetHotComponent(*go, type->FullName());
        return call.Return(hot.empty() ? nullptr : runtime::Object(hot.front()));
    }
    return call.Return(nullptr);
}

interp::Slot* GetComponents_7(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                              const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    const auto& type = TypeArgument(call);
    auto go = GetTarget(call);
    if (type.IsInterpreted()) {
        std::vector<interp::InstancePtr> hot;
        if (go) hot = Tools::GetHotComponent(*go, type);
        return call.Return(HotArray(hot, type, intp.Domain()));
    }
    if (!go) return call.Return(nullptr);
    return call.Return(HostArray(HostComponents(go->GetComponents(), type, intp.Domain()), type));
}

interp::Slot* FindObjectsOfType_10(interp::Interpreter& intp, interp::Slot* esp,
                                   interp::ManagedObjects&, const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    const auto& type = TypeArgument(call);
    while (call.Remaining() > 0) call.Skip();  // the include-inactive flag has no effect
    if (type.IsInterpreted()) {
        auto hot = Tools::GetHotComponent(Tools::GetAllBehaviourAdapters(), type);
        return call.Return(HotArray(hot, type, intp.Domain()));
    }
    auto found = HostComponents(engine::detail::AllComponents(false), type, intp.Domain());
    return call.Return(HostArray(found, type));
}

interp::Slot* FindObjectOfType_10(interp::Interpreter& intp, interp::Slot* esp,
                                  interp::ManagedObjects&, const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    const auto& type = TypeArgument(call);
    while (call.Remaining() > 0) call.Skip();
    if (type.IsInterpreted()) {
        auto hot = Tools::GetHotComponent(Tools::GetAllBehaviourAdapters(), type);
        return call.Return(hot.empty() ? nullptr : runtime::Object(hot.front()));
    }
    auto found = HostComponents(engine::detail::AllComponents(false), type, intp.Domain());
    return call.Return(found.empty() ? nullptr : engine::ToManaged(found.front()));
}

namespace {

// The type operand of the by-type find forms; null is System.ArgumentNullException.
interp::ITypePtr ReadTypeArgument(RedirectionCall& call) {
    auto type = serial::TypeOf(call.Object());
    if (!type)
        runtime::Throw("System.ArgumentNullException", "Value cannot be null. (Parameter 'type')");
    return type;
}

}  // namespace

interp::Slot* FindObjectsOfType_11(interp::Interpreter& intp, interp::Slot* esp,
                                   interp::ManagedObjects&, const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    auto type = ReadTypeArgument(call);
    if (type->IsInterpreted()) {
        auto hot = Tools::GetHotComponent(Tools::GetAllBehaviourAdapters(), *type);
        return call.Return(HotArray(hot, *type, intp.Domain()));
    }
    auto found = HostComponents(engine::detail::AllComponents(false), *type, intp.Domain());
    return call.Return(HostArray(found, *type));
}

interp::Slot* FindObjectOfType_11(interp::Interpreter& intp, interp::Slot* esp,
                                  interp::ManagedObjects&, const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    auto type = ReadTypeArgument(call);
    if (type->IsInterpreted()) {
        auto hot = Tools::GetHotComponent(Tools::GetAllBehaviourAdapters(), *type);
        return call.Return(hot.empty() ? nullptr : runtime::Object(hot.front()));
    }
    auto found = HostComponents(engine::detail::AllComponents(false), *type, intp.Domain());
    return call.Return(found.empty() ? nullptr : engine::ToManaged(found.front()));
}

int Register(interp::AppDomain& domain) {
    int taken = 0;
    auto install = [&](const interp::IMethodPtr& m, Handler* handler) {
        if (m && domain.RegisterCLRMethodRedirection(m, handler)) ++taken;
    };
    // The methods of that name with one generic parameter and the given parameter count (-1:
    // any); only the first when first.
    auto generic = [](const interp::ITypePtr& type, std::string_view name, int parameters,
                      bool first) {
        std::vector<interp::IMethodPtr> out;
        if (!type) return out;
        for (const auto& m : type->Methods()) {
            if (m->Name() != name || m->GenericParameterCount() != 1) continue;
            if (parameters >= 0 && m->ParameterCount() != parameters) continue;
            out.push_back(m);
            if (first) break;
        }
        return out;
    };
    auto sceneObject = domain.GetType(engine::ManagedTypeName("SceneObject"));
    for (const auto& m : generic(sceneObject, "AddComponent", -1, true)) install(m, &AddComponent);
    if (sceneObject) {
        for (const auto& m : sceneObject->Methods()) {
            if (m->Name() == "AddComponent" && m->GenericParameterCount() != 1) {
                install(m, &AddComponent2);
                break;
            }
        }
    }
    for (const auto& type : {sceneObject, domain.GetType(engine::ManagedTypeName("Component"))}) {
        if (!type) continue;
        for (const auto& m : generic(type, "GetComponent", 0, true)) install(m, &GetComponent);
        install(type->GetDeclaredMethod("GetComponent", {"System.String"}, 0), &GetComponent_1);
        for (const auto& m : generic(type, "GetComponents", 0, true)) {
            install(m, &GetComponents_7);
        }
    }
    auto object = domain.GetType(engine::ManagedTypeName("Object"));
    for (const auto& m : generic(object, "FindObjectsOfType", -1, false)) {
        install(m, &FindObjectsOfType_10);
    }
    for (const auto& m : generic(object, "FindObjectOfType", -1, false)) {
        install(m, &FindObjectOfType_10);
    }
    if (object) {
        install(object->GetDeclaredMethod("FindObjectsOfType", {"System.Type"}),
                &FindObjectsOfType_11);
        install(object->GetDeclaredMethod("FindObjectOfType", {"System.Type"}),
                &FindObjectOfType_11);
    }
    return taken;
}

}  // namespace Quarn::Core::ComponentRedirections
