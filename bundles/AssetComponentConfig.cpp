#include "bundles/AssetComponentConfig.h"

namespace Tarqo {

std::string& AssetComponentConfig::HotfixPath() {
    static std::string path = std::string();
    return path;
}

std::string& AssetComponentConfig::LocalBundlePath() {
    static std::string path = std::string();
    return path;
}

}  // namespace Tarqo
