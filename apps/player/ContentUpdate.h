// The player's start-up: loads the start-up scene (the updater component with its settings and
// the update screen with its widgets), lets the scene's update flow check the package against a
// content server, download what changed, register the package and load its game scene, and
// shows the update screen's status and progress on the terminal. Main thread; runs the frame
// loop itself.
#pragma once

#include <optional>
#include <string>

namespace player {

struct Options {
    std::string startupScene;  // the start-up scene document
    // Settings over the scene's own: the server always (the scene cannot know where the content
    // was built); package and game scene when given.
    std::string serverUrl;  // http(s) or file base address; the package folders below it
    std::optional<std::string> package;
    std::optional<std::string> scene;
    std::string dataFolder;     // the downloaded copy; empty: the engine's persistent-data folder
    std::string shippedFolder;  // the shipped copy; empty: the engine's shipped-assets folder
    bool deep = false;          // compute the CRC-32 of every local file
};

// Exit status: 0 when the game scene was loaded; 2 when the server gave no information (the
// error box); 3 when the download failed after its retries (the next run fetches the rest); 4
// when the start-up scene, the package or the game scene could not be loaded.
int RunContentUpdate(const Options& options);

}  // namespace player
