#include "host/update/BackgroundAdapter.h"

#include <algorithm>
#include <memory>

#include "platform/engine/serialization.h"

void BackgroundAdapter::UpdateScale() {
    if (!_scaler) {
        auto go = sceneObject();
        if (go) _scaler = go->GetComponentInParent<engine::CanvasScaler>();
    }
    auto scaler = _scaler.get();
    if (!scaler) return;
    auto rect = std::dynamic_pointer_cast<engine::RectTransform>(scaler->transform());
    if (!rect) return;
    const engine::Vector2 reference = scaler->referenceResolution;
    // An empty reference gives no finite factor.
    if (!(reference.x > 0) || !(reference.y > 0)) return;
    float factor = std::max(rect->sizeDelta.x / reference.x, rect->sizeDelta.y / reference.y);
    if (auto own = transform()) own->localScale = {factor, factor, factor};
}

void BackgroundAdapter::RegisterSceneType() {
    engine::ComponentRegistry::Register<BackgroundAdapter>("BackgroundAdapter");
}
