// The Socket.IO client component: one Socket.IO connection (protocol revision 4 over Engine.IO
// revision 3 text frames) over one WebSocket connection, kept alive by a connection loop and a
// ping loop, with event handlers, acknowledgements and the Emit family.
//
// Threads (interpreted callbacks keep these threads; they are part of the contract):
// - Main thread: Init, Connect, Close, On, Off, the Emit family, the per-frame Update, every
//   received event's handlers, acknowledgement callbacks, and the connect and disconnect events.
//   None of these waits on the network longer than a synchronous Emit's bound (50 ms).
// - The WebSocket client's thread: decoding of received frames, the handlers of the open, close
//   and error events (open also when the server's open packet arrives, so open is raised twice
//   per connection; close also for the server's close packet), the raw message handler given to
//   Init, and the onComplete callbacks of EmitAsync.
// - Two background threads per Connect: the connection loop and the ping loop. They sleep until
//   something they wait for happens (an open, a close, an answer, a pause change, a stop).
// The handler map and the pending acknowledgements are locked; handlers are called over a copy
// of their list, so a handler may add or remove handlers of the event being raised.
//
// Connections: every socket the connection loop opens is a connection of its own, with its own
// ping state. Connect and disconnect are queued for the main thread as the socket thread sees
// them, in order with the received events, so a reconnection within one frame raises both.
// Failed openings back off (QnSocketConfig::reconnectDelay). Pings run from the server's open
// packet on, before the namespace is accepted; the server's pingInterval and pingTimeout govern
// them, the settings are the fallback. A received frame is decoded before the component's lock
// is taken, so ending a connection never waits for a large frame.
//
// Ownership: the component owns its WebSocket client, its threads and its queues. Ending a
// connection (a second Connect, Init, destroying the component) returns at once: from then on no
// callback of the component runs for it, and a process-wide closer finishes its close handshake
// and joins its threads within a bound (WaitForClosedConnections).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/json/json_object.h"
#include "platform/task/task.h"
#include "platform/websocket/web_socket.h"
#include "socketio/Ack.h"
#include "socketio/Decoder.h"
#include "socketio/Encoder.h"
#include "socketio/Packet.h"
#include "socketio/Parser.h"
#include "socketio/QnSocketConfig.h"
#include "socketio/SocketIOEvent.h"

namespace Quarn::Net {

class SocketIOComponent : public engine::ScriptBehaviour {
public:
    // An event handler. Copies compare equal, so the handler given to On can be given to Off.
    class Callback {
    public:
        Callback() = default;
        template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const SocketIOEvent&> &&
                                                    !std::is_same_v<std::decay_t<F>, Callback>>>
        Callback(F f)  // NOLINT(google-explicit-constructor): handlers are written as lambdas
            : f_(std::make_shared<const std::function<void(const SocketIOEvent&)>>(std::move(f))) {}
        void operator()(const SocketIOEvent& ev) const {
            if (f_ && *f_) (*f_)(ev);
        }
        friend bool operator==(const Callback& a, const Callback& b) { return a.f_ == b.f_; }

    private:
        std::shared_ptr<const std::function<void(const SocketIOEvent&)>> f_;
    };
    // The raw message handler of Init: (sender, received message).
    using MessageHandler =
        std::function<void(websocket::WebSocket* sender, const websocket::MessageEventArgs&)>;
    using AckAction = Ack::Action;
    using Completion = std::function<void(bool)>;

    SocketIOComponent();
    ~SocketIOComponent() override;
    std::string TypeName() const override { return "Quarn.Net.SocketIOComponent"; }

    std::string url;
    std::shared_ptr<QnSocketConfig> config;
    // The debug sink; Init installs one when none is set.
    std::function<void(const std::string&)> debugMethod;

