// The update screen of the start-up scene: the sink of the main package's update flow. It shows
// status texts and the version line, moves the progress bar through the download and the scene
// load, hides the bar and the start button when the update step ends, and, once the game scene
// has loaded, hands over to the start-up component.
//
// The widgets are scene references; one that is missing or already destroyed is skipped (the
// game scene replaces the screen's scene before the last report). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/update/IUpdater.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"

class UpdateScreen : public engine::ScriptBehaviour, public IUpdater {
public:
    std::string TypeName() const override { return "UpdateScreen"; }

    engine::Ref<engine::Button> buttonStart;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Text> progressText;  // status messages
    engine::Ref<engine::Text> version;       // the version line

    void OnMessage(const std::string& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(const std::string& ver) override;
    void OnLoadSceneProgress(float progress) override;
    // Logs "Enter HotUpdate Scene", then runs the live start-up component's hand-over (nothing
    // when no start-up component is alive); the hand-over's exceptions reach the caller.
    void OnLoadSceneFinish() override;
    void OnUpdateFinish(bool result) override;

    // Hides the start button (for a UI event; a button's stored call "OnStart" reaches it too).
    void OnStart();
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override;

    // Makes "UpdateScreen" known to scene documents: "buttonStart", "progressBar",
    // "progressText" and "version" hold the paths of the objects that carry the widgets.
    static void RegisterSceneType();

protected:
    // Shows "Resource version: v<application version>" until the flow reports the version.
    void Start() override;

private:
    bool versionShown_ = false;
};
