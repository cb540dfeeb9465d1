// The player's start-up: loads the start-up scene (the updater component with its settings and
// the update screen with its widgets), lets the scene's update flow check the package against a
// content server, download what changed, register the package and load its game scene, and
// shows the update screen's status and progress on the terminal; once the game scene is in, the
// start-up component has handed over to the interpreted game, which runs frame after frame with
// its log lines and UI text changes shown. Main thread; runs the frame loop itself.
#pragma once

#include <chrono>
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
    // How long the player waits while nothing happens: no request in flight, no byte received,
    // no change on the update screen (at most 10 s once the download step has ended). A
    // transfer in flight is only ever ended by the bundle manager's stall limit.
    std::chrono::milliseconds patience{60000};
    std::optional<std::string> key;  // over the start-up component's assembly key
    std::optional<int> frames;       // frames to run the game for; none: until it quits
};

// Exit statuses, as the usage text lists them.
enum Status : int {
    kLoaded = 0,          // the game scene was loaded and the interpreted game ran to its end
    kNoServer = 2,        // the server gave no information (the update screen's error box)
    kDownloadFailed = 3,  // a download failed after its retries, whatever happened after
    kNotLoaded = 4,       // the start-up scene, the package, a bundle or the game scene failed
    kBadDataFolder = 5,   // the downloaded-copy folder is not a folder or cannot be made
    kNoAssembly = 6,      // the package holds no game assembly
    kBadAssembly = 7,     // the assembly cannot be decrypted or loaded (a wrong key)
    kStartThrew = 8,      // the game's start (an entry point, a bound behaviour's wake-up) threw
    kGameThrew = 9,       // the running game threw
    kUsage = 64,          // the command line is wrong
    kUnexpected = 70,     // an error nothing above foresaw (its message says which)
};

[[nodiscard]] int RunContentUpdate(const Options& options);

}  // namespace player
