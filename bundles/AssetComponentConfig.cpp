#include "bundles/AssetComponentConfig.h"

#include "platform/engine/application.h"

namespace Tarqo {

std::string& AssetComponentConfig::HotfixPath() {
    static std::string path = engine::Application::persistentDataFolder();
    return path;
}

std::string& AssetComponentConfig::LocalBundlePath() {
    static std::string path = engine::Application::shippedAssetsPath();
    return path;
}

}  // namespace Tarqo
