// The bundle manager's settings as a test found them (load mode, server address, package folders,
// default package, download chains and attempts, stall limit), put back by Restore.
#pragma once

#include <cstdint>
#include <string>

#include "bundles/AssetComponentConfig.h"
#include "bundles/DownloadBundleHelper.h"

namespace testsupport {

class SavedBundleSettings {
public:
    SavedBundleSettings()
        : mode_(Config::AssetLoadMode),
          url_(Config::BundleServerUrl),
          hotfix_(Config::HotfixPath()),
          shipped_(Config::LocalBundlePath()),
          package_(Config::DefaultBundlePackageName),
          chains_(Config::MaxDownLoadCount),
          attempts_(Config::ReDownLoadCount),
          stall_(Tarqo::DownloadBundleHelper::StallTimeoutSeconds) {}

    void Restore() const {
        Config::AssetLoadMode = mode_;
        Config::BundleServerUrl = url_;
        Config::HotfixPath() = hotfix_;
        Config::LocalBundlePath() = shipped_;
        Config::DefaultBundlePackageName = package_;
        Config::MaxDownLoadCount = chains_;
        Config::ReDownLoadCount = attempts_;
        Tarqo::DownloadBundleHelper::StallTimeoutSeconds = stall_;
    }

private:
    using Config = Tarqo::AssetComponentConfig;
    Tarqo::AssetLoadMode mode_;
    std::string url_, hotfix_, shipped_, package_;
    int32_t chains_, attempts_;
    int stall_;
};

}  // namespace testsupport
