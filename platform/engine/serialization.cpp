/*
 * Turns JSON text into trees of scene objects, in two passes over a document that was checked
 * first. Validation rejects malformed input before anything is built. BuildObject then creates the
 * objects and their components through factories found by type name, queueing one field read per
 * component. RunReads works off that queue once the whole tree exists, so a field may refer to an
 * object that comes later in the document. Each component's reader gets a FieldReader, a view into
 * the parsed JSON that shares its ownership. The type registry behind the lookups is one
 * process-wide map guarded by a mutex.
 */
#include "platform/engine/serialization.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/engine/debug.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace engine {

using JsonValue = nlohmann::json;

// Shared state behind a FieldReader. node points into the tree owned by document, and stays null
// for a component that has no "fields", in which case the getters give their fallbacks.
struct FieldReader::Impl {
    std::shared_ptr<const JsonValue> document;  // keeps node alive
    const JsonValue* node = nullptr;
    std::function<std::shared_ptr<SceneObject>(std::string_view)> resolve;
};

namespace {

// Common entry of the keyed getters: an empty reader, a node that is not an object and a missing
// key all come back as null. A key holding JSON null does give a pointer, so Has reports true for
// it while the typed getters still fall back.
const JsonValue* Member(const FieldReader::Impl* impl, std::string_view key) {
    if (!impl || !impl->node || !impl->node->is_object()) return nullptr;
    auto it = impl->node->find(std::string(key));
    return it == impl->node->end() ? nullptr : &*it;
}

// Falls back per element, not per array. With a fallback of (7, 8, 9), the array [1, "a"] read by
// GetVector3 gives (1, 8, 9): index 1 is not a number and index 2 is past the end.
float At(const JsonValue& a, std::size_t i, float fallback) {
    return (a.is_array() && i < a.size() && a[i].is_number()) ? a[i].get<float>() : fallback;
}

}  // namespace

FieldReader::FieldReader() = default;
FieldReader::FieldReader(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

bool FieldReader::Has(std::string_view key) const {
    return Member(impl_.get(), key) != nullptr;
}

std::vector<std::string> FieldReader::Keys() const {
    std::vector<std::string> out;
    if (impl_ && impl_->node && impl_->node->is_object()) {
        // nlohmann::json keeps object keys in a sorted map by default, so the order is
        // alphabetical and not that of the text.
        for (auto it = impl_->node->begin(); it != impl_->node->end(); ++it)
            out.push_back(it.key());
    }
    return out;
}

std::string FieldReader::GetString(std::string_view key, std::string fallback) const {
    auto* v = Member(impl_.get(), key);
    return (v && v->is_string()) ? v->get<std::string>() : fallback;
}

double FieldReader::GetNumber(std::string_view key, double fallback) const {
    auto* v = Member(impl_.get(), key);
    return (v && v->is_number()) ? v->get<double>() : fallback;
}

float FieldReader::GetFloat(std::string_view key, float fallback) const {
    return static_cast<float>(GetNumber(key, fallback));
}

int FieldReader::GetInt(std::string_view key, int fallback) const {
    auto* v = Member(impl_.get(), key);
    // Numbers written with a fraction or exponent are floating point to the parser, so 3 is
    // accepted but 3.0 gives the fallback.
    if (v && v->is_number_integer()) return v->get<int>();
    return fallback;
}

bool FieldReader::GetBool(std::string_view key, bool fallback) const {
    auto* v = Member(impl_.get(), key);
    return (v && v->is_boolean()) ? v->get<bool>() : fallback;
}

Vector2 FieldReader::GetVector2(std::string_view key, Vector2 fallback) const {
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_array()) return fallback;
    return {At(*v, 0, fallback.x), At(*v, 1, fallback.y)};
}

Vector3 FieldReader::GetVector3(std::string_view key, Vector3 fallback) const {
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_array()) return fallback;
    return {At(*v, 0, fallback.x), At(*v, 1, fallback.y), At(*v, 2, fallback.z)};
}

Color FieldReader::GetColor(std::string_view key, Color fallback) const {
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_array()) return fallback;
    return {At(*v, 0, fallback.r), At(*v, 1, fallback.g), At(*v, 2, fallback.b),
            At(*v, 3, fallback.a)};
}

std::vector<std::string> FieldReader::GetStringList(std::string_view key) const {
    std::vector<std::string> out;
    auto* v = Member(impl_.get(), key);
    if (v && v->is_array()) {
        for (const auto& e : *v) {
            if (e.is_string()) out.push_back(e.get<std::string>());
        }
    }
    return out;
}

