// Probe behaviours for engine tests: record every life-cycle call into a shared log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene_object.h"

namespace enginetest {

using Log = std::vector<std::string>;

// Writes each callback as "label:entry" into a log shared with other probes, so the order between
// several behaviours can be read from one vector. The log must not be null, because Record uses it
// without a check.
class Probe : public engine::ScriptBehaviour {
public:
    Probe(std::string label, std::shared_ptr<Log> log)
        : label_(std::move(label)), log_(std::move(log)) {}

    std::function<void()> onUpdate;  // runs inside Update after the entry is logged
    std::function<void()> onAwake;

    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override {
        if (name == "Ping") {
            Record("Ping(" + std::to_string(args.size()) + ")");
            return true;
        }
        // Names other than Ping go to the base class, so its handling of unknown messages,
        // including a missing receiver, stays in force.
        return ScriptBehaviour::ReceiveMessage(name, args);
    }

protected:
    void Awake() override {
        Record("Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override {
        // Recorded before the hook runs, so entries caused by the hook come after this one, and a
        // hook that throws still leaves its Update entry.
        Record("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool paused) override {
        Record(std::string("OnApplicationPause(") + (paused ? "true" : "false") + ")");
    }

private:
    void Record(const std::string& what) { log_->push_back(label_ + ":" + what); }
    std::string label_;
    // Shared ownership lets a copy made by Instantiate write to the same log under the same label.
    std::shared_ptr<Log> log_;
};

}  // namespace enginetest
