/*
 * Turns the entries of a ClassBind into interpreted instances, each paired with an adaptor
 * component on the same scene object, and later wakes them. AddClass resolves the class, looks at
 * its first host base to pick one of three attach helpers, and leaves ClassType, ClrInstance and
 * Added on the entry. Active works from that state, so it has an effect on an entry only after
 * AddClass succeeded, and it ends by removing the component. The copy constructor and the scene
 * reader produce entries with just their settings, which no pass has touched.
 */
#include "services/binding/ClassBind.h"

#include <utility>

#include "host/adaptors/AdaptorSupport.h"
#include "host/adaptors/BehaviourAdapter.h"
#include "host/adaptors/ClassBindNonBehaviourAdapter.h"
#include "host/core/ConstMgr.h"
#include "host/core/InitQuarn.h"
#include "host/core/Log.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/serialization.h"
#include "platform/runtime/exception.h"
#include "services/core/Tools.h"

namespace Quarn::Core {

using DO_NOT_USE::ClassBindNonBehaviourAdapter;

namespace {

// Throws instead of returning null, so callers use the domain without a check of their own.
std::shared_ptr<interp::AppDomain> StartUpDomain() {
    auto domain = InitQuarn::Appdomain;
    if (!domain) {
        runtime::Throw("System.NullReferenceException",
                       "The interpreter domain does not exist yet: the class binding runs after "
                       "the assembly is loaded.");
    }
    return domain;
}

// The first host type among the type's bases (the type itself when it is a host type).
interp::ITypePtr HostBase(const interp::ITypePtr& type) {
    // Ends as null when the chain runs out without a host type. IsOrDerivesFrom answers false for
    // null, so such a class takes the plain adaptor path.
    auto t = type;
    while (t && t->IsInterpreted()) t = t->BaseType();
    return t;
}

// Types are matched by full name, so two descriptors with the same name count as the same type.
bool IsOrDerivesFrom(const interp::ITypePtr& type, const std::string& fullName) {
    for (auto t = type; t; t = t->BaseType()) {
        if (t->FullName() == fullName) return true;
    }
    return false;
}

// A host behaviour class of its own: its adaptor is a component type that was generated for it,
// found by the adaptor's name. Null (with a message) when there is none.
interp::InstancePtr AttachGeneratedAdaptor(ClassData& classData,
                                           const std::shared_ptr<interp::AppDomain>& domain,
                                           const std::shared_ptr<interp::ILType>& type,
                                           engine::SceneObject& go) {
    // Three lookups must succeed: the adaptor registered in the domain for this class, a host type
    // under that adaptor's name, and a component registration under the same name. All of this
    // comes before anything is created, so a null result leaves the scene object as it was.
    const auto* registered = domain->AdaptorFor(*type);
    auto adaptorType = registered ? registered->AdaptorType() : nullptr;
    auto described = adaptorType ? interp::HostTypes::Find(adaptorType->FullName()) : nullptr;
    if (!described || !engine::ComponentRegistry::Contains(described->FullName())) {
        Log::PrintError(runtime::Box(type->FullName() + ", need to generate adapter"));
        return nullptr;
    }
    // Looks up a link field by name and demands the exact type name and a setter. Both fields are
    // resolved before the instance and component exist, so a mismatch throws with nothing attached
    // yet.
    auto bindingField = [&](const char* fieldName, const char* fieldType) {
        const interp::Field* f = described->GetField(fieldName);
        if (!f || f->typeName != fieldType || !f->set) {
            runtime::Throw("System.InvalidOperationException",
                           "Sequence contains no matching element");
        }
        return f;
    };
    const interp::Field* instanceField = bindingField("instance", detail::kHotInstanceTypeName);
    const interp::Field* domainField = bindingField("appdomain", detail::kAppDomainTypeName);
    auto instance = type->Instantiate();  // no constructor yet: it runs once the adaptor is linked
    // Until the adaptor exists the instance stands as its own host object; the second
    // SetCLRInstance below replaces this with the managed adaptor.
    instance->SetCLRInstance(instance);
    auto component = engine::ComponentRegistry::Create(described->FullName());
    engine::detail::AttachComponent(go, component);
    auto adaptor = std::dynamic_pointer_cast<engine::ScriptBehaviour>(component);
    if (!adaptor) {
        runtime::Throw("System.InvalidCastException",
                       described->FullName() + " is not a behaviour component");
    }
    adaptor->enabled(false);
    auto managed = engine::ToManaged(adaptor);
    // The component is known here just by its registered name, so the links are written through
    // the field setters, where the other two helpers call typed members.
    instanceField->set(managed, instance);
    domainField->set(managed, domain);
    instance->SetCLRInstance(managed);
    classData.ClrInstance = adaptor;
    return instance;
}

interp::InstancePtr AttachBehaviourAdaptor(ClassData& classData,
                                           const std::shared_ptr<interp::AppDomain>& domain,
                                           const std::shared_ptr<interp::ILType>& type,
                                           engine::SceneObject& go) {
    auto instance = type->Instantiate();  // no constructor yet: it runs once the adaptor is linked
    instance->SetCLRInstance(instance);
    auto adaptor = go.AddComponent<BehaviourAdapter::Adaptor>();
    // Stays disabled until Active enables it, which leaves room to assign the field values first.
    adaptor->enabled(false);
    adaptor->HotInstance(instance);
    adaptor->AppDomain(domain);
    classData.ClrInstance = adaptor;
    instance->SetCLRInstance(engine::ToManaged(adaptor));
    return instance;
}

// A class outside the behaviour family, constructed on creation.
interp::InstancePtr AttachPlainAdaptor(ClassData& classData,
                                       const std::shared_ptr<interp::AppDomain>& domain,
                                       const std::shared_ptr<interp::ILType>& type,
                                       const std::shared_ptr<engine::SceneObject>& go) {
    const std::string fullName = classData.FullName();
    // Instantiating through the domain runs the constructor at once, before the adaptor is
    // attached. The constructor therefore cannot reach the adaptor, and AddClass must not invoke
    // it again for this path.
    auto instance = domain->Instantiate(fullName);
    instance->SetCLRInstance(instance);
    auto adaptor = go->AddComponent<ClassBindNonBehaviourAdapter::Adaptor>();
    adaptor->enabled(false);
    adaptor->HotInstance(instance);
    adaptor->isQnBehaviour = Tools::IsQnBehaviourType(fullName);
    adaptor->AppDomain(domain);
    classData.ClrInstance = adaptor;
    if (adaptor->isQnBehaviour) {
        // Written only if the class has the field. This happens after construction, so the
        // constructor does not see the scene object in it yet.
        if (type->GetField(ClassBind::kQnBehaviourSceneObjectField)) {
            instance->SetField(ClassBind::kQnBehaviourSceneObjectField, engine::ToManaged(go));
        }
    }
    return instance;
}

}  // namespace

std::string ClassData::FullName() const {
    if (classNamespace.empty()) return className;
    return classNamespace + "." + className;
}

// The single element is a null pointer, not a default ClassData, which is why the loops over the
// list test each entry.
ClassBind::ClassBind() : scriptsToBind(1) {}

// Keeps the length and the null positions of the list. Entries are rebuilt, not shared: with
// shared pointers, a pass over one component would also mark the other's entries as added and
// activated.
ClassBind::ClassBind(const ClassBind& other) : ScriptBehaviour(other) {
    for (const auto& entry : other.scriptsToBind) {
        if (!entry) {
            scriptsToBind.push_back(nullptr);
            continue;
        }
        auto copy = std::make_shared<ClassData>();
        copy->classNamespace = entry->classNamespace;
        copy->className = entry->className;
        copy->activeAfter = entry->activeAfter;
        copy->fields = entry->fields;
        scriptsToBind.push_back(std::move(copy));
    }
}

void ClassBind::RemapReferences(const ReferenceMap& map) {
    for (const auto& entry : scriptsToBind) {
        if (!entry) continue;
        for (auto& field : entry->fields) {
            if (field.sceneObject) field.sceneObject = map(field.sceneObject);
        }
    }
}

interp::ITypePtr ClassBindIgnoreAttribute::HostType() {
    return detail::AdaptorHostType(std::string(kTypeName),
                                   {.baseType = detail::RuntimeHostType("System.Attribute", {})});
}

interp::ITypePtr ClassBind::BehaviourType() {
    return detail::RuntimeHostType(engine::ManagedTypeName("ScriptBehaviour"), {});
}

interp::ITypePtr ClassBind::AdapterInterfaceType() {
    return detail::RuntimeHostType("interp.IAdaptor", {.isInterface = true});
}

interp::ITypePtr ClassBind::BehaviourAdapterType() {
    return BehaviourAdapter().AdaptorType();
}

interp::ITypePtr ClassBind::HotInstanceType() {
    return detail::RuntimeHostType(detail::kHotInstanceTypeName, {});
}

interp::ITypePtr ClassBind::AppdomainType() {
    return detail::RuntimeHostType(detail::kAppDomainTypeName, {});
}

// Name used in messages: the scene object's when there is one, else the component's own.
std::string ClassBind::ObjectName() const {
    auto go = sceneObject();
    return go ? go->name() : name();
}

// Call once per entry: Added is set here but not tested, and another call would create a second
// instance and adaptor.
interp::InstancePtr ClassBind::AddClass(ClassData& classData) {
    auto domain = StartUpDomain();
    const std::string fullName = classData.FullName();
    // The cast also yields null for a host type, so naming one is reported as a class that does
    // not exist.
    auto type = std::dynamic_pointer_cast<interp::ILType>(domain->GetType(fullName));
    if (!type) {
        Log::PrintError(
            runtime::Box("自动绑定" + ObjectName() + "出错：" + fullName + "不存在，已跳过"));
        return nullptr;
    }
    classData.ClassType = type;
    auto go = sceneObject();
    if (!engine::Object::IsAlive(go.get())) {
        runtime::Throw("System.InvalidOperationException",
                       "The class binding " + name() + " is not on a live scene object.");
    }

    // The behaviour base's own adaptor stands for classes deriving from it; a host behaviour
    // class of its own needs the adaptor generated for it.
    const std::string behaviourName = engine::ManagedTypeName("ScriptBehaviour");
    // With class A directly on ScriptBehaviour, the host base is ScriptBehaviour and the shared
    // adaptor is used. With A on a host class B that derives from ScriptBehaviour, the host base
    // is B and a generated adaptor is needed. Any other base gives the plain adaptor.
    auto hostBase = HostBase(type);
    const bool isBehaviour = IsOrDerivesFrom(hostBase, behaviourName);

    interp::InstancePtr instance;
    if (isBehaviour && hostBase->FullName() != behaviourName) {
        instance = AttachGeneratedAdaptor(classData, domain, type, *go);
        if (!instance) return nullptr;
    } else if (isBehaviour) {
        instance = AttachBehaviourAdaptor(classData, domain, type, *go);
    } else {
        instance = AttachPlainAdaptor(classData, domain, type, go);
    }
    // Set before the constructor below runs, so the entry counts as added even if that constructor
    // throws.
    classData.Added = true;

    if (isBehaviour) {
        // A behaviour class without a parameterless constructor is left unconstructed, and its
        // instance is still returned.
        if (auto ctor = type->GetConstructor(0)) {
            domain->Invoke(*ctor, instance, ConstMgr::NullObjects());
        }
    }
    return instance;
}

void ClassBind::Active(ClassData& classData) {
    const std::string fullName = classData.FullName();
    if (classData.activeAfter && classData.ClrInstance) {
        // Only a warning; waking goes on. An entry that configures no fields never triggers it.
        if (!classData.BoundData && !classData.fields.empty()) {
            Log::PrintError(runtime::Box("自动绑定" + ObjectName() + "出错：" + fullName +
                                         "没有成功绑定数据，自动激活成功，但可能会抛出空异常！"));
        }
        auto& adaptor = classData.ClrInstance;
        // The adaptors' own wake-up stands for "Awake" on them.
        if (auto* wakeable = dynamic_cast<detail::IWakeable*>(adaptor.get())) {
            wakeable->Activate();
            classData.Activated = true;
        } else {
            // Fallback for adaptors that cannot wake themselves: the parameterless Awake is looked
            // up on the interpreted class and invoked directly, at most once per entry thanks to
            // Activated.
            auto awake = classData.ClassType ? classData.ClassType->GetMethod("Awake", 0) : nullptr;
            if (!awake) {
                Log::PrintError(runtime::Box(
                    (classData.ClassType ? classData.ClassType->FullName() : fullName) +
                    "不包含Awake方法，无法激活，已跳过"));
            } else if (!classData.Activated) {
                auto* hot = dynamic_cast<interp::IAdaptor*>(adaptor.get());
                if (hot && hot->HotInstance()) {
                    StartUpDomain()->Invoke(*awake, hot->HotInstance(), ConstMgr::NullObjects());
                }
            }
        }
        // Enabled only after the wake-up call. A class without Awake reaches this point too and is
        // enabled and marked as activated.
        adaptor->enabled(true);
        classData.Activated = true;
    }
    // Requested for every entry, even one that was not woken. Destruction is deferred, so the
    // remaining entries can still be handled in the same frame.
    Remove();
}

void ClassBind::Remove() {
    engine::Object::Destroy(this);
}

// Logs once per entry whose class name is "FriendItem", whatever its namespace; it binds nothing.
void ClassBind::Start() {
    for (const auto& entry : scriptsToBind) {
        if (entry && entry->className == "FriendItem") {
            engine::Debug::Log("[Class Bind]" + ObjectName());
        }
    }
}

void ClassBind::RegisterSceneType() {
    engine::ComponentRegistry::Register<ClassBind>(
        std::string(kTypeName), [](ClassBind& c, const engine::FieldReader& f) {
            // Without the key, the list keeps the null entry from the constructor. With it, the
            // list is cleared first, so an empty record list leaves no entries.
            if (!f.Has("scriptsToBind")) return;
            c.scriptsToBind.clear();
            for (const auto& e : f.GetRecordList("scriptsToBind")) {
                auto data = std::make_shared<ClassData>();
                data->classNamespace = e.GetString("classNamespace", data->classNamespace);
                data->className = e.GetString("className");
                data->activeAfter = e.GetBool("activeAfter", true);
                for (const auto& r : e.GetRecordList("fields")) {
                    ClassField field;
                    // A missing kind reads as 0, Number. For example, 5 becomes HotUpdateResource,
                    // while 7 or -1 becomes NotSupported. The upper bound 6 has to follow the enum
                    // when a kind is added.
                    int kind = r.GetInt("fieldType", 0);
                    // An unknown kind from a newer editor is kept out of the passes.
                    field.fieldType = kind >= 0 && kind <= 6
                                          ? static_cast<ClassField::FieldType>(kind)
                                          : ClassField::FieldType::NotSupported;
                    field.fieldName = r.GetString("fieldName");
                    field.value = r.GetString("value");
                    field.sceneObject = r.GetObject("sceneObject");
                    data->fields.push_back(std::move(field));
                }
                c.scriptsToBind.push_back(std::move(data));
            }
        });
}

}  // namespace Quarn::Core
