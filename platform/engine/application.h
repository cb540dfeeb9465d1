// Application state: folders, version text, editor and playing flags, and the quit request.
// Configured once by the player (or a test) before use; Engine::Reset restores the defaults.
// Reads are safe from any thread while nobody configures.
#pragma once

#include <string>

namespace engine {

struct ApplicationSettings {
    // Where downloaded content and the settings store live. Default: $QUARN_PERSISTENT_DATA_PATH,
    // else $XDG_DATA_HOME/Quarn, else $HOME/.local/share/Quarn, else a folder under the
    // temporary folder.
    std::string persistentDataFolder;
    // The shipped content. Default: $QUARN_SHIPPED_ASSETS_PATH, else "ShippedAssets" in the
    // working folder.
    std::string shippedAssetsPath;
    std::string version = "1.0.0";
    std::string productName = "Quarn";
    bool isEditor = false;
};

class Application {
public:
    // Empty folder fields keep their defaults.
    static void Configure(const ApplicationSettings& settings);
    static std::string persistentDataFolder();
    static std::string shippedAssetsPath();
    static std::string version();
    static std::string productName();
    static bool isEditor();
    // True while the game runs; tests clear it to act as the editor outside play mode.
    static bool isPlaying();
    static void isPlaying(bool value);
    // Asks the player to quit after the current frame; the player then calls Engine::Shutdown.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
};

}  // namespace engine
