// The player: runs the start-up scene, whose updater brings the sample package up to date from a
// content server and loads its game scene, where the start-up component hands over to the
// interpreted game; the game then runs until it quits. The usage text below lists the options
// and the exit statuses. The default server is the sample package built with the player, read
// from a file address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/player/ContentUpdate.h"
#include "host/core/Log.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/web_request.h"

namespace {

constexpr const char* kUsage =
    "usage: %s [--server URL] [--package NAME] [--scene PATH] [--data DIR] [--shipped DIR] "
    "[--deep] [--key KEY] [--frames N]\n"
    "  --server URL    http(s) or file base address of the content server (<URL><package>/<file>)\n"
    "  --package NAME  the package to update (default: the start-up scene's)\n"
    "  --scene PATH    the scene to load from it (default: the start-up scene's)\n"
    "  --data DIR      the downloaded-copy folder (default: the persistent-data folder)\n"
    "  --shipped DIR   the shipped-copy folder (default: the streaming-assets folder)\n"
    "  --deep          compute the CRC-32 of every local file instead of trusting the CRC log\n"
    "  --key KEY       the game assembly's 16-character key, over the start-up scene's\n"
    "  --frames N      end the game after N frames instead of when it quits\n"
    "  --help          print this text\n"
    "exit status: 0 the game ran to its end (or the scene loaded when there is no game), 2 no\n"
    "server information, 3 a download failed, 4 the package, a bundle or the scene could not be\n"
    "loaded, 5 the data folder cannot be used, 6 no game assembly in the package, 7 the assembly\n"
    "cannot be decrypted or loaded (a wrong key), 8 the game's start threw, 9 the running game\n"
    "threw, 64 usage\n";

}  // namespace


int main(int argc, char** argv) {
    player::Options options;
    options.startupScene = QUARN_STARTUP_SCENE;
    options.serverUrl = engine::WebRequest::FileUrl(std::string(QUARN_SAMPLE_SERVER) + "/");
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::printf(kUsage, argv[0]);
            return 0;
        } else if (arg == "--server") {
            ok = value(options.serverUrl);
        } else if (arg == "--package") {
            ok = value(text), options.package = text;
        } else if (arg == "--data") {
            ok = value(options.dataFolder);
        } else if (arg == "--shipped") {
            ok = value(options.shippedFolder);
        } else if (arg == "--scene") {
            ok = value(text), options.scene = text;
        } else if (arg == "--deep") {
            options.deep = true;
        } else if (arg == "--key") {
            ok = value(text), options.key = text;
        } else if (arg == "--frames") {
            ok = value(text);
            char* end = nullptr;
            long n = ok ? std::strtol(text.c_str(), &end, 10) : 0;
            ok = ok && end && *end == '\0' && n >= 0 && n <= 1000000000;
            options.frames = static_cast<int>(n);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, kUsage, argv[0]);
            return player::kUsage;
        }
    }
    Quarn::Core::Log::Print("player started");
    int status = player::RunContentUpdate(options);
    engine::Engine::Shutdown();
    return status != 0 ? status : engine::Application::exitCode();
}
