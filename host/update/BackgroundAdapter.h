// Scales the update screen's background picture so that it covers its whole canvas at any aspect
// ratio (cropping on one axis): the larger of the canvas-to-reference ratios of width and height,
// on all three axes. Runs when the component starts and every frame. Main thread only.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"

class BackgroundAdapter : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "BackgroundAdapter"; }

    // The canvas scaler on this object or its nearest parent that has one, found on first use.
    // Nothing changes while it is missing, is not on a rectangle transform, or has an empty
    // reference resolution.
    void UpdateScale();

    // Makes "BackgroundAdapter" known to scene documents (no settings).
    static void RegisterSceneType();

protected:
    void Start() override { UpdateScale(); }
    void Update() override { UpdateScale(); }

private:
    engine::Ref<engine::CanvasScaler> _scaler;
};
