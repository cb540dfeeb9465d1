// The Socket.IO client component, its settings and events, and the JSON values they carry.
// The component raises the open, close and error events and the completions of asynchronous
// sends on the WebSocket client's threads; interpreted code runs on the main thread only, so
// those calls of interpreted delegates are posted to the main thread's next frame.
#include <mutex>
#include <tuple>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "platform/engine/engine.h"
#include "platform/interp/corlib/corlib_tasks.h"
#include "platform/json/json_object.h"
#include "socketio/QnSocketConfig.h"
#include "socketio/SocketIOComponent.h"
#include "socketio/SocketIOEvent.h"

namespace Quarn::Bindings {

namespace {

using Quarn::Net::QnSocketConfig;
using Quarn::Net::SocketIOComponent;
using Quarn::Net::SocketIOEvent;

const std::string kVoid = "System.Void", kString = "System.String", kBool = "System.Boolean",
                  kJson = "json.JSONObject", kConfig = "Quarn.Net.QnSocketConfig",
                  kEvent = "Quarn.Net.SocketIOEvent";

class JsonValue final : public runtime::IObject {
public:
    explicit JsonValue(json::JSONObject v) : value(std::move(v)) {}
    std::string ToString() const override { return value.ToString(); }
    std::string TypeName() const override { return kJson; }
    json::JSONObject value;
};

class ConfigObject final : public runtime::IObject {
public:
    explicit ConfigObject(std::shared_ptr<QnSocketConfig> c) : config(std::move(c)) {}
    std::string ToString() const override { return TypeName(); }
    std::string TypeName() const override { return kConfig; }
    std::shared_ptr<QnSocketConfig> config;
};

class EventObject final : public runtime::IObject {
public:
    explicit EventObject(SocketIOEvent e) : ev(std::move(e)) {}
    std::string ToString() const override { return ev.ToString(); }
    std::string TypeName() const override { return kEvent; }
    SocketIOEvent ev;
};

// Calls an interpreted delegate on the main thread: at once there, else in the next frame.
void CallOnMainThread(const runtime::Object& dele, std::vector<runtime::Object> args) {
    if (engine::Engine::IsMainThread()) {
        CallDelegate(dele, args);
        return;
    }
    engine::Engine::Post([dele, args = std::move(args)] { CallDelegate(dele, args); });
}

json::JSONObject JsonArg(const Call& c, size_t i) {
    auto j = std::dynamic_pointer_cast<const JsonValue>(c.Arg(i));
    if (!j) Call::ThrowDead();
    return j->value;
}

std::shared_ptr<QnSocketConfig> ConfigArg(const Call& c, size_t i) {
    if (!c.Arg(i)) return nullptr;
    auto o = std::dynamic_pointer_cast<const ConfigObject>(c.Arg(i));
    if (!o) Call::ThrowCast();
    return o->config;
}

SocketIOComponent::AckAction AckArg(const Call& c, size_t i) {
    runtime::Object dele = c.Arg(i);
    if (!dele) return nullptr;
    return [dele](const json::JSONObject& data) {
        CallDelegate(dele, {std::make_shared<JsonValue>(data)});
    };
}

SocketIOComponent::Completion DoneArg(const Call& c, size_t i) {
    runtime::Object dele = c.Arg(i);
    if (!dele) return nullptr;
    return [dele](bool ok) { CallOnMainThread(dele, {runtime::Box(ok)}); };
}

// The event handlers added from interpreted code, each kept with the component's callback made
// for it so that Off removes that one.
struct Handlers {
    struct Entry {
        std::weak_ptr<SocketIOComponent> owner;
        std::string ev;
        runtime::Object dele;
        SocketIOComponent::Callback callback;
    };
    std::mutex lock;
    std::vector<Entry> entries;

