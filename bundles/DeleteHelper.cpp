#include "bundles/DeleteHelper.h"

#include <filesystem>
#include <vector>

#include "bundles/AssetLogHelper.h"

namespace Tarqo {

void DeleteHelper::DeleteDir(const std::string& srcPath) {
    namespace fs = std::filesystem;
    try {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(srcPath)) entries.push_back(entry.path());
        for (const auto& path : entries) {
            // A link to a folder is removed as a link; its target stays.
            if (fs::is_directory(fs::symlink_status(path))) {
                fs::remove_all(path);
            } else {
                fs::remove(path);
            }
        }
    } catch (const fs::filesystem_error& e) {
        AssetLogHelper::LogError(e.what());
        throw;
    }
}

}  // namespace Tarqo
