// The player's content update: checks a package against a content server, downloads what
// changed with a progress bar on the terminal, registers the package and loads its game scene.
// Main thread; runs the frame loop itself while it waits.
#pragma once

#include <string>

namespace player {

struct Options {
    std::string serverUrl;  // http(s) or file base address; the package folders below it
    std::string package = "Main";
    std::string scene = "Assets/HotUpdateResources/Scene/Game.unity";
    std::string dataFolder;     // the downloaded copy; empty: the engine's persistent-data folder
    std::string shippedFolder;  // the shipped copy; empty: the engine's streaming-assets folder
    bool deep = false;          // compute the CRC-32 of every local file
};

// Exit status: 0 when the scene was loaded; 2 when the server gave no information; 3 when the
// download was cancelled; 4 when the package or scene could not be loaded.
int RunContentUpdate(const Options& options);

}  // namespace player
