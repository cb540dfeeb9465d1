#include "redirections/EngineHostTypes.h"

#include <memory>
#include <string>
#include <vector>

#include "host/binders/BoundValueTypes.h"
#include "platform/engine/managed_object.h"
#include "redirections/RegisterMethodRedirection.h"

namespace Quarn::Core {

namespace {

using Spec = interp::HostMethodSpec;
using HostTypePtr = std::shared_ptr<interp::HostType>;

std::vector<interp::Parameter> Params(const std::vector<std::string>& types) {
    std::vector<interp::Parameter> out;
    int i = 0;
    for (const auto& t : types) out.push_back({"p" + std::to_string(i++), t});
    return out;
}

void AddMessages(interp::HostType& type) {
    const std::string text = "System.String", object = "System.Object";
    const std::string options = engine::ManagedTypeName("SendOptions");
    for (const char* name : {"SendMessage", "SendMessageUpwards", "BroadcastMessage"}) {
        for (const auto& ps : std::vector<std::vector<std::string>>{
                 {text}, {text, object}, {text, options}, {text, object, options}}) {
            type.AddMethod(Spec{.name = name, .parameters = Params(ps)});
        }
    }
}

void AddGetComponents(interp::HostType& type) {
    type.AddMethod(Spec{.name = "GetComponent", .returnType = "T", .genericParameterCount = 1});
    type.AddMethod(Spec{.name = "GetComponent",
                        .parameters = Params({"System.String"}),
                        .returnType = engine::ManagedTypeName("Component")});
    type.AddMethod(Spec{.name = "GetComponents", .returnType = "T[]", .genericParameterCount = 1});
}

void AddLogs(interp::HostType& type, const std::vector<const char*>& names) {
    for (const char* name : names) {
        type.AddMethod(
            Spec{.name = name, .parameters = Params({"System.Object"}), .isStatic = true});
    }
}

// The object base: the finds and the ten public instantiate forms, plain and generic.
HostTypePtr ObjectHostType() {
    const std::string typeType = "System.Type";
    auto object = interp::HostType::Create(engine::ManagedTypeName("Object"));
    for (const char* name : {"FindObjectsOfType", "FindObjectOfType"}) {
        const std::string one = name == std::string("FindObjectsOfType") ? "T[]" : "T";
        object->AddMethod(Spec{.name = name,
                               .parameters = Params({typeType}),
                               .returnType = engine::ManagedTypeName("Object"),
                               .isStatic = true});
        object->AddMethod(
            Spec{.name = name, .returnType = one, .isStatic = true, .genericParameterCount = 1});
        object->AddMethod(Spec{.name = name,
                               .parameters = Params({"System.Boolean"}),
                               .returnType = one,
                               .isStatic = true,
                               .genericParameterCount = 1});
    }

    const std::string base = engine::ManagedTypeName("Object");
    const std::string transform = engine::ManagedTypeName("Transform");
    for (const auto& rest : std::vector<std::vector<std::string>>{
             {},
             {transform},
             {transform, "System.Boolean"},
             {kVector3TypeName, kQuaternionTypeName},
             {kVector3TypeName, kQuaternionTypeName, transform}}) {
        for (bool generic : {false, true}) {
            std::vector<std::string> ps{generic ? "T" : base};
            ps.insert(ps.end(), rest.begin(), rest.end());
            object->AddMethod(Spec{.name = "Instantiate",
                                   .parameters = Params(ps),
                                   .returnType = generic ? "T" : base,
                                   .isStatic = true,
                                   .genericParameterCount = generic ? 1 : 0});
        }
    }
    return object;
}

HostTypePtr SceneObjectHostType(const HostTypePtr& object) {
    auto sceneObject =
        interp::HostType::Create(engine::ManagedTypeName("SceneObject"), {.baseType = object});
    sceneObject->AddMethod(
        Spec{.name = "AddComponent", .returnType = "T", .genericParameterCount = 1});
    sceneObject->AddMethod(Spec{.name = "AddComponent",
                                .parameters = Params({"System.Type"}),
                                .returnType = engine::ManagedTypeName("Component")});
    AddGetComponents(*sceneObject);
    AddMessages(*sceneObject);
    return sceneObject;
}

HostTypePtr ComponentHostType(const HostTypePtr& object) {
    auto component =
        interp::HostType::Create(engine::ManagedTypeName("Component"), {.baseType = object});
    AddGetComponents(*component);
    AddMessages(*component);
    return component;
}

// The behaviour base: routines and delayed calls by name.
HostTypePtr BehaviourHostType(const HostTypePtr& component) {
    auto behaviour = interp::HostType::Create(engine::ManagedTypeName("ScriptBehaviour"),
                                              {.baseType = component});
    const std::string text = "System.String", single = "System.Single";
    const std::string routine = engine::ManagedTypeName("Coroutine");
    behaviour->AddMethod(
        Spec{.name = "StartCoroutine", .parameters = Params({text}), .returnType = routine});
    behaviour->AddMethod(Spec{.name = "StartCoroutine",
                              .parameters = Params({text, "System.Object"}),
                              .returnType = routine});
    behaviour->AddMethod(Spec{.name = "StopCoroutine", .parameters = Params({text})});
    behaviour->AddMethod(Spec{.name = "Invoke", .parameters = Params({text, single})});
    behaviour->AddMethod(
        Spec{.name = "InvokeRepeating", .parameters = Params({text, single, single})});
    behaviour->AddMethod(Spec{.name = "CancelInvoke"});
    behaviour->AddMethod(Spec{.name = "CancelInvoke", .parameters = Params({text})});
    behaviour->AddMethod(Spec{.name = "IsInvoking", .returnType = "System.Boolean"});
    behaviour->AddMethod(
        Spec{.name = "IsInvoking", .parameters = Params({text}), .returnType = "System.Boolean"});
    return behaviour;
}

// The protocol-buffer serialiser's two reads.
HostTypePtr SerializerHostType() {
    auto serializer =
        interp::HostType::Create(std::string(RegisterMethodRedirection::kSerializerTypeName));
    serializer->AddMethod(Spec{.name = "Deserialize",
                               .parameters = Params({"System.Type", "System.IO.Stream"}),
                               .returnType = "System.Object",
                               .isStatic = true});
    serializer->AddMethod(Spec{.name = "Deserialize",
                               .parameters = Params({"System.IO.Stream"}),
                               .returnType = "T",
                               .isStatic = true,
                               .genericParameterCount = 1});
    return serializer;
}

}  // namespace

void DescribeEngineHostTypes(interp::AppDomain& domain) {
    auto object = ObjectHostType();
    auto sceneObject = SceneObjectHostType(object);
    auto component = ComponentHostType(object);
    auto behaviour = BehaviourHostType(component);
    auto console = interp::HostType::Create(engine::ManagedTypeName("Debug"));
    AddLogs(*console, {"Log", "LogWarning", "LogError"});
    auto log = interp::HostType::Create("Quarn.Core.Log");
    AddLogs(*log, {"Print", "PrintWarning", "PrintError"});

    // A fuller descriptor registered for the process (the host API's bindings) is the one the
    // domain uses; these stand in only where there is none.
    auto serializer = SerializerHostType();
    for (const auto& type : {object, sceneObject, component, behaviour, console, log, serializer}) {
        if (!interp::HostTypes::Find(type->FullName())) domain.RegisterHostType(type);
    }
}

}  // namespace Quarn::Core
