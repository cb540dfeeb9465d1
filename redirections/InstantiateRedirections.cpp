#include "redirections/InstantiateRedirections.h"

#include <string>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "host/adaptors/BehaviourAdapter.h"
#include "host/binders/BoundValueTypes.h"
#include "host/core/Log.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "redirections/RedirectionCall.h"
#include "services/binding/ClassBind.h"
#include "services/binding/ClassBindMgr.h"
#include "services/core/Tools.h"

namespace Quarn::Core::InstantiateRedirections {

namespace {

// The parameter patterns after the source, in the order the registration tests them.
enum class Pattern { Source, Parent, ParentFlag, Pose, PoseParent };

struct Operands {
    std::shared_ptr<engine::Transform> parent;
    bool worldPositionStays = false;
    engine::Vector3 position;
    engine::Quaternion rotation;
};

constexpr const char* kCopyWarning =
    "Quarn提示：复制带有行为组件的物体时，引擎会给出下面这条警告，可以忽略：\n"
    "A script behaviour was made with the object-creation operator; script behaviours are meant "
    "to be added to scene objects as components.";

[[noreturn]] void NullSource() {
    runtime::Throw("System.ArgumentException", "The Object you want to instantiate is null.");
}

std::shared_ptr<engine::Transform> TransformOf(const runtime::Object& value) {
    return std::dynamic_pointer_cast<engine::Transform>(engine::FromManaged(value));
}

template <class T>
T ValueOf(const runtime::Object& value) {
    const T* v = interp::UnboxValue<T>(value);
    return v ? *v : T{};
}

std::shared_ptr<engine::SceneObject> SceneObjectOf(const runtime::Object& value) {
    return std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(value));
}

// The engine's copy of the object in the pattern's form.
std::shared_ptr<engine::SceneObject> Copy(const std::shared_ptr<engine::SceneObject>& go,
                                          Pattern pattern, const Operands& ops) {
    if (!engine::Object::IsAlive(go)) NullSource();
    std::shared_ptr<engine::SceneObject> copy;
    switch (pattern) {
        case Pattern::Source:
            copy = engine::Instantiate(go);
            break;
        case Pattern::Parent:
            copy = engine::Instantiate(go, ops.parent, false);
            break;
        case Pattern::ParentFlag:
            copy = engine::Instantiate(go, ops.parent, ops.worldPositionStays);
            break;
        case Pattern::Pose:
            copy = engine::Instantiate(go, ops.position, ops.rotation, nullptr);
            break;
        case Pattern::PoseParent:
            copy = engine::Instantiate(go, ops.position, ops.rotation, ops.parent);
            break;
    }
    if (!copy) NullSource();
    return copy;
}

// The engine's own instantiate of any engine object: a scene object's copy, or for a component
// the component at the same place on its object's copy.
runtime::Object EngineInstantiate(const runtime::Object& source, Pattern pattern,
                                  const Operands& ops) {
    if (!source) NullSource();
    auto object = engine::FromManaged(source);
    if (!object) {
        runtime::Throw(
            "System.InvalidCastException",
            "Unable to cast object of type '" + source->TypeName() + "' to type 'engine.Object'.");
    }
    if (auto go = std::dynamic_pointer_cast<engine::SceneObject>(object)) {
        return engine::ToManaged(Copy(go, pattern, ops));
    }
    auto component = std::dynamic_pointer_cast<engine::Component>(object);
    if (!component) {
        runtime::Throw("System.ArgumentException",
                       "The engine cannot copy an object of type " + object->TypeName() + ".");
    }
    auto go = component->sceneObject();
    if (!engine::Object::IsAlive(component) || !go) NullSource();
    auto components = go->GetComponents();
    std::size_t index = 0;
    while (index < components.size() && components[index] != component) ++index;
    auto copies = Copy(go, pattern, ops)->GetComponents();
    return index < copies.size() ? engine::ToManaged(copies[index]) : nullptr;
}

interp::Slot* Instantiate(interp::Interpreter& intp, interp::Slot* esp,
                          const interp::IMethod& method, Pattern pattern) {
    RedirectionCall call(intp, esp, method);
    Operands ops;
    switch (pattern) {
        case Pattern::PoseParent:
            ops.parent = TransformOf(call.Object());
            [[fallthrough]];
        case Pattern::Pose:
            ops.rotation = ValueOf<engine::Quaternion>(call.Object());
            ops.position = ValueOf<engine::Vector3>(call.Object());
            break;
        case Pattern::ParentFlag:
            ops.worldPositionStays = call.Bool();
            [[fallthrough]];
        case Pattern::Parent:
            ops.parent = TransformOf(call.Object());
            break;
        case Pattern::Source:
            break;
    }
    // The source as it is: an interpreted instance stays one.
    runtime::Object source = intp.ToObject(call.Base() + (call.Remaining() - 1));
    call.Skip();

    auto typeArgument = call.GenericArgument();
    auto go = SceneObjectOf(source);
    const bool hot = typeArgument && !typeArgument->IsInterpreted()
                         ? go != nullptr
                         : source && (go || interp::AsInstance(source));
    if (!hot) return call.Return(EngineInstantiate(source, pattern, ops));

    interp::ITypePtr hotType;
    SetSceneObjectForInstantiate(source, go, hotType);
    auto copy = Copy(go, pattern, ops);
    return call.Return(DoInstantiate(go, copy, intp.Domain(), hotType));
}

std::vector<std::shared_ptr<engine::Component>> AdaptorsIn(const engine::SceneObject& root) {
    std::vector<std::shared_ptr<engine::Component>> out;
    for (auto& c : root.GetComponentsInChildren<engine::Component>(true)) {
        if (engine::Object::IsAlive(c) && dynamic_cast<interp::IAdaptor*>(c.get())) {
            out.push_back(std::move(c));
        }
    }
    return out;
}

bool HasAdaptor(const engine::SceneObject& go) {
    for (const auto& c : go.GetComponents()) {
        if (engine::Object::IsAlive(c) && dynamic_cast<interp::IAdaptor*>(c.get())) return true;
    }
    return false;
}

// The adaptor type's binding field of that name and type, as reflection would find it.
const interp::Field& BindingField(const engine::Component& adaptor, const char* name,
                                  const char* typeName) {
    auto type = interp::HostTypes::Find(adaptor.TypeName());
    const interp::Field* field = type ? type->GetField(name) : nullptr;
    if (!field || field->typeName != typeName || !field->set) {
        runtime::Throw("System.InvalidOperationException", "Sequence contains no matching element");
    }
    return *field;
}

// An object that has adaptors already must not be bound a second time.
void DropBindsOnAdaptedObjects(const engine::SceneObject& copy) {
    for (const auto& bind : copy.GetComponentsInChildren<ClassBind>(true)) {
        if (auto go = bind->sceneObject(); go && HasAdaptor(*go)) {
            engine::Object::DestroyImmediate(bind);
        }
    }
}

// A generated adaptor takes the clone through its binding fields, found on the source's type.
void LinkGeneratedAdaptor(const engine::Component& source,
                          const std::shared_ptr<engine::Component>& copy,
                          const interp::InstancePtr& clone, interp::AppDomain& domain) {
    const interp::Field& instanceField =
        BindingField(source, "instance", detail::kHotInstanceTypeName);
    const interp::Field& domainField =
        BindingField(source, "appdomain", detail::kAppDomainTypeName);
    instanceField.set(engine::ToManaged(copy), clone);
    domainField.set(engine::ToManaged(copy), domain.shared_from_this());
}

// The behaviour adaptor's copy starts over with the clone; a framework behaviour's clone is
// told its new scene object first.
void LinkBehaviourAdaptor(const std::shared_ptr<engine::Component>& copy,
                          const interp::InstancePtr& clone, interp::AppDomain& domain) {
    auto copyBehaviour = std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(copy);
    if (!copyBehaviour) {
        runtime::Throw("System.InvalidCastException",
                       "Unable to cast object of type '" + copy->TypeName() + "' to type '" +
                           std::string(BehaviourAdapter::Adaptor::kTypeName) + "'.");
    }
    copyBehaviour->Reset();
    if (auto qn = domain.HasType(Tools::kQnBehaviourType) ? domain.GetType(Tools::kQnBehaviourType)
                                                          : nullptr;
        qn && clone->Type()->IsSubclassOf(*qn)) {
        if (auto reset = clone->Type()->GetMethod("ResetQnBehaviour", 1)) {
            domain.Invoke(*reset, clone, {engine::ToManaged(copyBehaviour->sceneObject())});
        }
    }
    copyBehaviour->HotInstance(clone);
    copyBehaviour->AppDomain(domain.shared_from_this());
}

void WakeAdaptor(const engine::Component& source, const std::shared_ptr<engine::Component>& copy) {
    if (auto* wakeable = dynamic_cast<detail::IWakeable*>(copy.get())) {
        wakeable->Activate();
    } else {
        engine::Debug::LogError(source.TypeName() + "不包含Awake方法，无法激活，已跳过");
    }
}

}  // namespace