FieldReader FieldReader::GetRecord(std::string_view key) const {
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_object()) return FieldReader();
    // Copying the Impl hands the document ownership and the resolver on to the nested reader; just
    // the node differs. impl_ can be dereferenced here because Member gives null when it is null.
    auto impl = std::make_shared<Impl>(*impl_);
    impl->node = v;
    return FieldReader(impl);
}

std::vector<FieldReader> FieldReader::GetRecordList(std::string_view key) const {
    std::vector<FieldReader> out;
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_array()) return out;
    // Entries that are not objects still get a reader, so result indexes match the JSON array:
    // [{"a": 1}, 5] gives two readers, the second answering with fallbacks.
    for (const auto& e : *v) {
        auto impl = std::make_shared<Impl>(*impl_);
        impl->node = &e;
        out.emplace_back(impl);
    }
    return out;
}

// Null covers several cases alike: a missing key, a value that is not text, a reader without a
// resolver, and a path that leads to no object.
std::shared_ptr<SceneObject> FieldReader::GetObject(std::string_view key) const {
    auto* v = Member(impl_.get(), key);
    if (!v || !v->is_string() || !impl_->resolve) return nullptr;
    return impl_->resolve(v->get<std::string>());
}

std::string FieldReader::Json() const {
    return (impl_ && impl_->node) ? impl_->node->dump() : std::string("{}");
}

// ---- registry ----

namespace {

// Either function may be empty. Without a factory the type cannot be created; without a reader the
// component is created but its fields are not read.
struct Registration {
    ComponentRegistry::Factory factory;
    ComponentRegistry::Reader reader;
};

struct Registry {
    std::mutex lock;
    // The transparent comparator lets Lookup search with a string_view without building a
    // std::string.
    std::map<std::string, Registration, std::less<>> types;
};

Registry& RawTypes() {
    // Allocated once and not deleted, so the registry stays usable while other static objects are
    // destroyed at exit.
    static Registry* r = new Registry();
    return *r;
}

// Set while this thread registers the built-in types. Register calls Types() again, and entering
// call_once a second time on the same flag from inside its own callback would deadlock; the flag
// skips it. Being thread_local, it does not let other threads through, which wait in call_once
// until the built-ins are in.
thread_local bool inBuiltIns = false;

// The engine's own types go in first, so a later registration of the same name replaces them.
Registry& Types() {
    static std::once_flag builtIns;
    if (!inBuiltIns) {
        std::call_once(builtIns, [] {
            inBuiltIns = true;
            detail::RegisterUiComponents();
            inBuiltIns = false;
        });
    }
    return RawTypes();
}

// Copies the entry out under the lock, and the result points at the caller's copy. Factories and
// readers therefore run with the lock released, and may use the registry themselves, while a
// concurrent Register cannot change the functions in use.
const Registration* Lookup(std::string_view typeName, Registration& copy) {
    auto& r = Types();
    std::lock_guard l(r.lock);
    auto it = r.types.find(typeName);
    if (it == r.types.end()) return nullptr;
    copy = it->second;
    return &copy;
}

}  // namespace

void ComponentRegistry::Register(std::string typeName, Factory factory, Reader reader) {
    // Types() has to come before the lock: its first call may register the built-in types, which
    // takes the same non-recursive mutex.
    auto& r = Types();
    std::lock_guard l(r.lock);
    r.types[std::move(typeName)] = {std::move(factory), std::move(reader)};
}

bool ComponentRegistry::Contains(std::string_view typeName) {
    Registration copy;
    return Lookup(typeName, copy) != nullptr;
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    Registration copy;
    if (!Lookup(typeName, copy) || !copy.factory) return nullptr;
    return copy.factory();
}

std::shared_ptr<Component> SceneObject::AddComponentOfType(std::string_view typeName) {
    auto c = ComponentRegistry::Create(typeName);
    // Create also gives null when the type has no factory or its factory returns null, so those
    // cases are logged with the same message.
    if (!c) {
        Debug::LogError("AddComponent: the component type '" + std::string(typeName) +
                        "' is not known.");
        return nullptr;
    }
    return AddComponent(c);
}

// ---- documents ----

namespace detail {

struct SceneDocument {
    std::shared_ptr<const JsonValue> json;
};

}  // namespace detail