    static Handlers& Get() {
        static auto* h = new Handlers();
        return *h;
    }
    SocketIOComponent::Callback Add(const std::shared_ptr<SocketIOComponent>& owner,
                                    const std::string& ev, const runtime::Object& dele) {
        SocketIOComponent::Callback cb = [dele](const SocketIOEvent& e) {
            CallOnMainThread(dele, {std::make_shared<EventObject>(e)});
        };
        std::lock_guard guard(lock);
        std::erase_if(entries, [](const Entry& e) { return e.owner.expired(); });
        entries.push_back({owner, ev, dele, cb});
        return cb;
    }
    // The callback made for that delegate (a fresh one, which the component will not find, when
    // none was).
    SocketIOComponent::Callback Take(const std::shared_ptr<SocketIOComponent>& owner,
                                     const std::string& ev, const runtime::Object& dele) {
        std::lock_guard guard(lock);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->owner.lock() == owner && it->ev == ev && runtime::Equals(it->dele, dele)) {
                auto cb = it->callback;
                entries.erase(it);
                return cb;
            }
        }
        return SocketIOComponent::Callback([](const SocketIOEvent&) {});
    }
};

TypeSpec JsonType() {
    TypeSpec s{.name = kJson};
    s.Static("Parse", {kString}, kJson, [](Call& c) {
        return Ret(std::make_shared<JsonValue>(json::JSONObject::Parse(c.Str(0))));
    });
    s.Method("ToString", {}, kString,
             [](Call& c) { return Ret(c.SelfAs<JsonValue>()->value.ToString()); });
    return s;
}

template <class T>
void ConfigField(TypeSpec& s, const char* name, const std::string& type,
                 T QnSocketConfig::*member) {
    s.Field(
        name, type,
        [member](const runtime::Object& owner) -> runtime::Object {
            auto* o = dynamic_cast<const ConfigObject*>(owner.get());
            return o ? runtime::Box(o->config.get()->*member) : nullptr;
        },
        [member](const runtime::Object& owner, const runtime::Object& value) {
            auto* o = dynamic_cast<const ConfigObject*>(owner.get());
            if (!o) Call::ThrowDead();
            if constexpr (std::is_same_v<T, std::string>) {
                o->config.get()->*member = runtime::TextOf(value);
            } else if constexpr (std::is_floating_point_v<T>) {
                o->config.get()->*member = static_cast<T>(DoubleOf(value));
            } else {
                o->config.get()->*member = static_cast<T>(LongOf(value));
            }
        });
}

TypeSpec ConfigType() {
    TypeSpec s{.name = kConfig};
    s.Ctor({},
           [](Call&) { return Ret(std::make_shared<ConfigObject>(QnSocketConfig::Default())); });
    s.Static("Default", {}, kConfig,
             [](Call&) { return Ret(std::make_shared<ConfigObject>(QnSocketConfig::Default())); });
    ConfigField(s, "debug", kBool, &QnSocketConfig::debug);
    ConfigField(s, "autoConnect", kBool, &QnSocketConfig::autoConnect);
    ConfigField(s, "reconnectDelay", "System.Int32", &QnSocketConfig::reconnectDelay);
    ConfigField(s, "ackExpirationTime", "System.Single", &QnSocketConfig::ackExpirationTime);
    ConfigField(s, "pingInterval", "System.Single", &QnSocketConfig::pingInterval);
    ConfigField(s, "pingTimeout", "System.Single", &QnSocketConfig::pingTimeout);
    ConfigField(s, "eventOpenName", kString, &QnSocketConfig::eventOpenName);
    ConfigField(s, "eventConnectName", kString, &QnSocketConfig::eventConnectName);
    ConfigField(s, "eventDisconnectName", kString, &QnSocketConfig::eventDisconnectName);
    ConfigField(s, "eventErrorName", kString, &QnSocketConfig::eventErrorName);
    ConfigField(s, "eventCloseName", kString, &QnSocketConfig::eventCloseName);
    return s;
}

TypeSpec EventType() {
    TypeSpec s{.name = kEvent};
    s.Get("name", kString, [](Call& c) { return Ret(c.SelfAs<EventObject>()->ev.name); });
    s.Get("data", kJson, [](Call& c) {
        const auto& data = c.SelfAs<EventObject>()->ev.data;
        return data ? Ret(std::make_shared<JsonValue>(*data)) : Ret(nullptr);
    });
    s.Method("ToString", {}, kString,
             [](Call& c) { return Ret(c.SelfAs<EventObject>()->ev.ToString()); });
    return s;
}

