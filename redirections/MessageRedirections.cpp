#include "redirections/MessageRedirections.h"

#include <functional>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "redirections/RedirectionCall.h"
#include "services/core/Tools.h"

namespace Quarn::Core::MessageRedirections {

namespace {

enum class Kind { Send, Upwards, Broadcast };

// The engine's form of a message value: engine objects as themselves, anything else as the
// managed value; null is no value.
engine::MessageArg ToMessageArg(const runtime::Object& value) {
    if (!value) return {};
    if (auto object = engine::FromManaged(value)) return object;
    return value;
}

void EngineDelivery(Kind kind, engine::SceneObject& go, std::string_view name,
                    const engine::MessageArg& value, engine::SendOptions options) {
    switch (kind) {
        case Kind::Send:
            go.SendMessage(name, value, options);
            break;
        case Kind::Upwards:
            go.SendMessageUpwards(name, value, options);
            break;
        case Kind::Broadcast:
            go.BroadcastMessage(name, value, options);
            break;
    }
}

std::string_view PrefixOf(Kind kind) {
    switch (kind) {
        case Kind::Upwards:
            return kSendMessageUpwardsPrefix;
        case Kind::Broadcast:
            return kBroadcastMessagePrefix;
        case Kind::Send:
            break;
    }
    return kSendMessagePrefix;
}

// Descendants at any depth, inactive ones included, in hierarchy order.
void CollectDescendants(const engine::SceneObject& go,
                        std::vector<std::shared_ptr<engine::SceneObject>>& out) {
    for (const auto& child : go.children()) {
        if (!engine::Object::IsAlive(child)) continue;
        out.push_back(child);
        CollectDescendants(*child, out);
    }
}

// A delivery whose error is logged instead of raised.
void DeliverLogged(interp::AppDomain& domain, const std::shared_ptr<engine::SceneObject>& go,
                   std::string_view name, const runtime::Object& value) {
    try {
        DoSendMessageOnHotCode(domain, go, name, value);
    } catch (...) {
        engine::Debug::LogException(runtime::FromCurrentException());
    }
}

interp::Slot* Deliver(Kind kind, bool withValue, bool withOptions, interp::Interpreter& intp,
                      interp::Slot* esp, const interp::IMethod& method) {
    RedirectionCall call(intp, esp, method);
    auto options = engine::SendOptions::ReceiverRequired;
    if (withOptions) options = static_cast<engine::SendOptions>(call.Int());
    runtime::Object value = withValue ? call.Object() : nullptr;
    runtime::Object nameObject = call.Object();
    std::string name = nameObject ? runtime::TextOf(nameObject) : std::string();
    if (call.Remaining() != 1) return call.ReturnVoid();  // a static form has no receiver

    // The receiver as it is: an interpreted instance must not turn into its adaptor here.
    runtime::Object receiver = intp.ToObject(call.Base());
    call.Skip();
    if (!receiver) return call.ReturnVoid();
    auto instance = interp::AsInstance(receiver);
    auto object = engine::FromManaged(receiver);
    if (!instance && !object) return call.ReturnVoid();
    auto target = Tools::GetSceneObject(receiver);
    if (!target && !instance) return call.ReturnVoid();  // an engine object that is no component

    std::string warning(PrefixOf(kind));
    warning += name;
    warning += kWarningSuffix;
    engine::Debug::LogWarning(warning);

    if (target && !engine::Object::IsAlive(target)) target = nullptr;
    DoSendMessageOnHotCode(intp.Domain(), target, name, value);
    EngineDelivery(kind, *target, name, ToMessageArg(value), options);

    if (kind == Kind::Upwards) {
        for (auto up = target->parent(); up; up = up->parent()) {
            DeliverLogged(intp.Domain(), up, name, value);
        }
    } else if (kind == Kind::Broadcast) {
        std::vector<std::shared_ptr<engine::SceneObject>> below;
        CollectDescendants(*target, below);
        for (const auto& go : below) DeliverLogged(intp.Domain(), go, name, value);
    }
    return call.ReturnVoid();
}

}  // namespace

void DoSendMessageOnHotCode(interp::AppDomain& domain,
                            const std::shared_ptr<engine::SceneObject>& go, std::string_view name,
                            const runtime::Object& value) {
    if (!go) {
        runtime::Throw("System.NullReferenceException",
                       "the message '" + std::string(name) + "' has no scene object to go to");
    }
    if (!go->activeSelf()) return;
    for (const auto& component : go->GetComponents()) {
        auto* adaptor = dynamic_cast<const interp::IAdaptor*>(component.get());
        if (!adaptor) continue;
        auto instance = adaptor->HotInstance();
        if (!instance) continue;
        const auto& type = instance->Type();
        if (value) {
            if (auto withArgument = type->GetMethod(name, 1)) {
                domain.Invoke(*withArgument, instance, {value});
            }
        }
        if (auto plain = type->GetMethod(name, 0)) domain.Invoke(*plain, instance, {});
    }
}

#define QUARN_MESSAGE_FORM(handler, kind, withValue, withOptions)                                \
    interp::Slot* handler(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&, \
                          const interp::IMethod& method, bool) {                                 \
        return Deliver(kind, withValue, withOptions, intp, esp, method);                         \
    }
QUARN_MESSAGE_FORM(SendMessage_1, Kind::Send, false, false)
QUARN_MESSAGE_FORM(SendMessage_2, Kind::Send, true, false)
QUARN_MESSAGE_FORM(SendMessage_3, Kind::Send, false, true)
QUARN_MESSAGE_FORM(SendMessage_4, Kind::Send, true, true)
QUARN_MESSAGE_FORM(SendMessageUpwards_1, Kind::Upwards, false, false)
QUARN_MESSAGE_FORM(SendMessageUpwards_2, Kind::Upwards, true, false)
QUARN_MESSAGE_FORM(SendMessageUpwards_3, Kind::Upwards, false, true)
QUARN_MESSAGE_FORM(SendMessageUpwards_4, Kind::Upwards, true, true)
QUARN_MESSAGE_FORM(BroadcastMessage_1, Kind::Broadcast, false, false)
QUARN_MESSAGE_FORM(BroadcastMessage_2, Kind::Broadcast, true, false)
QUARN_MESSAGE_FORM(BroadcastMessage_3, Kind::Broadcast, false, true)
QUARN_MESSAGE_FORM(BroadcastMessage_4, Kind::Broadcast, true, true)
#undef QUARN_MESSAGE_FORM

int Register(interp::AppDomain& domain) {
    const std::string text = "System.String";
    const std::string object = "System.Object";
    const std::string options = engine::ManagedTypeName("SendOptions");
    struct Row {
        const char* name;
        std::vector<std::string> parameters;
        Handler* handler;
    };
    const std::vector<Row> rows{
        {"SendMessage", {text}, &SendMessage_1},
        {"SendMessage", {text, object}, &SendMessage_2},
        {"SendMessage", {text, options}, &SendMessage_3},
        {"SendMessage", {text, object, options}, &SendMessage_4},
        {"SendMessageUpwards", {text}, &SendMessageUpwards_1},
        {"SendMessageUpwards", {text, object}, &SendMessageUpwards_2},
        {"SendMessageUpwards", {text, options}, &SendMessageUpwards_3},
        {"SendMessageUpwards", {text, object, options}, &SendMessageUpwards_4},
        {"BroadcastMessage", {text}, &BroadcastMessage_1},
        {"BroadcastMessage", {text, object}, &BroadcastMessage_2},
        {"BroadcastMessage", {text, options}, &BroadcastMessage_3},
        {"BroadcastMessage", {text, object, options}, &BroadcastMessage_4},
    };
    int taken = 0;
    for (const char* typeName : {"SceneObject", "Component"}) {
        auto type = domain.GetType(engine::ManagedTypeName(typeName));
        if (!type) continue;
        for (const auto& row : rows) {
            auto m = type->GetDeclaredMethod(row.name, row.parameters);
            if (m && domain.RegisterCLRMethodRedirection(m, row.handler)) ++taken;
        }
    }
    return taken;
}

}  // namespace Quarn::Core::MessageRedirections
