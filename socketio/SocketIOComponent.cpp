// The component's public surface: life cycle, handlers, the Emit family, the per-frame Update.
#include "socketio/SocketIOComponent.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

#include "host/core/Log.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"
#include "socketio/SocketIOInternal.h"

namespace Quarn::Net {

using namespace std::chrono_literals;
using detail::RunState;
using detail::SendPacket;
using std::chrono::milliseconds;

namespace {

// Longest wait of a synchronous Emit for its frame: the main thread must keep its frame rate.
constexpr milliseconds kEmitWait = 50ms;
// Longest wait for a close handshake (and for joining the client's thread afterwards).
constexpr milliseconds kCloseTimeout = 2s;

}  // namespace

// Reads the exception being handled, so call it only from inside a catch block. One that cannot be
// turned into a runtime exception object gives "unknown error".
std::string detail::TextOfCurrentException() {
    auto e = runtime::FromCurrentException();
    return e ? e->ToString() : std::string("unknown error");
}

// The core exists from construction on, so On, Off, IsConnected and sid can use it without a null
// check before Init.
SocketIOComponent::SocketIOComponent() : core_(std::make_shared<Core>()) {}

SocketIOComponent::~SocketIOComponent() {
    EndRun();
}

bool SocketIOComponent::WaitForClosedConnections(std::chrono::milliseconds timeout) {
    return detail::WaitForCloser(timeout);
}

void SocketIOComponent::Init(const std::string& url_, std::shared_ptr<QnSocketConfig> config_,
                             MessageHandler onMessage) {
    // Must come before core_ is replaced: EndRun clears wsConnected in the core that the old run
    // used. That run keeps its own reference to the old core, so nothing it still queues reaches
    // the new one.
    EndRun();
    config = config_ ? std::move(config_) : QnSocketConfig::Default();
    onMessage_ = std::move(onMessage);
    url = url_;
    auto core = std::make_shared<Core>();
    if (!debugMethod) {
        const bool debug = config->debug;
        // Captures a copy of the flag, so a later change of config->debug does not affect this
        // sink.
        debugMethod = [debug](const std::string& text) {
            if (debug) ::Quarn::Core::Log::Print(text);
        };
        core->debugOn = debug;
    } else {
        core->debugOn = true;
    }
    core->debugSink = debugMethod;
    core->inGame = core_->inGame.load();  // the pause state is the application's, not the Init's
    {
        // Handlers added before (or since an earlier) Init stay with the component.
        std::lock_guard<std::mutex> hold(core_->handlersLock);
        // Only the handlers and the pause state move to the new core; pending acknowledgements and
        // queued events stay behind. That is why packetId_ can restart at 0 without an old id
        // matching a new action.
        core->handlers = core_->handlers;
    }
    core_ = std::move(core);
    packetId_ = 0;
    initialized_ = true;
    // Comes last because Connect needs the new core, the settings and initialized_.
    if (config->autoConnect) Connect();
}

void SocketIOComponent::Connect() {
    if (!initialized_) {
        if (debugMethod) debugMethod("[SocketIO] Connect before Init");
        return;
    }
    EndRun();
    auto state = std::make_shared<RunState>();
    state->core = core_;
    // The loops read this copy from their own threads, so the main thread can change config
    // without a race. Such a change reaches them with the next Connect, whereas Update reads
    // ackExpirationTime from config itself.
    state->settings = std::make_shared<const QnSocketConfig>(*config);
    // Marks the connection changes this run queues. If run 1 has a Disconnect waiting when a
    // second Connect makes the count 2, Update skips that item and the new connection is not
    // reported as lost.
    state->generation = ++generation_;
    state->raw = onMessage_;
    websocket::Options options;
    options.closeTimeout = kCloseTimeout;
    auto run = std::make_shared<Run>();
    run->state = state;
    run->ws = std::make_shared<websocket::WebSocket>(url, options);
    // The handlers have to be in place before StartLoops, whose connection loop may open the
    // socket at once.
    detail::ListenToSocket(state, run->ws.get());
    ws_ = run->ws;
    run_ = run;
    core_->wsConnected = false;
    // Set before the loops start, because clearing this flag is how Close tells them to end.
    core_->connected = true;
    detail::StartLoops(*run);
}

// Taking run_ out first makes a repeated call harmless: OnDestroy and then the destructor may both
// come here, and the second finds nothing to end. ws_ is cleared along with it, so a later Emit or
// SetHeader reports that there is no socket.
void SocketIOComponent::EndRun() {
    auto run = std::exchange(run_, nullptr);
    if (!run) return;
    ws_ = nullptr;
    core_->wsConnected = false;
    run->state->Release();  // waits for a callback that is running on the socket thread
    // Without the stop flag the loops would go on waiting, and the closer's join of their threads
    // would not return.
    run->state->Change([&] { run->state->stop = true; });
    run->ws->Shutdown();
    detail::HandToCloser(std::move(run));
}

// Hands over the packets before clearing connected, since the connection loop closes the socket
// once it sees the change. The run is kept, so its callbacks still work and the disconnect event
// can still reach Update; the next EndRun lets it go.
void SocketIOComponent::Close() {
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::SendClosePackets() {
    auto* ws = ws_.get();
    // The null run sends the debug lines straight to the core. ws may be null too: SendPacket then
    // writes a debug line and returns.
    SendPacket(*core_, nullptr, ws,
               Packet(EnginePacketType::MESSAGE, SocketPacketType::DISCONNECT, 0, "/", -1,
                      json::JSONObject::Null()));
    SendPacket(*core_, nullptr, ws, Packet(EnginePacketType::CLOSE));
}

bool SocketIOComponent::IsConnected() const {
    return core_->connected.load();
}

std::optional<std::string> SocketIOComponent::sid() const {
    std::lock_guard<std::mutex> hold(core_->sidLock);
    return core_->sid;
}

void SocketIOComponent::SetHeader(const std::string& header, const std::string& value) {
    if (!ws_) {
        core_->Debug([] { return std::string("[SocketIO] No socket: call Connect first"); });
        return;
    }
    // The header belongs to this client, and each Connect creates a new one, so headers must be
    // set again after every Connect.
    ws_->SetHeader(header, value);
}

void SocketIOComponent::On(const std::string& ev, Callback callback) {
    std::lock_guard<std::mutex> hold(core_->handlersLock);
    core_->handlers[ev].push_back(std::move(callback));
}

// Callbacks compare by shared identity, not by content: passing the same lambda to On and Off
// makes two different Callbacks. Keep the Callback given to On and pass that. If it was added
// twice, one call removes one entry.
void SocketIOComponent::Off(const std::string& ev, const Callback& callback) {
    std::string message;
    {
        std::lock_guard<std::mutex> hold(core_->handlersLock);
        auto it = core_->handlers.find(ev);
        if (it == core_->handlers.end()) {
            message = "[SocketIO] No callbacks registered for event: " + ev;
        } else {
            auto& list = it->second;
            auto found = std::find(list.begin(), list.end(), callback);
            if (found == list.end()) {
                message = "[SocketIO] Couldn't remove callback action for event: " + ev;
            } else {
                list.erase(found);
                if (list.empty()) core_->handlers.erase(it);
            }
        }
    }
    // Reported after the lock is released, because the debug sink is the owner's code and may
    // itself call On or Off, which take the same lock.
    if (!message.empty()) core_->Debug([&] { return message; });
}

bool SocketIOComponent::EmitFrame(const std::string& ev,
                                  const std::optional<json::JSONObject>& data, AckAction action,
                                  bool async, Completion onComplete) {
    auto& core = *core_;
    // Built as a tree, so names and texts are escaped as JSON.
    std::vector<json::JSONObject> items{json::JSONObject::String(ev)};
    if (data) items.push_back(*data);
    // -1 means that no answer is wanted. Real ids count from 1 after Init.
    int id = -1;
    if (action) {
        id = ++packetId_;
        // Registered before the send: an answer may arrive before the send call returns.
        std::lock_guard<std::mutex> hold(core.ackLock);
        // Appending keeps the list in order of age, which the expiry in Update relies on.
        core.ackList.emplace_back(id, std::move(action));
    }
    Packet packet(EnginePacketType::MESSAGE, SocketPacketType::EVENT, 0, "/", id,
                  json::JSONObject::Array(items));
    core.Debug([&] { return "[SocketIO] " + packet.ToString(); });
    bool sent = false;
    std::string frame;
    try {
        frame = core.encoder.Encode(packet);
    } catch (...) {
        const std::string text = detail::TextOfCurrentException();
        core.Debug([&] { return text; });
        // An empty frame marks the failed encoding: it skips every send branch below, so the
        // acknowledgement is withdrawn and the result is false.
        frame.clear();
    }
    if (!frame.empty() && !ws_) {
        core.Debug([] { return std::string("[SocketIO] No socket: call Connect first"); });
    } else if (!frame.empty() && async) {
        // The completion is the caller's code: it must not run once the connection is let go.
        Completion done;
        if (onComplete) {
            // run_ can be used here because it is set and cleared together with ws_, which was
            // checked above.
            done = [state = run_->state, onComplete = std::move(onComplete)](bool ok) {
                state->Guarded([&] { onComplete(ok); });
            };
        }
        ws_->SendAsync(std::move(frame), std::move(done));
        // Here true means handed over, not written. If the write fails later, the acknowledgement
        // stays pending until it expires.
        sent = true;
    } else if (!frame.empty()) {
        // Read before the send, since a failed send can end the connection and the debug line
        // would then give the wrong reason.
        const bool wasOpen = ws_->IsConnected();
        sent = ws_->Send(std::move(frame), kEmitWait);
        if (!sent) {
            core.Debug([&] {
                return "[SocketIO] Emit of " + ev + " failed: " +
                       (wasOpen ? "the socket did not take the frame within " +
                                      std::to_string(kEmitWait.count()) + " ms"
                                : std::string("the socket is not open"));
            });
        }
    }
    if (!sent && id >= 0) {
        std::lock_guard<std::mutex> hold(core.ackLock);
        for (auto it = core.ackList.begin(); it != core.ackList.end(); ++it) {
            if (it->packetId == id) {
                core.ackList.erase(it);
                break;
            }
        }
    }
    return sent;
}

bool SocketIOComponent::Emit(const std::string& ev) {
    return EmitFrame(ev, std::nullopt, nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, AckAction action) {
    return EmitFrame(ev, std::nullopt, std::move(action), false, nullptr);
}
// The text travels as a JSON string and is not parsed: {"a":1} given here arrives as text, not as
// an object.
bool SocketIOComponent::Emit(const std::string& ev, const std::string& str) {
    return EmitFrame(ev, json::JSONObject::String(str), nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data) {
    return EmitFrame(ev, data, nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data,
                             AckAction action) {
    return EmitFrame(ev, data, std::move(action), false, nullptr);
}

void SocketIOComponent::EmitAsync(const std::string& ev, Completion onComplete) {
    EmitFrame(ev, std::nullopt, nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, AckAction action, Completion onComplete) {
    EmitFrame(ev, std::nullopt, std::move(action), true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str,
                                  Completion onComplete) {
    EmitFrame(ev, json::JSONObject::String(str), nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                  Completion onComplete) {
    EmitFrame(ev, data, nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                  AckAction action, Completion onComplete) {
    EmitFrame(ev, data, std::move(action), true, std::move(onComplete));
}

task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev) {
    return AwaitEmit(ev, std::nullopt, nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, AckAction action) {
    return AwaitEmit(ev, std::nullopt, std::move(action));
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str) {
    return AwaitEmit(ev, json::JSONObject::String(str), nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data) {
    return AwaitEmit(ev, data, nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                              AckAction action) {
    return AwaitEmit(ev, data, std::move(action));
}

// ev is a reference to the caller's string, which may be gone after the first co_await, so use it
// only before that. data and action are held by value.
task::Task<bool> SocketIOComponent::AwaitEmit(const std::string& ev,
                                              std::optional<json::JSONObject> data,
                                              AckAction action) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
    };
    // Shared with the completion, which may still run on the socket thread after this coroutine
    // has returned false.
    auto outcome = std::make_shared<Outcome>();
    std::shared_ptr<Core> core = core_;  // the component may be gone when the wait resumes
    EmitFrame(ev, data, std::move(action), true, [outcome](bool ok) {
        // ok is stored before done, so whoever sees done also sees the final result.
        outcome->ok = ok;
        outcome->done = true;
    });
    for (;;) {
        if (outcome->done) co_return outcome->ok.load();
        // Needed because the completion is not called when there is no socket or once the run has
        // been released. done is checked first, so a frame written just before a disconnect still
        // counts. A false result does not prove that the frame was not sent.
        if (!core->wsConnected) co_return false;
        co_await task::Delay(10);
    }
}

std::vector<int> SocketIOComponent::PendingAcks() const {
    std::lock_guard<std::mutex> hold(core_->ackLock);
    std::vector<int> ids;
    for (const auto& a : core_->ackList) ids.push_back(a.packetId);
    return ids;
}

bool SocketIOComponent::WaitForReceived(std::chrono::milliseconds bound) const {
    auto& core = *core_;
    std::unique_lock<std::mutex> hold(core.eventQueueLock);
    // The wait gives up the lock while it sleeps, so the socket thread can queue items. Nothing is
    // removed; that is left to Update.
    return core.queued.wait_for(hold, bound, [&] { return !core.eventQueue.empty(); });
}

void SocketIOComponent::SetDecodeHookForTests(std::function<void(const std::string&)> hook) {
    detail::SetDecodeHook(std::move(hook));
}

void SocketIOComponent::Acknowledge(const Packet& packet) {
    auto& core = *core_;
    std::optional<Ack> ack;
    {
        std::lock_guard<std::mutex> hold(core.ackLock);
        for (auto it = core.ackList.begin(); it != core.ackList.end(); ++it) {
            if (it->packetId == packet.id) {
                // Moved out of the list so that the action runs without ackLock: it may call Emit
                // with another action, which takes that lock. A second answer with the same id
                // finds no entry and is ignored.
                ack.emplace(std::move(*it));
                core.ackList.erase(it);
                break;
            }
        }
    }
    if (!ack) return;  // expired in between
    try {
        // An exception from the action ends here, so Update goes on with the remaining items.
        ack->Invoke(packet.json ? *packet.json : json::JSONObject());
    } catch (...) {
        const std::string text = detail::TextOfCurrentException();
        core.Debug([&] { return text; });
    }
}

void SocketIOComponent::Update() {
    if (!initialized_) return;
    auto& core = *core_;

    std::deque<Core::Item> items;
    {
        std::lock_guard<std::mutex> hold(core.eventQueueLock);
        // Takes the whole queue at once, so handlers run without the lock and whatever arrives
        // meanwhile waits for the next frame.
        items.swap(core.eventQueue);
    }
    for (const auto& item : items) {
        if (item.kind == Core::Item::Acknowledgement) {
            Acknowledge(item.ack);
            continue;
        }
        if (item.kind != Core::Item::Event) {
            // The state changes of a connection that a later Connect replaced are stale.
            if (item.generation != generation_) continue;
            // Set before the handlers run, so a connect handler that awaits EmitAsync does not get
            // false merely because the flag is still down.
            core.wsConnected = item.kind == Core::Item::Connect;
        }
        core.RaiseEvent(item.ev);
    }

    {
        std::lock_guard<std::mutex> hold(core.ackLock);
        // Runs after the queue, so an answer received in time for this frame wins over expiry.
        // Only the oldest entry is checked, so at most one is dropped per frame, without calling
        // its action. With the default of 30, an age of 29.9 s stays and 30 s goes.
        if (!core.ackList.empty() && core.ackList.front().Age() >= config->ackExpirationTime) {
            core.ackList.pop_front();
        }
    }
}

void SocketIOComponent::OnApplicationPause(bool paused) {
    // The connection loop reads this only before an opening, so a pause holds back new connections
    // while an open socket and its pings carry on.
    core_->inGame = !paused;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::OnApplicationQuit() {
    if (!initialized_) return;
    // As in Close, the packets go first. The run itself is ended later, by OnDestroy or the
    // destructor.
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::OnDestroy() {
    EndRun();
}

}  // namespace Quarn::Net
