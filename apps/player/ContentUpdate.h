// The player's start-up: loads the start-up scene (the updater component with its settings and
// the update screen with its widgets), lets the scene's update flow check the package against a
// content server, download what changed, register the package and load its game scene, and
// shows the update screen's status and progress on the terminal; once the game scene is in, the
// start-up component has handed over to the interpreted game, which runs frame after frame with
// its log lines and UI text changes shown. Main thread; runs the frame loop itself.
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
    std::optional<std::string> key;  // over the start-up component's assembly key
    std::optional<int> frames;       // frames to run the game for; none: until it quits
};

// Exit status: 0 when the interpreted game ran to its end (or for the frames asked); 2 when the
// server gave no information (the error box); 3 when the download failed after its retries (the
// next run fetches the rest); 4 when the start-up scene, the package or the game scene could not
// be loaded; 5 when the package holds no game assembly; 6 when the assembly cannot be decrypted
// or loaded (a wrong key); 7 when the game's start (an entry point or a bound behaviour's
// wake-up) threw; 8 when the running game threw.
int RunContentUpdate(const Options& options);

}  // namespace player
