// The player: runs the start-up scenes of the game against a content server.
#include "host/Log.h"
#include "platform/engine/engine.h"

int main() {
    Quarn::Core::Log::Print("player started");
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; ++i) engine::Engine::Tick(1.0f / 60.0f);
    engine::Engine::Shutdown();
    return 0;
}