interp::Slot* Instantiate_12(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    return Instantiate(intp, esp, method, Pattern::Source);
}

interp::Slot* Instantiate_13(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    return Instantiate(intp, esp, method, Pattern::Parent);
}

interp::Slot* Instantiate_14(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    return Instantiate(intp, esp, method, Pattern::ParentFlag);
}

interp::Slot* Instantiate_15(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    return Instantiate(intp, esp, method, Pattern::Pose);
}

interp::Slot* Instantiate_16(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    return Instantiate(intp, esp, method, Pattern::PoseParent);
}

interp::Slot* Instantiate_17(interp::Interpreter&, interp::Slot*, interp::ManagedObjects&,
                             const interp::IMethod&, bool) {
    runtime::Throw("System.NotSupportedException", "Quarn不支持这种Instantiate");
}

void SetSceneObjectForInstantiate(const runtime::Object& source,
                                  std::shared_ptr<engine::SceneObject>& sceneObject,
                                  interp::ITypePtr& hotType) {
    sceneObject = nullptr;
    hotType = nullptr;
    if (auto instance = interp::AsInstance(source)) {
        sceneObject = Tools::FindSceneObjectForHotClass(instance);
        hotType = std::const_pointer_cast<interp::ILType>(instance->Type());
    } else {
        sceneObject = SceneObjectOf(source);
    }
}

