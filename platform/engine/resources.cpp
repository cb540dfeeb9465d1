/*
 * Keeps named assets in one process-wide table that owns them through shared pointers.
 * Registration writes to the table, Load looks names up there, and a template document is parsed
 * before it is stored.
 */
#include "platform/engine/resources.h"

#include <map>

#include "platform/engine/debug.h"
#include "platform/engine/serialization.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

// Allocated once and never freed, so no asset is destroyed during static teardown at exit. The
// transparent comparison lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<Object>, std::less<>>& Table() {
    static auto* table = new std::map<std::string, std::shared_ptr<Object>, std::less<>>();
    return *table;
}

class DoneOperation final : public AsyncOperation {
public:
    void Complete() { Finish(); }
};

}  // namespace

void detail::ResetResources() {
    Table().clear();
}

void Resources::Register(std::string path, std::shared_ptr<Object> asset) {
    Table()[std::move(path)] = std::move(asset);
}

bool Resources::RegisterTemplate(std::string path, std::string_view json) {
    std::string error;
    // On failure nothing is stored, and an asset registered earlier under the same path stays.
    auto document = TemplateFromJson(json, &error);
    if (!document) {
        Debug::LogError("The resource " + path + " is not a valid template: " + error);
        return false;
    }
    Register(std::move(path), document);
    return true;
}

void Resources::Unregister(std::string_view path) {
    auto& t = Table();
    auto it = t.find(path);
    if (it != t.end()) t.erase(it);
}

std::shared_ptr<Object> Resources::Load(std::string_view path) {
    auto& t = Table();
    auto it = t.find(path);
    // A destroyed asset keeps its entry until it is replaced or unregistered, but is answered as
    // null.
    if (it == t.end() || !Object::IsAlive(it->second.get())) return nullptr;
    return it->second;
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    auto op = std::make_shared<DoneOperation>();
    op->Complete();
    return op;
}

}  // namespace engine
