#include "platform/engine/application.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/engine/world.h"

namespace engine {

namespace {

std::string EnvOr(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string DefaultPersistent() {
    if (const char* v = std::getenv("QUARN_PERSISTENT_DATA_PATH"); v && *v) return v;
    if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v) return std::string(v) + "/Quarn";
    if (const char* v = std::getenv("HOME"); v && *v) return std::string(v) + "/.local/share/Quarn";
    return (std::filesystem::temp_directory_path() / "Quarn").string();
}

std::string DefaultShipped() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return EnvOr("QUARN_SHIPPED_ASSETS_PATH",
                 ec ? std::string("ShippedAssets") : (cwd / "ShippedAssets").string());
}

struct State {
    std::mutex lock;
    ApplicationSettings settings;
    bool playing = true;
    bool quit = false;
    int exitCode = 0;

    void Defaults() {
        settings = ApplicationSettings{};
        settings.persistentDataFolder = DefaultPersistent();
        settings.shippedAssetsPath = DefaultShipped();
        playing = true;
        quit = false;
        exitCode = 0;
    }
};

State& S() {
    static State* s = [] {
        auto* st = new State();
        st->Defaults();
        return st;
    }();
    return *s;
}

}  // namespace

void detail::ResetApplication() {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.Defaults();
}

void Application::Configure(const ApplicationSettings& settings) {
    auto& s = S();
    std::lock_guard l(s.lock);
    auto keepPersistent = s.settings.persistentDataFolder;
    auto keepShipped = s.settings.shippedAssetsPath;
    s.settings = settings;
    if (s.settings.persistentDataFolder.empty()) s.settings.persistentDataFolder = keepPersistent;
    if (s.settings.shippedAssetsPath.empty()) s.settings.shippedAssetsPath = keepShipped;
}

std::string Application::persistentDataFolder() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.settings.persistentDataFolder;
}
std::string Application::shippedAssetsPath() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.settings.shippedAssetsPath;
}
std::string Application::version() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.settings.version;
}
std::string Application::productName() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.settings.productName;
}
bool Application::isEditor() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.settings.isEditor;
}
bool Application::isPlaying() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.playing;
}
void Application::isPlaying(bool value) {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.playing = value;
}
void Application::Quit(int exitCode) {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.quit = true;
    s.exitCode = exitCode;
}
bool Application::quitRequested() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.quit;
}
int Application::exitCode() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.exitCode;
}

}  // namespace engine
