// The component's own shared parts: its loops' state and the steps one file gives another.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "socketio/SocketIOComponent.h"

namespace Quarn::Net {

namespace detail {
std::string TextOfCurrentException();
}  // namespace detail

// What the loops and the WebSocket client's thread share with the main thread; one per Init.
struct SocketIOComponent::Core {
    // Set by Init before any other thread exists; read-only afterwards.
    std::function<void(const std::string&)> debugSink;
    bool debugOn = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> wsConnected{false};
    std::atomic<bool> inGame{false};

    Encoder encoder;
    Decoder decoder;
    Parser parser;

    mutable std::mutex sidLock;
    std::optional<std::string> sid;

    std::mutex handlersLock;
    std::map<std::string, std::vector<Callback>> handlers;

    mutable std::mutex ackLock;
    std::list<Ack> ackList;

    // For the main thread: received events, acknowledgements and the connection changes, in
    // the order they came off the wire (one queue, so an acknowledgement the server wrote
    // before an event or its disconnect reaches the game first).
    struct Item {
        enum Kind { Event, Connect, Disconnect, Acknowledgement } kind;
        uint64_t generation;  // the Connect it belongs to
        SocketIOEvent ev;
        Packet ack;  // Acknowledgement: the server's answer
    };
    std::mutex eventQueueLock;
    std::condition_variable queued;  // announces every item
    std::deque<Item> eventQueue;

    template <class Make>
    void Debug(Make make) const {
        if (debugOn && debugSink) debugSink(make());
    }

    void RaiseEvent(const SocketIOEvent& ev) {
        std::vector<Callback> list;
        {
            std::lock_guard<std::mutex> hold(handlersLock);
            auto it = handlers.find(ev.name);
            if (it == handlers.end()) return;
            list = it->second;
        }
        for (const auto& callback : list) {
            try {
                callback(ev);
            } catch (...) {
                const std::string text = detail::TextOfCurrentException();
                Debug([&] { return text; });
            }
        }
    }

    void Enqueue(Item::Kind kind, uint64_t generation, SocketIOEvent ev) {
        {
            std::lock_guard<std::mutex> hold(eventQueueLock);
            eventQueue.push_back(Item{kind, generation, std::move(ev), Packet()});
        }
        queued.notify_all();
    }
    void EnqueueAck(Packet packet) {
        {
            std::lock_guard<std::mutex> hold(eventQueueLock);
            eventQueue.push_back(
                Item{Item::Acknowledgement, 0, SocketIOEvent(std::string()), std::move(packet)});
        }
        queued.notify_all();
    }

    bool AckPending(int id) const {
        std::lock_guard<std::mutex> hold(ackLock);
        for (const auto& a : ackList) {
            if (a.packetId == id) return true;
        }
        return false;
    }
};

namespace detail {

using Core = SocketIOComponent::Core;
using std::chrono::milliseconds;

// One socket the connection loop opened, with its own ping state. Guarded by RunState::lock.
struct Link {
    uint64_t id = 0;         // the WebSocket client's connection id
    bool opened = false;     // the server's open packet came: pings are due from then on
    bool connected = false;  // connect was queued for it
    bool closed = false;
    bool thPinging = false;    // a ping waits for its answer
    bool thPong = false;       // the answer to the last ping arrived
    milliseconds interval{0};  // wait after each ping round
    milliseconds timeout{0};   // longest wait for an answer
};

// What one Connect's loops and socket handlers share. It owns no thread and no socket.
struct RunState {
    std::shared_ptr<Core> core;
    std::shared_ptr<const QnSocketConfig> settings;  // a snapshot: the loops never see a change
    uint64_t generation = 0;
    SocketIOComponent::MessageHandler raw;

    std::mutex lock;  // guards what follows up to the gate; `wake` announces every change
    std::condition_variable wake;
    bool stop = false;
    std::shared_ptr<Link> link;  // the open socket, if any
    uint64_t closedUpTo = 0;     // id of the last socket closed
    bool lastReached = false;    // whether that one had become connected

    // Held while the component's callbacks run off the main thread; once released they never
    // run again, so the component's owner may go away.
    std::recursive_mutex gate;
    bool released = false;

    template <class F>
    void Guarded(F f) {
        std::lock_guard<std::recursive_mutex> hold(gate);
        if (!released) f();
    }
    void Release() {
        std::lock_guard<std::recursive_mutex> hold(gate);
        released = true;
    }
    template <class Make>
    void Say(Make make) {
        Guarded([&] { core->Debug(make); });
    }
    template <class F>
    void Change(F change) {
        {
            std::lock_guard<std::mutex> hold(lock);
            change();
        }
        wake.notify_all();
    }
    void Poke() {
        Change([] {});
    }
    // Waits until done() holds or the run ends; false when it ends.
    template <class Done>
    bool Await(Done done) {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return Ending() || done(); });
        return !Ending();
    }
    template <class Done>
    bool AwaitFor(milliseconds d, Done done) {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait_for(hold, d, [&] { return Ending() || done(); });
        return !Ending();
    }
    bool Ending() const { return stop || !core->connected; }
};

}  // namespace detail

// One Connect: its client and the threads of its two loops.
struct SocketIOComponent::Run {
    std::shared_ptr<detail::RunState> state;
    std::thread socketThread;
    std::thread pingThread;
    std::shared_ptr<websocket::WebSocket> ws;
};

namespace detail {

// SocketIOConnection.cpp: the write path, the socket's handlers, the loops and the closer.

// Encodes and sends without waiting; a failure is a debug line (through the run when given, so
// it stays quiet once the run is let go).
void SendPacket(Core& core, RunState* run, websocket::WebSocket* ws, const Packet& packet);
// Installs the open, close, error and message handlers of one Connect's client.
void ListenToSocket(const std::shared_ptr<RunState>& state, websocket::WebSocket* socket);
// Starts the connection loop and the ping loop of a Run whose client listens already.
void StartLoops(SocketIOComponent::Run& run);
// Finishes a let-go Run off the main thread (see SocketIOComponent::WaitForClosedConnections).
void HandToCloser(std::shared_ptr<SocketIOComponent::Run> run);
bool WaitForCloser(milliseconds timeout);

// SocketIOFrames.cpp: one received text frame, decoded and acted on.
void OnFrame(RunState& run, websocket::WebSocket* ws, const std::string& text);
void SetDecodeHook(std::function<void(const std::string&)> hook);

}  // namespace detail

}  // namespace Quarn::Net