runtime::Object DoInstantiate(const std::shared_ptr<engine::SceneObject>& source,
                              const std::shared_ptr<engine::SceneObject>& copy,
                              interp::AppDomain& domain, const interp::ITypePtr& hotType) {
    if (AdaptorsIn(*copy).empty()) {
        auto binds = copy->GetComponentsInChildren<ClassBind>(true);
        if (!binds.empty()) ClassBindMgr::DoBind(binds);
        return engine::ToManaged(copy);
    }
    DropBindsOnAdaptedObjects(*copy);

    const auto copies = AdaptorsIn(*copy);
    const auto sources = AdaptorsIn(*source);
    interp::InstancePtr result;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const auto& c = copies[i];
        if (i >= sources.size()) {
            runtime::Throw("System.ArgumentOutOfRangeException",
                           "Index was out of range. Must be non-negative and less than the size "
                           "of the collection.");
        }
        const auto& s = sources[i];
        Log::PrintWarning(std::string_view(kCopyWarning));

        auto original = dynamic_cast<interp::IAdaptor&>(*s).HotInstance();
        if (!original) {
            runtime::Throw("System.NullReferenceException",
                           "The adaptor " + s->TypeName() + " of the source holds no instance.");
        }
        auto clone = original->Clone();
        if (!result && hotType && clone->Type() &&
            clone->Type()->FullName() == hotType->FullName()) {
            result = clone;
        }
        if (std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(s)) {
            LinkBehaviourAdaptor(c, clone, domain);
        } else {
            LinkGeneratedAdaptor(*s, c, clone, domain);
        }
        // The clone stands on the copy's adaptor where the original stood on its own.
        const auto* sourceObject = dynamic_cast<const runtime::IObject*>(s.get());
        if (original->CLRInstance().get() == sourceObject) {
            clone->SetCLRInstance(engine::ToManaged(c));
        } else {
            clone->SetCLRInstance(clone);
        }
        WakeAdaptor(*s, c);
    }
    if (hotType) return result;
    return engine::ToManaged(copy);
}

int Register(interp::AppDomain& domain) {
    auto object = domain.GetType(engine::ManagedTypeName("Object"));
    if (!object) return 0;
    const std::string transform = engine::ManagedTypeName("Transform");
    auto is = [](const interp::IMethod& m, std::size_t i, const std::string& type) {
        return m.Parameters()[i].typeName == type;
    };
    int installed = 0;
    for (const auto& m : object->GetMethods("Instantiate")) {
        if (!m->IsPublic()) continue;
        const int n = m->ParameterCount();
        interp::RedirectionHandler handler;
        if (n == 1) {
            handler = &Instantiate_12;
        } else if (n == 2) {
            handler = &Instantiate_13;
        } else if (n == 3 && is(*m, 1, transform) && is(*m, 2, "System.Boolean")) {
            handler = &Instantiate_14;
        } else if (n == 3 && is(*m, 1, kVector3TypeName) && is(*m, 2, kQuaternionTypeName)) {
            handler = &Instantiate_15;
        } else if (n == 4 && is(*m, 1, kVector3TypeName) && is(*m, 2, kQuaternionTypeName) &&
                   is(*m, 3, transform)) {
            handler = &Instantiate_16;
        } else {
            handler = &Instantiate_17;
        }
        installed += domain.RegisterCLRMethodRedirection(m, std::move(handler));
    }
    return installed;
}

}  // namespace Quarn::Core::InstantiateRedirections
