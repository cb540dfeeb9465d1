// The progress sink of one package-update flow, and BaseUpdater, the sink over six callbacks for
// callers that pass functions instead of a screen. Main thread only.
#pragma once

#include <functional>
#include <string>

class IUpdater {
public:
    virtual ~IUpdater() = default;
    // A status text for the user.
    virtual void OnMessage(const std::string& msg) = 0;
    // Download progress, 0..1.
    virtual void OnProgress(float progress) = 0;
    // The version line.
    virtual void OnVersion(const std::string& ver) = 0;
    // Scene-load progress, 0..1.
    virtual void OnLoadSceneProgress(float progress) = 0;
    // The scene load has completed.
    virtual void OnLoadSceneFinish() = 0;
    // The update step has ended: true once the package was registered, false when the user
    // backed out of the server error dialog.
    virtual void OnUpdateFinish(bool result) = 0;
};

// Each report calls its callback when one is set and is ignored otherwise.
class BaseUpdater : public IUpdater {
public:
    BaseUpdater(std::function<void(const std::string&)> onMessage,
                std::function<void(float)> onProgress,
                std::function<void(const std::string&)> onVersion,
                std::function<void(float)> onLoadSceneProgress,
                std::function<void()> onLoadSceneFinish, std::function<void(bool)> onUpdateFinish);

    void OnMessage(const std::string& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(const std::string& ver) override;
    void OnLoadSceneProgress(float progress) override;
    void OnLoadSceneFinish() override;
    void OnUpdateFinish(bool result) override;

    std::function<void(const std::string&)> onMessage;
    std::function<void(float)> onProgress;
    std::function<void(const std::string&)> onVersion;
    std::function<void(float)> onLoadSceneProgress;
    std::function<void(bool)> onUpdateFinish;
    std::function<void()> onLoadSceneFinish;
};
