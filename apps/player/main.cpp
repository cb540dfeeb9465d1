// The player: runs the start-up scene, whose updater brings the sample package up to date from a
// content server and loads its game scene.
// Usage: quarn_player [--server URL] [--package NAME] [--scene PATH] [--data DIR] [--shipped DIR]
//                     [--deep]
// The default server is the sample package built with the player, read from a file address.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/player/ContentUpdate.h"
#include "host/Log.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"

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
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr,
                         "usage: %s [--server URL] [--package NAME] [--scene PATH] [--data DIR] "
                         "[--shipped DIR] [--deep]\n",
                         argv[0]);
            return 64;
        }
    }
    Quarn::Core::Log::Print("player started");
    int status = player::RunContentUpdate(options);
    engine::Engine::Shutdown();
    return status != 0 ? status : engine::Application::exitCode();
}
