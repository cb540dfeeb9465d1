// Scene and template documents come from downloaded bundles: any text must be refused or built,
// never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/serialization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so logging is switched off before the first
    // input is handled.
    static bool quiet = [] {
        engine::Debug::logger().logEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Clears what the previous input built, so a result depends on the current bytes alone.
    engine::Engine::Reset();
    if (auto original = engine::TemplateFromJson(text)) {
        engine::Instantiate(original);
    }
    engine::SceneManager::AddScene("Fuzz.scene", text);
    if (engine::SceneManager::LoadScene("Fuzz.scene").IsValid()) {
        engine::Engine::Tick(0.02f);
        // Loading again replaces a scene that has already run a frame, which exercises unloading
        // as well as building.
        engine::SceneManager::LoadScene("Fuzz.scene");
    }
    return 0;
}
