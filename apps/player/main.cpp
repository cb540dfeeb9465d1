// The player: runs the start-up scenes of the game against a content server.
#include "host/Log.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"

namespace {

// The start-up scene; later it holds the updater and the update screen.
constexpr const char* kStartScene = "Assets/Scenes/Start.unity";
constexpr const char* kStartSceneText = R"({"objects": []})";
constexpr int kFrames = 5;
constexpr float kFrameSeconds = 1.0f / 60.0f;

}  // namespace

int main() {
    using namespace engine;
    Quarn::Core::Log::Print("player started");
    SceneManager::AddScene(kStartScene, kStartSceneText);
    if (!SceneManager::LoadScene(kStartScene).IsValid()) return 1;
    for (int i = 0; i < kFrames && !Application::quitRequested(); ++i) Engine::Tick(kFrameSeconds);
    Engine::Shutdown();
    return Application::exitCode();
}