namespace {

// Works on objects that have not been validated yet, hence the checks before each access.
std::string NameForMessage(const JsonValue& o) {
    if (o.is_object() && o.contains("name") && o["name"].is_string())
        return o["name"].get<std::string>();
    return "?";
}

// Object trees deeper than this are refused: the builders recurse per level.
constexpr int kMaxDepth = 200;

// Checks what BuildObject takes for granted, since json.value() and get() throw on a value of the
// wrong kind. "layer", "transform", "enabled" and "fields" are not checked here. The first problem
// ends the walk, and where is the path put before the message, as in "Canvas/Slider: ...".
[[nodiscard]] bool ValidateObject(const JsonValue& o, std::string& where, std::string* error,
                                  int depth = 0) {
    auto fail = [&](const std::string& what) {
        if (error) *error = where + ": " + what;
        return false;
    };
    // Roots have depth 0, so 201 levels pass and an object at depth 201 is refused.
    if (depth > kMaxDepth) return fail("the object tree is nested too deeply");
    if (!o.is_object()) return fail("an object must be a JSON object");
    if (o.contains("name") && !o["name"].is_string()) return fail("\"name\" must be a string");
    if (o.contains("active") && !o["active"].is_boolean())
        return fail("\"active\" must be true or false");
    if (o.contains("tag") && !o["tag"].is_string()) return fail("\"tag\" must be a string");
    if (o.contains("components")) {
        if (!o["components"].is_array()) return fail("\"components\" must be a list");
        for (const auto& c : o["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                return fail("every component needs a \"type\" text");
            }
        }
    }
    if (o.contains("children")) {
        if (!o["children"].is_array()) return fail("\"children\" must be a list");
        for (const auto& child : o["children"]) {
            std::string inner = where + "/" + NameForMessage(child);
            // The nested call has already written the error with its longer path, so it is passed
            // up untouched.
            if (!ValidateObject(child, inner, error, depth + 1)) return false;
        }
    }
    return true;
}

// A field read put off until all objects exist. fields points into the parsed document, which must
// outlive the queue; null means that the component has no "fields".
struct PendingRead {
    std::shared_ptr<Component> component;
    Registration registration;
    const JsonValue* fields;
};

// Builds one object tree as a template; collects the field reads for later.
std::shared_ptr<SceneObject> BuildObject(const JsonValue& o, std::vector<PendingRead>& reads) {
    auto go = SceneObject::CreateTemplate(o.value("name", std::string("SceneObject")));
    World::SetActiveSelfQuietly(*go, o.value("active", true));
    go->tag = o.value("tag", std::string("Untagged"));
    // Validation lets any "layer" through, so a value that is not an integer becomes 0 here.
    go->layer = o.contains("layer") && o["layer"].is_number_integer() ? o["layer"].get<int>() : 0;
    if (o.contains("components")) {
        for (const auto& c : o["components"]) {
            std::string type = c["type"].get<std::string>();
            Registration reg;
            // An unknown type costs just that component; the object, its other components and its
            // children are still built.
            if (!Lookup(type, reg) || !reg.factory) {
                Debug::LogWarning("Unknown component type '" + type + "' on scene object '" +
                                  go->name() + "': skipped.");
                continue;
            }
            auto component = reg.factory();
            if (!component) continue;
            if (auto* b = dynamic_cast<Behaviour*>(component.get())) {
                if (c.contains("enabled") && c["enabled"].is_boolean()) {
                    b->enabled(c["enabled"].get<bool>());  // not awake: the object is a template
                }
            }
            go->AddComponent(component);
            const JsonValue* fields = c.contains("fields") ? &c["fields"] : nullptr;
            // Queued even when fields is null, so the type's reader still runs and can apply its
            // own defaults.
            reads.push_back({component, reg, fields});
        }
    }
    if (o.contains("transform") && o["transform"].is_object()) {
        const auto& t = o["transform"];
        auto tr = go->transform();
        // Elements that are missing or not numbers get neutral values: 0 for position, the
        // identity (0, 0, 0, 1) for rotation and 1 for scale. A position of [4, 5] gives (4, 5,
        // 0). A key that is absent leaves the transform's current value alone.
        if (t.contains("position"))
            tr->localPosition = {At(t["position"], 0, 0), At(t["position"], 1, 0),
                                 At(t["position"], 2, 0)};
        if (t.contains("rotation")) {
            tr->localRotation = {At(t["rotation"], 0, 0), At(t["rotation"], 1, 0),
                                 At(t["rotation"], 2, 0), At(t["rotation"], 3, 1)};
        }
        if (t.contains("scale"))
            tr->localScale = {At(t["scale"], 0, 1), At(t["scale"], 1, 1), At(t["scale"], 2, 1)};
    }
    if (o.contains("children")) {
        for (const auto& child : o["children"]) {
            // Children share the same queue, so a parent's reads come before those of its
            // children, in document order.
            World::AppendChild(*go, BuildObject(child, reads));
        }
    }
    return go;
}

