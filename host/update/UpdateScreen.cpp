#include "host/update/UpdateScreen.h"

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/serialization.h"

namespace {

void Deactivate(const engine::Component* c) {
    if (!c) return;
    if (auto go = c->sceneObject()) go->SetActive(false);
}

}  // namespace

void UpdateScreen::Start() {
    auto line = version.get();
    // The flow may have shown the server's version already (a check that needed no wait).
    if (!line || versionShown_) return;
    try {
        line->text = "Resource version: v" + engine::Application::version();
    } catch (...) {
        line->text = "Init version";
    }
}

void UpdateScreen::OnMessage(const std::string& msg) {
    if (auto t = progressText.get()) t->text = msg;
}

void UpdateScreen::OnProgress(float progress) {
    if (auto s = progressBar.get()) s->value(progress);
}

void UpdateScreen::OnVersion(const std::string& ver) {
    versionShown_ = true;
    if (auto t = version.get()) t->text = ver;
}

void UpdateScreen::OnLoadSceneProgress(float progress) {
    if (auto s = progressBar.get()) s->value(progress);
}

void UpdateScreen::OnLoadSceneFinish() {
    engine::Debug::Log("Enter HotUpdate Scene");
    if (auto startup = InitQuarn::Instance()) startup->LoadHotUpdateCallback();
}

void UpdateScreen::OnUpdateFinish(bool) {
    Deactivate(progressBar.get().get());
    Deactivate(buttonStart.get().get());
}

void UpdateScreen::OnStart() {
    Deactivate(buttonStart.get().get());
}

bool UpdateScreen::ReceiveMessage(std::string_view name, const engine::MessageArgs& args) {
    if (name == "OnStart") {
        OnStart();
        return true;
    }
    return ScriptBehaviour::ReceiveMessage(name, args);
}

void UpdateScreen::RegisterSceneType() {
    engine::ComponentRegistry::Register<UpdateScreen>(
        "UpdateScreen", [](UpdateScreen& s, const engine::FieldReader& f) {
            s.buttonStart = f.GetComponent<engine::Button>("buttonStart");
            s.progressBar = f.GetComponent<engine::Slider>("progressBar");
            s.progressText = f.GetComponent<engine::Text>("progressText");
            s.version = f.GetComponent<engine::Text>("version");
        });
}
