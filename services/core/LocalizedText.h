// A scene component that shows the localised text of one key on the UI text of its scene object,
// refreshed whenever the language changes. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/task/task.h"

namespace Quarn::Core {

class LocalizedText : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "LocalizedText"; }

    // Scene setting: the key to show.
    std::string key;
    // The UI text of the same scene object, looked up at start.
    engine::Ref<engine::Text> text;

    // After 100 ms of real time, on the main thread, writes the key's text. Each call waits on
    // its own. Nothing is written once this component or its text is destroyed.
    void SetText();

    // Makes "LocalizedText" known to scene documents, with its setting "key" (text).
    static void RegisterSceneType();

protected:
    void Start() override;

private:
    static task::Task<void> WriteLater(engine::Ref<LocalizedText> self);
};

}  // namespace Quarn::Core