std::shared_ptr<SocketIOComponent> Socket(const Call& c) {
    return c.SelfEngine<SocketIOComponent>();
}

// The component's WebSocket client as interpreted code holds it; it does not keep the client
// alive past the component.
class ClientObject final : public runtime::IObject {
public:
    static constexpr const char* kName = "websocket.WebSocket";
    explicit ClientObject(const std::shared_ptr<websocket::WebSocket>& ws)
        : client(ws), url(ws->url()) {}
    std::string ToString() const override { return kName; }
    std::string TypeName() const override { return kName; }
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const ClientObject*>(&other);
        return o && !o->client.owner_before(client) && !client.owner_before(o->client);
    }
    std::weak_ptr<websocket::WebSocket> client;
    std::string url;
};

TypeSpec ClientType() {
    TypeSpec s{.name = ClientObject::kName};
    s.Get("url", kString, [](Call& c) { return Ret(c.SelfAs<ClientObject>()->url); });
    s.Get("IsConnected", kBool, [](Call& c) {
        auto ws = c.SelfAs<ClientObject>()->client.lock();
        return Ret(ws && ws->IsConnected());
    });
    return s;
}

void AddSocketState(TypeSpec& s) {
    s.Get("url", kString, [](Call& c) { return Ret(Socket(c)->url); });
    s.Get("config", kConfig, [](Call& c) {
        auto config = Socket(c)->config;
        return config ? Ret(std::make_shared<ConfigObject>(config)) : Ret(nullptr);
    });
    s.Set("config", kConfig, [](Call& c) { Socket(c)->config = ConfigArg(c, 0); });
    s.Get("sid", kString, [](Call& c) { return Ret::Text(Socket(c)->sid()); });
    s.Get("IsConnected", kBool, [](Call& c) { return Ret(Socket(c)->IsConnected()); });
    s.Get("socket", ClientObject::kName, [](Call& c) {
        auto ws = Socket(c)->socket();
        return ws ? Ret(std::make_shared<ClientObject>(ws)) : Ret(nullptr);
    });
}

void AddConnection(TypeSpec& s) {
    s.Method("Init", {kString, kConfig}, kVoid, [](Call& c) {
        Socket(c)->Init(c.Str(0), ConfigArg(c, 1));
        return Ret();
    });
    s.Method("Connect", {}, kVoid, [](Call& c) {
        Socket(c)->Connect();
        return Ret();
    });
    s.Method("Close", {}, kVoid, [](Call& c) {
        Socket(c)->Close();
        return Ret();
    });
    s.Method("SetHeader", {kString, kString}, kVoid, [](Call& c) {
        Socket(c)->SetHeader(c.Str(0), c.Str(1));
        return Ret();
    });
}

// Off finds the component's callback through the delegate that On was given.
void AddHandlers(TypeSpec& s) {
    const std::string handler = "System.Action`1<" + kEvent + ">";
    s.Method("On", {kString, handler}, kVoid, [](Call& c) {
        auto owner = Socket(c);
        owner->On(c.Str(0), Handlers::Get().Add(owner, c.Str(0), c.Arg(1)));
        return Ret();
    });
    s.Method("Off", {kString, handler}, kVoid, [](Call& c) {
        auto owner = Socket(c);
        owner->Off(c.Str(0), Handlers::Get().Take(owner, c.Str(0), c.Arg(1)));
        return Ret();
    });
}

void AddEmits(TypeSpec& s, const std::string& ack) {
    s.Method("Emit", {kString}, kVoid, [](Call& c) {
        Socket(c)->Emit(c.Str(0));
        return Ret();
    });
    s.Method("Emit", {kString, ack}, kVoid, [](Call& c) {
        Socket(c)->Emit(c.Str(0), AckArg(c, 1));
        return Ret();
    });
    s.Method("Emit", {kString, kString}, kVoid, [](Call& c) {
        Socket(c)->Emit(c.Str(0), c.Str(1));
        return Ret();
    });
    s.Method("Emit", {kString, kJson}, kVoid, [](Call& c) {
        Socket(c)->Emit(c.Str(0), JsonArg(c, 1));
        return Ret();
    });
    s.Method("Emit", {kString, kJson, ack}, kVoid, [](Call& c) {
        Socket(c)->Emit(c.Str(0), JsonArg(c, 1), AckArg(c, 2));
        return Ret();
    });
}