    // url: the server's WebSocket URL, used unchanged. config: null for the defaults.
    // onMessage: when given, receives every message instead of the component's own handling.
    void Init(const std::string& url, std::shared_ptr<QnSocketConfig> config = nullptr,
              MessageHandler onMessage = nullptr);
    // Creates the WebSocket client and starts the two loops; the connection loop opens the
    // socket while the application is not paused. Throws runtime::ManagedError
    // (System.ArgumentException) for a URL that is not ws:// or wss://.
    void Connect();
    // Sends the close packets (41, then 1) without waiting; the connection loop then closes the
    // socket and both loops end.
    void Close();
    // The requested state (set by Connect, cleared by Close), not the socket's.
    bool IsConnected() const;
    std::shared_ptr<websocket::WebSocket> socket() const { return ws_; }
    // The session id from the server's open packet; none after Init.
    std::optional<std::string> sid() const;
    // A request header of the WebSocket upgrade (after Connect; used from the next opening).
    void SetHeader(const std::string& header, const std::string& value);

    void On(const std::string& ev, Callback callback);
    void Off(const std::string& ev, const Callback& callback);

    // True once the frame is written. False, with a debug line (and the socket's error event),
    // when there is no open socket or it does not take the frame within 50 ms: the frame is then
    // not sent, or, when it was being written, the connection is ended and the connection loop
    // makes another. Large frames on slow links belong to EmitAsync.
    bool Emit(const std::string& ev);
    bool Emit(const std::string& ev, AckAction action);
    bool Emit(const std::string& ev, const std::string& str);
    bool Emit(const std::string& ev, const json::JSONObject& data);
    bool Emit(const std::string& ev, const json::JSONObject& data, AckAction action);

    // onComplete(success) runs on the WebSocket client's thread once the frame is written.
    void EmitAsync(const std::string& ev, Completion onComplete);
    void EmitAsync(const std::string& ev, AckAction action, Completion onComplete);
    void EmitAsync(const std::string& ev, const std::string& str, Completion onComplete);
    void EmitAsync(const std::string& ev, const json::JSONObject& data, Completion onComplete);
    void EmitAsync(const std::string& ev, const json::JSONObject& data, AckAction action,
                   Completion onComplete);
    // Awaitable: true once the frame is written; false when the socket is (or goes) down first.
    // Resumes on the caller's synchronisation context (polled every 10 ms of real time).
    task::Task<bool> EmitAsync(const std::string& ev);
    task::Task<bool> EmitAsync(const std::string& ev, AckAction action);
    task::Task<bool> EmitAsync(const std::string& ev, const std::string& str);
    task::Task<bool> EmitAsync(const std::string& ev, const json::JSONObject& data);
    task::Task<bool> EmitAsync(const std::string& ev, const json::JSONObject& data,
                               AckAction action);

    // Pending acknowledgements, oldest first (their ids), for inspection.
    std::vector<int> PendingAcks() const;
    // Main thread: waits until something waits for the next frame (a received event or
    // acknowledgement, a connection change) or the bound passes; answers whether something
    // does. For hosts that sleep between frames while idle, and for tests.
    [[nodiscard]] bool WaitForReceived(std::chrono::milliseconds bound) const;

    // For tests: runs on the WebSocket client's thread before each received frame is decoded
    // (null: nothing), so a test can hold a frame in decoding.
    static void SetDecodeHookForTests(std::function<void(const std::string&)> hook);

    // Waits until every connection ended so far is closed and its threads are joined; false
    // when that takes longer than timeout. The process does the same at exit.
    static bool WaitForClosedConnections(std::chrono::milliseconds timeout);

    struct Core;  // state shared with the loops and the WebSocket client's thread
    struct Run;   // one Connect: its client and its two threads

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    // Calls the action of the acknowledgement the packet answers, unless it expired meanwhile.
    void Acknowledge(const Packet& packet);
    void SendClosePackets();
    void EndRun();
    // Builds ["ev"], ["ev","str"] or ["ev",data] and sends it; false when it was not sent.
    bool EmitFrame(const std::string& ev, const std::optional<json::JSONObject>& data,
                   AckAction action, bool async, Completion onComplete);
    task::Task<bool> AwaitEmit(const std::string& ev, std::optional<json::JSONObject> data,
                               AckAction action);

    std::shared_ptr<Core> core_;
    std::shared_ptr<Run> run_;
    std::shared_ptr<websocket::WebSocket> ws_;
    MessageHandler onMessage_;
    bool initialized_ = false;
    int packetId_ = 0;         // main thread only
    uint64_t generation_ = 0;  // counts Connects; main thread only
};

}  // namespace Quarn::Net
