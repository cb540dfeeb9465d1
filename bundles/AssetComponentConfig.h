// The bundle manager's static settings and load modes. Written once at start-up by the updater
// component, read everywhere else. Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace Tarqo {

enum class AssetLoadMode : int32_t {
    Develop = 0,  // editor work without bundles
    Local = 1,    // only the shipped copy of each package is read
    Build = 2,    // the downloaded copy first, then the shipped copy; updates are downloaded
};

class AssetComponentConfig {
public:
    static inline Tarqo::AssetLoadMode AssetLoadMode = Tarqo::AssetLoadMode::Local;
    // Downloaded copies; the engine's persistent-data folder until set.
    static std::string& HotfixPath();
    // Shipped copies; the engine's shipped-assets folder until set.
    static std::string& LocalBundlePath();
    static inline std::string BundleServerUrl = "http://127.0.0.1/BundleData/";
    static inline int32_t MaxDownLoadCount = 8;
    static inline int32_t ReDownLoadCount = 3;
    // The package that a null package name stands for in loads and unloads.
    static inline std::string DefaultBundlePackageName;
};

}  // namespace Tarqo
