// The player: runs the start-up scene, whose updater brings the sample package up to date from a
// content server and loads its game scene, where the start-up component hands over to the
// interpreted game; the game then runs until it quits. The usage text below lists the options
// and the exit statuses. The default server is the sample package built with the player, read
// from a file address.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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
    "threw, 64 usage, 70 an unexpected error (the message says which)\n";

// Whatever escapes (an exception on any thread) ends the player with a message and a status of
// its own, never with an abort.
[[noreturn]] void Unexpected() {
    std::string what = "an unknown error";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "quarn_player: stopped by an unexpected error: %s\n", what.c_str());
    std::_Exit(player::kUnexpected);
}

[[nodiscard]] int UsageError(const char* program, const std::string& why) {
    std::fprintf(stderr, "quarn_player: %s\n", why.c_str());
    std::fprintf(stderr, kUsage, program);
    return player::kUsage;
}

[[nodiscard]] int Run(int argc, char** argv) {
    player::Options options;
    options.startupScene = QUARN_STARTUP_SCENE;
    options.serverUrl = engine::WebRequest::FileUrl(std::string(QUARN_SAMPLE_SERVER) + "/");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string text;
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto wanted = [&](const char* what) {
            return UsageError(argv[0], arg + " wants " + what + ", got nothing");
        };
        if (arg == "--help" || arg == "-h") {
            std::printf(kUsage, argv[0]);
            return 0;
        } else if (arg == "--server") {
            if (!value(options.serverUrl)) return wanted("an address");
        } else if (arg == "--package") {
            if (!value(text)) return wanted("a name");
            options.package = text;
        } else if (arg == "--data") {
            if (!value(options.dataFolder)) return wanted("a folder");
        } else if (arg == "--shipped") {
            if (!value(options.shippedFolder)) return wanted("a folder");
        } else if (arg == "--scene") {
            if (!value(text)) return wanted("a scene path");
            options.scene = text;
        } else if (arg == "--deep") {
            options.deep = true;
        } else if (arg == "--key") {
            if (!value(text)) return wanted("a key");
            options.key = text;
        } else if (arg == "--frames") {
            if (!value(text)) return wanted("a number");
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || !end || *end != '\0' || errno != 0 || n < 0 || n > 1000000000) {
                return UsageError(
                    argv[0], "--frames wants a number from 0 to 1000000000, got '" + text + "'");
            }
            options.frames = static_cast<int>(n);
        } else {
            return UsageError(argv[0], "unknown option '" + arg + "'");
        }
    }
    Quarn::Core::Log::Print("player started");
    int status = player::RunContentUpdate(options);
    engine::Engine::Shutdown();
    return status != 0 ? status : engine::Application::exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(Unexpected);
    try {
        return Run(argc, argv);
    } catch (...) {
        Unexpected();
    }
}
