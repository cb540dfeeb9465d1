// The player: runs the start-up scene, whose updater brings the sample package up to date from a
// content server and loads its game scene, where the start-up component hands over to the
// interpreted game; the game then runs until it quits.
// The default server is the sample package built with the player, read from a file address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/player/ContentUpdate.h"
#include "host/Log.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"

namespace {

constexpr const char* kUsage =
    "usage: %s [--server URL] [--package NAME] [--scene PATH] [--data DIR] [--shipped DIR]\n"
    "          [--deep] [--key KEY] [--frames N]\n"
    "  --key KEY    the game assembly's 16-character key, over the start-up scene's\n"
    "  --frames N   end the game after N frames instead of when it quits\n"
    "exit status: 0 the game ran to its end; 2 the server cannot be reached; 3 a download\n"
    "failed (run again); 4 the start-up scene, package or game scene cannot be loaded; 5 no\n"
    "game assembly in the package; 6 the assembly cannot be decrypted or loaded (wrong key);\n"
    "7 the game's start threw; 8 the running game threw; 64 bad arguments\n";

}  // namespace

int main(int argc, char** argv) {
    player::Options options;
    options.startupScene = QUARN_STARTUP_SCENE;
    options.serverUrl = std::string("file://") + QUARN_SAMPLE_SERVER + "/";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        std::string text;
        if (arg == "--server")
            ok = value(options.serverUrl);
        else if (arg == "--package")
            ok = value(text), options.package = text;
        else if (arg == "--data")
            ok = value(options.dataFolder);
        else if (arg == "--shipped")
            ok = value(options.shippedFolder);
        else if (arg == "--scene")
            ok = value(text), options.scene = text;
        else if (arg == "--deep")
            options.deep = true;
        else if (arg == "--key")
            ok = value(text), options.key = text;
        else if (arg == "--frames") {
            ok = value(text);
            char* end = nullptr;
            long n = ok ? std::strtol(text.c_str(), &end, 10) : 0;
            ok = ok && end && *end == '\0' && n >= 0 && n <= 1000000000;
            options.frames = static_cast<int>(n);
        } else if (arg != "--help")
            ok = false;
        if (!ok || arg == "--help") {
            std::fprintf(ok ? stdout : stderr, kUsage, argv[0]);
            return ok ? 0 : 64;
        }
    }
    Quarn::Core::Log::Print("player started");
    int status = player::RunContentUpdate(options);
    engine::Engine::Shutdown();
    return status != 0 ? status : engine::Application::exitCode();
}