// The same sends, each told whether it went out.
void AddEmitAsyncs(TypeSpec& s, const std::string& ack) {
    const std::string done = "System.Action`1<System.Boolean>";
    s.Method("EmitAsync", {kString, done}, kVoid, [](Call& c) {
        Socket(c)->EmitAsync(c.Str(0), DoneArg(c, 1));
        return Ret();
    });
    s.Method("EmitAsync", {kString, ack, done}, kVoid, [](Call& c) {
        Socket(c)->EmitAsync(c.Str(0), AckArg(c, 1), DoneArg(c, 2));
        return Ret();
    });
    s.Method("EmitAsync", {kString, kString, done}, kVoid, [](Call& c) {
        Socket(c)->EmitAsync(c.Str(0), c.Str(1), DoneArg(c, 2));
        return Ret();
    });
    s.Method("EmitAsync", {kString, kJson, done}, kVoid, [](Call& c) {
        Socket(c)->EmitAsync(c.Str(0), JsonArg(c, 1), DoneArg(c, 2));
        return Ret();
    });
    s.Method("EmitAsync", {kString, kJson, ack, done}, kVoid, [](Call& c) {
        Socket(c)->EmitAsync(c.Str(0), JsonArg(c, 1), AckArg(c, 2), DoneArg(c, 3));
        return Ret();
    });
}

task::Task<runtime::Object> Boxed(task::Task<bool> sent) {
    co_return runtime::Box(co_await sent);
}

Ret Sending(task::Task<bool> sent) {
    return Ret(interp::TaskOf(Boxed(std::move(sent)), kBool));
}

// The same sends awaited: true once the frame is written, false when the socket went down first.
void AddAwaitedEmits(TypeSpec& s, const std::string& ack) {
    const std::string task = "System.Threading.Tasks.Task`1<System.Boolean>";
    s.Method("EmitAsync", {kString}, task,
             [](Call& c) { return Sending(Socket(c)->EmitAsync(c.Str(0))); });
    s.Method("EmitAsync", {kString, ack}, task,
             [](Call& c) { return Sending(Socket(c)->EmitAsync(c.Str(0), AckArg(c, 1))); });
    s.Method("EmitAsync", {kString, kString}, task,
             [](Call& c) { return Sending(Socket(c)->EmitAsync(c.Str(0), c.Str(1))); });
    s.Method("EmitAsync", {kString, kJson}, task,
             [](Call& c) { return Sending(Socket(c)->EmitAsync(c.Str(0), JsonArg(c, 1))); });
    s.Method("EmitAsync", {kString, kJson, ack}, task, [](Call& c) {
        return Sending(Socket(c)->EmitAsync(c.Str(0), JsonArg(c, 1), AckArg(c, 2)));
    });
}

TypeSpec ComponentType() {
    TypeSpec s{.name = "Quarn.Net.SocketIOComponent",
               .baseName = engine::ManagedTypeName("ScriptBehaviour")};
    AddSocketState(s);
    AddConnection(s);
    AddHandlers(s);
    const std::string ack = "System.Action`1<" + kJson + ">";
    AddEmits(s, ack);
    AddEmitAsyncs(s, ack);
    AddAwaitedEmits(s, ack);
    return s;
}

}  // namespace

void DescribeNet(std::vector<TypeSpec>& out) {
    out.push_back(JsonType());
    out.push_back(ConfigType());
    out.push_back(EventType());
    out.push_back(ClientType());
    out.push_back(ComponentType());
    out.push_back(EngineAlias("Quarn.Net.SocketIOComponent", "Quarn.Net.SocketIOComponent"));
}

}  // namespace Quarn::Bindings
