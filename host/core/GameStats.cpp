#include "host/core/GameStats.h"

#include "platform/engine/time.h"

namespace Quarn::Core {

void GameStats::Initialize() {
    if (engine::SceneObject::Find(kObjectName)) return;
    auto go = engine::SceneObject::Create(std::string(kObjectName));
    go->AddComponent<GameStats>();
    engine::Object::KeepAcrossSceneLoads(go);
}

void GameStats::FixedUpdate() {
    // _backupFrames rises with every step too, so FPS covers the window under way as well.
    ++_frames;
    ++_backupFrames;
    ++_totalFrames;
    _timer -= engine::Time::fixedDeltaTime();
    if (_timer <= 0) {
        _backupFrames = _frames;
        _frames = 0;
        _timer = 1;
    }
}

void GameStats::ResetForTests() {
    _frames = 0;
    _backupFrames = 0;
    _timer = 1;
    _totalFrames = 0;
}

}  // namespace Quarn::Core