std::shared_ptr<SceneObject> FindByPath(const std::vector<std::shared_ptr<SceneObject>>& roots,
                                        std::string_view path, bool fromTemplateRoot) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Empty parts are dropped, so "/Canvas//Slider/" means the same as "Canvas/Slider". For "A/B"
    // start goes 0, 2, 4 and the loop ends as 4 exceeds the length 3.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::function<std::shared_ptr<SceneObject>(const std::shared_ptr<SceneObject>&, std::size_t)>
        down = [&](const std::shared_ptr<SceneObject>& go,
                   std::size_t i) -> std::shared_ptr<SceneObject> {
        if (i == parts.size()) return go;
        for (const auto& child : go->children()) {
            if (child->name() == parts[i]) {
                // A failed branch does not end the search, because siblings may share a name: with
                // two "Panel" children of which the second alone holds "Icon", "Panel/Icon" is
                // still found.
                if (auto hit = down(child, i + 1)) return hit;
            }
        }
        return nullptr;
    };
    // A template path leaves out the root's own name, so matching starts at its children, and a
    // path without parts is the root. In a scene the first part must name a root, and a path
    // without parts finds nothing.
    if (fromTemplateRoot) return roots.empty() ? nullptr : down(roots.front(), 0);
    if (parts.empty()) return nullptr;
    for (const auto& root : roots) {
        if (root->name() != parts[0]) continue;
        if (auto hit = down(root, 1)) return hit;
    }
    return nullptr;
}

void RunReads(const std::shared_ptr<const JsonValue>& doc, std::vector<PendingRead>& reads,
              const std::vector<std::shared_ptr<SceneObject>>& roots, bool fromTemplate) {
    // roots is captured by value, so the resolver stays valid in a FieldReader that a component
    // keeps after this call.
    auto resolve = [roots, fromTemplate](std::string_view path) {
        return FindByPath(roots, path, fromTemplate);
    };
    for (auto& r : reads) {
        if (!r.registration.reader) continue;
        auto impl = std::make_shared<FieldReader::Impl>();
        impl->document = doc;
        impl->node = r.fields;
        impl->resolve = resolve;
        FieldReader reader(impl);
        World::Guard([&] { r.registration.reader(*r.component, reader); });
    }
}

}  // namespace

namespace detail {

std::shared_ptr<const SceneDocument> ParseScene(std::string_view text, std::string* error) {
    auto json =
        std::make_shared<JsonValue>(JsonValue::parse(text.begin(), text.end(), nullptr, false));
    // With exceptions turned off, parse reports a syntax error through a discarded value.
    if (json->is_discarded()) {
        if (error) *error = "the scene is not valid JSON";
        return nullptr;
    }
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        if (error) *error = "a scene needs an \"objects\" list";
        return nullptr;
    }
    // The whole document is checked before any object is built, so one bad object refuses the
    // scene and leaves nothing half made.
    for (const auto& o : (*json)["objects"]) {
        std::string where = NameForMessage(o);
        if (!ValidateObject(o, where, error)) return nullptr;
    }
    auto doc = std::make_shared<SceneDocument>();
    doc->json = std::move(json);
    return doc;
}

// Expects a document from ParseScene: the "objects" lookup on a const value requires the key to
// exist.
std::vector<std::shared_ptr<SceneObject>> BuildScene(const SceneDocument& doc, int sceneHandle) {
    std::vector<PendingRead> reads;
    std::vector<std::shared_ptr<SceneObject>> roots;
    for (const auto& o : (*doc.json)["objects"]) roots.push_back(BuildObject(o, reads));
    // Reads run before the roots are added to the world, so components have their field values by
    // the time they enter the scene.
    RunReads(doc.json, reads, roots, false);
    auto& w = World::Get();
    for (auto& root : roots) w.AddRoot(sceneHandle, root);
    return roots;
}

}  // namespace detail

std::shared_ptr<SceneObject> TemplateFromJson(std::string_view text, std::string* error) {
    auto json =
        std::make_shared<JsonValue>(JsonValue::parse(text.begin(), text.end(), nullptr, false));
    if (json->is_discarded()) {
        if (error) *error = "the template is not valid JSON";
        return nullptr;
    }
    std::string where = NameForMessage(*json);
    if (!ValidateObject(*json, where, error)) return nullptr;
    std::vector<PendingRead> reads;
    auto root = BuildObject(*json, reads);
    // The queue points into json, which this function holds until the reads are done. The flag
    // makes paths start at the template's root.
    RunReads(json, reads, {root}, true);
    return root;
}

}  // namespace engine
