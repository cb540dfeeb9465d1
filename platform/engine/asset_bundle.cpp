#include "platform/engine/asset_bundle.h"

#include <algorithm>
#include <typeinfo>

#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/serialization.h"

namespace engine {

struct AssetBundle::Private {};

namespace {

// Bundles in load order; unloaded ones are removed.
std::vector<std::weak_ptr<AssetBundle>>& LoadedBundles() {
    static std::vector<std::weak_ptr<AssetBundle>> bundles;
    return bundles;
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string FileName(const std::string& path, bool withExtension) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!withExtension) {
        size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    return name;
}

std::string Utf8(const std::vector<uint8_t>& b) {
    size_t skip = (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) ? 3 : 0;
    return std::string(reinterpret_cast<const char*>(b.data()) + skip, b.size() - skip);
}

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

std::shared_ptr<Object> MakeAsset(const BundleAssetEntry& e) {
    std::string name = FileName(e.name, false);
    switch (e.kind) {
        case BundleAssetKind::Text:
        case BundleAssetKind::Bytes:
            return std::make_shared<TextAsset>(name, e.data);
        case BundleAssetKind::Shader:
            return std::make_shared<Shader>(name, Utf8(e.data));
        case BundleAssetKind::Texture:
            return std::make_shared<Texture2D>(name, e.data);
        case BundleAssetKind::Template: {
            // A template object outside every scene, ready to be instantiated; an invalid
            // document loads as nothing.
            std::string error;
            auto made = TemplateFromJson(Utf8(e.data), &error);
            if (!made) Debug::LogError("template " + e.name + ": " + error);
            return made;
        }
        case BundleAssetKind::Scene:
            return nullptr;
    }
    return nullptr;
}

bool IsOfType(const Object& o, const std::type_info* type) {
    return type == nullptr || *type == typeid(Object) || typeid(o) == *type;
}

}  // namespace

TextAsset::TextAsset(std::string name, std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    this->name(std::move(name));
}

std::string TextAsset::text() const {
    return Utf8(bytes_);
}

Texture2D::Texture2D(std::string name, std::vector<uint8_t> encoded)
    : encoded_(std::move(encoded)) {
    this->name(std::move(name));
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (encoded_.size() >= 24 && std::equal(kPng, kPng + 8, encoded_.begin())) {
        width_ = static_cast<int>(BigEndian32(encoded_, 16));
        height_ = static_cast<int>(BigEndian32(encoded_, 20));
    }
}

AssetBundle::AssetBundle(const Private&, std::vector<BundleAssetEntry> entries)
    : entries_(std::move(entries)) {}

std::shared_ptr<AssetBundle> AssetBundle::Create(const std::vector<uint8_t>& bytes) {
    std::string why;
    auto entries = BundleFormat::Read(bytes, &why);
    if (!entries) {
        Debug::LogError("Failed to read data for the AssetBundle: " + why);
        return nullptr;
    }
    auto bundle = std::make_shared<AssetBundle>(Private{}, std::move(*entries));
    bundle->name("Memory");
    LoadedBundles().push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::vector<uint8_t>& bytes) {
    return Create(bytes);
}

std::shared_ptr<AssetBundleCreateOperation> AssetBundle::LoadFromMemoryAsync(
    std::vector<uint8_t> bytes) {
    auto request = std::make_shared<AssetBundleCreateOperation>();
    request->bytes_ = std::move(bytes);
    AsyncOperation::Schedule(request);
    return request;
}

void AssetBundleCreateOperation::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    bundle_ = AssetBundle::Create(bytes_);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

std::shared_ptr<AssetBundle> AssetBundleCreateOperation::assetBundle() {
    Resolve();
    return bundle_;
}

void AssetBundleCreateOperation::Step() {
    Resolve();
    Finish();
}

const BundleAssetEntry* AssetBundle::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    const std::string lower = LowerAscii(name);
    for (const auto& e : entries_)
        if (LowerAscii(e.name) == lower) return &e;
    for (const auto& e : entries_)
        if (LowerAscii(FileName(e.name, true)) == lower ||
            LowerAscii(FileName(e.name, false)) == lower)
            return &e;
    return nullptr;
}

bool AssetBundle::Contains(const std::string& name) const {
    return loaded_ && Find(name) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind != BundleAssetKind::Scene) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == BundleAssetKind::Scene) out.push_back(e.name);
    return out;
}

bool AssetBundle::isStreamedSceneAssetBundle() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const BundleAssetEntry& e) { return e.kind == BundleAssetKind::Scene; });
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name) {
    return LoadAsset(name, nullptr);
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name,
                                               const std::type_info* type) {
    if (!loaded_) {
        Debug::LogError("The AssetBundle was unloaded; cannot load " + name);
        return nullptr;
    }
    const BundleAssetEntry* e = Find(name);
    if (!e || e->kind == BundleAssetKind::Scene) return nullptr;
    std::shared_ptr<Object> asset = loadedAssets_[e->name].lock();
    if (!Object::IsAlive(asset)) {
        asset = MakeAsset(*e);
        loadedAssets_[e->name] = asset;
    }
    return asset && IsOfType(*asset, type) ? asset : nullptr;
}

std::shared_ptr<AssetLoadOperation> AssetBundle::LoadAssetAsync(const std::string& name) {
    return LoadAssetAsync(name, nullptr);
}

std::shared_ptr<AssetLoadOperation> AssetBundle::LoadAssetAsync(const std::string& name,
                                                                const std::type_info* type) {
    auto request = std::make_shared<AssetLoadOperation>();
    request->bundle_ = SharedAs<AssetBundle>();
    request->name_ = name;
    request->type_ = type;
    AsyncOperation::Schedule(request);
    return request;
}

void AssetLoadOperation::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    asset_ = bundle_->LoadAsset(name_, type_);
    bundle_.reset();
}

std::shared_ptr<Object> AssetLoadOperation::asset() {
    Resolve();
    return asset_;
}

void AssetLoadOperation::Step() {
    Resolve();
    Finish();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!loaded_) return;
    loaded_ = false;
    auto& all = LoadedBundles();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [this](const std::weak_ptr<AssetBundle>& w) {
                                 auto p = w.lock();
                                 return !p || p.get() == this;
                             }),
              all.end());
    if (unloadAllLoadedObjects) {
        for (auto& [name, weak] : loadedAssets_)
            if (auto asset = weak.lock()) Object::DestroyImmediate(asset);
    }
    loadedAssets_.clear();
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    for (auto& b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (auto& w : LoadedBundles())
        if (auto p = w.lock(); p && p->loaded_) out.push_back(p);
    return out;
}

std::optional<std::string> AssetBundle::FindLoadedScene(const std::string& pathOrName,
                                                        std::string* resolvedPath) {
    auto bundles = GetAllLoadedAssetBundles();
    for (auto it = bundles.rbegin(); it != bundles.rend(); ++it) {
        for (const auto& e : (*it)->entries_) {
            if (e.kind != BundleAssetKind::Scene) continue;
            if (e.name == pathOrName || FileName(e.name, false) == pathOrName) {
                if (resolvedPath) *resolvedPath = e.name;
                return Utf8(e.data);
            }
        }
    }
    return std::nullopt;
}

}  // namespace engine
