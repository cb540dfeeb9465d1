// Acknowledged round trips per second against one Socket.IO 2.x server on 127.0.0.1: the
// component (synchronous and asynchronous emits, acknowledgements drained per frame) beside node
// clients doing the same sequential emits in the same run. The anchor is the lean node client,
// which writes the same text frames over the ws package; socket.io-client 2.x is shown too, but
// a zero-delay timer in its write path caps it near 1k round trips per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/ratio.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "socketio/SocketIOComponent.h"
#include "tests/support/node_peer.h"

namespace {

using Quarn::Net::SocketIOComponent;
using testpeer::NodePeer;

NodePeer& Server() {
    static NodePeer* server = new NodePeer({"socketio", "--quiet"});
    return *server;
}

const json::JSONObject& Payload() {
    static const json::JSONObject payload =
        json::JSONObject::Parse(R"({"text":"round trip","n":1})");
    return payload;
}

struct Connection {
    Connection() {
        engine::Engine::Reset();
        object = engine::SceneObject::Create("bench");
        io = object->AddComponent<SocketIOComponent>();
        io->Init(Server().socketIoUrl());
        bool up = false;
        io->On("connect", [&](const Quarn::Net::SocketIOEvent&) { up = true; });
        io->Connect();
        engine::Engine::SetApplicationPause(false);
        while (!up) engine::Engine::Tick(0.0f);
    }
    ~Connection() { engine::Object::DestroyImmediate(object); }
    std::shared_ptr<engine::SceneObject> object;
    std::shared_ptr<SocketIOComponent> io;
};

template <bool Async>
void BM_ComponentAckRoundTrip(benchmark::State& state) {
    Connection c;
    int answered = 0;
    auto onAck = [&](const json::JSONObject&) { ++answered; };
    int sent = 0;
    for (auto _ : state) {
        ++sent;
        if constexpr (Async) {
            c.io->EmitAsync("rt", Payload(), onAck, SocketIOComponent::Completion());
        } else {
            c.io->Emit("rt", Payload(), onAck);
        }
        while (answered < sent) engine::Engine::Tick(0.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComponentAckRoundTrip<false>)->Name("Component/Emit")->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ComponentAckRoundTrip<true>)->Name("Component/EmitAsync")->MinTime(1.0)->UseRealTime();

// One node process per batch; the time is what the node client measured for its batch.
void NodeClientAckRoundTrip(benchmark::State& state, const char* script, const std::string& url) {
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NodePeer client({url, std::to_string(batch)}, script);
        auto result = client.WaitForEvent("result", std::chrono::seconds(60));
        if (!result) {
            state.SkipWithError("the node client gave no result");
            break;
        }
        state.SetIterationTime(result->Member("seconds")->n());
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_LeanClientAckRoundTrip(benchmark::State& state) {
    NodeClientAckRoundTrip(state, "bench_lean_client.js", Server().socketIoUrl());
}
BENCHMARK(BM_LeanClientAckRoundTrip)
    ->Name("LeanNodeClient/emit")
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
QUARN_BENCH_RATIO("Component/Emit", "LeanNodeClient/emit/10000");
QUARN_BENCH_RATIO("Component/EmitAsync", "LeanNodeClient/emit/10000");

void BM_NodeClientAckRoundTrip(benchmark::State& state) {
    NodeClientAckRoundTrip(state, "bench_client.js",
                           "http://127.0.0.1:" + std::to_string(Server().port()));
}
BENCHMARK(BM_NodeClientAckRoundTrip)
    ->Name("NodeClient/emit")
    ->Arg(3000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
