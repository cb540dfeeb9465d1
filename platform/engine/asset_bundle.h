// Engine asset bundles: a loaded container of named assets (see asset_bundle_format.h), created
// from memory synchronously or asynchronously, with synchronous and asynchronous asset loads,
// untyped and typed. Scenes in a loaded bundle are found by the engine's scene loading by path or
// name. Asynchronous creation and asset loads are engine operations: they complete on the main
// thread inside the frame (step 4 of Engine::Tick), and reading their result early finishes them
// at once (the completion event still follows in the frame). Main thread only.
//
// Ownership: bundles, requests and assets are shared engine objects. A loaded asset stays usable
// after Unload(false); Unload(true) destroys every asset loaded from the bundle.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/asset_bundle_format.h"
#include "platform/engine/async_operation.h"
#include "platform/engine/object.h"

namespace engine {

// A text or bytes asset.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes);
    std::string TypeName() const override { return "TextAsset"; }
    // UTF-8 text (a leading byte-order mark dropped).
    std::string text() const;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class Shader : public Object {
public:
    Shader(std::string name, std::string source) : source_(std::move(source)) {
        this->name(std::move(name));
    }
    std::string TypeName() const override { return "Shader"; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
};

// Encoded image bytes; the size is read from a PNG header (0 x 0 for other encodings).
class Texture2D : public Object {
public:
    Texture2D(std::string name, std::vector<uint8_t> encoded);
    std::string TypeName() const override { return "Texture2D"; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& encodedBytes() const { return encoded_; }

private:
    std::vector<uint8_t> encoded_;
    int width_ = 0;
    int height_ = 0;
};

class AssetBundle;

// An asynchronous asset load.
class AssetLoadOperation : public AsyncOperation {
public:
    // The asset (null when absent or not of the requested type); reading it before the
    // operation is done loads it at once.
    std::shared_ptr<Object> asset();

private:
    friend class AssetBundle;
    void Step() override;
    void Resolve();
    std::shared_ptr<AssetBundle> bundle_;
    std::string name_;
    const std::type_info* type_ = nullptr;  // null: any type
    bool resolved_ = false;
    std::shared_ptr<Object> asset_;
};

// An asynchronous creation from memory.
class AssetBundleCreateOperation : public AsyncOperation {
public:
    // The bundle (null when the bytes are not a valid bundle); reading it before the operation is
    // done creates it at once.
    std::shared_ptr<AssetBundle> assetBundle();

private:
    friend class AssetBundle;
    void Step() override;
    void Resolve();
    std::vector<uint8_t> bytes_;
    bool resolved_ = false;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundle : public Object {
public:
    std::string TypeName() const override { return "AssetBundle"; }

    // Null (with an error log) when the bytes are not a valid bundle.
    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<AssetBundleCreateOperation> LoadFromMemoryAsync(
        std::vector<uint8_t> bytes);

    // Assets are found by full path, by path ignoring ASCII case, or by file name with or without
    // extension (ignoring case). Loading one asset twice gives the same object. Scenes are not
    // assets: they load through the scene loader. Null (with an error log) after Unload.
    std::shared_ptr<Object> LoadAsset(const std::string& name);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, &typeid(T)));
    }
    std::shared_ptr<AssetLoadOperation> LoadAssetAsync(const std::string& name);
    template <class T>
    std::shared_ptr<AssetLoadOperation> LoadAssetAsync(const std::string& name) {
        return LoadAssetAsync(name, &typeid(T));
    }

    // By engine type (null: any); null when the asset is not of that type.
    std::shared_ptr<Object> LoadAsset(const std::string& name, const std::type_info* type);
    std::shared_ptr<AssetLoadOperation> LoadAssetAsync(const std::string& name,
                                                       const std::type_info* type);

    bool Contains(const std::string& name) const;
    std::vector<std::string> GetAllAssetNames() const;  // non-scene assets
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneAssetBundle() const;
    bool isLoaded() const { return loaded_; }

    // Unloads the bundle; with unloadAllLoadedObjects the assets loaded from it are destroyed too.
    void Unload(bool unloadAllLoadedObjects);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

    // The scene document of a scene in a loaded bundle, by path ("Assets/Scenes/Game.scene") or
    // by name ("Game"); the most recently loaded bundle wins. For the scene loader.
    static std::optional<std::string> FindLoadedScene(const std::string& pathOrName,
                                                      std::string* resolvedPath = nullptr);

    struct Private;
    AssetBundle(const Private&, std::vector<BundleAssetEntry> entries);

private:
    friend class AssetBundleCreateOperation;
    static std::shared_ptr<AssetBundle> Create(const std::vector<uint8_t>& bytes);
    const BundleAssetEntry* Find(const std::string& name) const;

    std::vector<BundleAssetEntry> entries_;
    std::map<std::string, std::weak_ptr<Object>> loadedAssets_;
    bool loaded_ = true;
};

}  // namespace engine
