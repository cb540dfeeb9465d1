#include "platform/json/json_mapper.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/exception.h"

namespace json {

namespace {

[[noreturn]] void Misuse(const std::string& message) {
    runtime::Throw("System.InvalidOperationException", message);
}

struct Tables {
    std::shared_mutex lock;
    std::unordered_map<std::type_index, std::function<void(const void*, JsonWriter&)>> exporters;
    std::map<std::pair<JsonInput, std::type_index>, std::function<void(const void*, void*)>>
        importers;
};

Tables& TheTables() {
    static Tables tables;
    return tables;
}

}  // namespace

// --- writer ----------------------------------------------------------------------------------

struct JsonWriter::State {
    enum class Level { Top, Array, Object };
    struct Frame {
        Level level;
        size_t values = 0;
        bool nameWritten = false;  // objects: a property name waits for its value
    };
    std::string text;
    std::vector<Frame> frames{Frame{Level::Top}};

    // Writes the separator a new value needs and counts it.
    void BeginValue() {
        Frame& f = frames.back();
        switch (f.level) {
            case Level::Top:
                if (f.values > 0) Misuse("A JSON text holds one value");
                break;
            case Level::Array:
                if (f.values > 0) text += ',';
                break;
            case Level::Object:
                if (!f.nameWritten) Misuse("A value inside a JSON object needs a property name");
                f.nameWritten = false;
                break;
        }
        ++f.values;
    }
};

JsonWriter::JsonWriter() : state_(std::make_unique<State>()) {}
JsonWriter::~JsonWriter() = default;

void JsonWriter::Write(std::string_view text) {
    state_->BeginValue();
    state_->text += nlohmann::json(std::string(text))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonWriter::Write(double value) {
    if (!std::isfinite(value)) {
        WriteNull();
        return;
    }
    state_->BeginValue();
    state_->text += nlohmann::json(value).dump();
}

void JsonWriter::Write(int64_t value) {
    state_->BeginValue();
    state_->text += std::to_string(value);
}

void JsonWriter::Write(uint64_t value) {
    state_->BeginValue();
    state_->text += std::to_string(value);
}

void JsonWriter::Write(bool value) {
    state_->BeginValue();
    state_->text += value ? "true" : "false";
}

void JsonWriter::WriteNull() {
    state_->BeginValue();
    state_->text += "null";
}

void JsonWriter::WriteArrayStart() {
    if (state_->frames.size() > JSONObject::kMaxDepth) Misuse("JSON nesting too deep");
    state_->BeginValue();
    state_->text += '[';
    state_->frames.push_back({State::Level::Array});
}

void JsonWriter::WriteArrayEnd() {
    if (state_->frames.back().level != State::Level::Array) Misuse("No JSON array is open");
    state_->frames.pop_back();
    state_->text += ']';
}

void JsonWriter::WriteObjectStart() {
    if (state_->frames.size() > JSONObject::kMaxDepth) Misuse("JSON nesting too deep");
    state_->BeginValue();
    state_->text += '{';
    state_->frames.push_back({State::Level::Object});
}

void JsonWriter::WritePropertyName(std::string_view name) {
    State::Frame& f = state_->frames.back();
    if (f.level != State::Level::Object) Misuse("A property name needs an open JSON object");
    if (f.nameWritten) Misuse("A property name is already waiting for its value");
    if (f.values > 0) state_->text += ',';
    state_->text += nlohmann::json(std::string(name))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    state_->text += ':';
    f.nameWritten = true;
}

void JsonWriter::WriteObjectEnd() {
    const State::Frame& f = state_->frames.back();
    if (f.level != State::Level::Object) Misuse("No JSON object is open");
    if (f.nameWritten) Misuse("A property name is still waiting for its value");
    state_->frames.pop_back();
    state_->text += '}';
}

size_t JsonWriter::ValuesAtLevel() const {
    return state_->frames.back().values;
}
size_t JsonWriter::Depth() const {
    return state_->frames.size() - 1;
}

std::string JsonWriter::ToString() const {
    if (state_->frames.size() != 1) Misuse("A JSON array or object is still open");
    if (state_->frames.back().values == 0) Misuse("Nothing was written");
    return state_->text;
}

// --- mapper ----------------------------------------------------------------------------------

void JsonMapper::SetExporter(std::type_index type, ErasedExporter exporter) {
    Tables& t = TheTables();
    std::unique_lock lock(t.lock);
    t.exporters.insert_or_assign(type, std::move(exporter));
}

void JsonMapper::SetImporter(JsonInput input, std::type_index type, ErasedImporter importer) {
    Tables& t = TheTables();
    std::unique_lock lock(t.lock);
    t.importers.insert_or_assign({input, type}, std::move(importer));
}

void JsonMapper::UnregisterAll() {
    Tables& t = TheTables();
    std::unique_lock lock(t.lock);
    t.exporters.clear();
    t.importers.clear();
}

JsonMapper::ErasedExporter JsonMapper::FindExporter(std::type_index type) {
    Tables& t = TheTables();
    std::shared_lock lock(t.lock);
    auto it = t.exporters.find(type);
    return it == t.exporters.end() ? ErasedExporter() : it->second;
}

JsonMapper::ErasedImporter JsonMapper::FindImporter(JsonInput input, std::type_index type) {
    Tables& t = TheTables();
    std::shared_lock lock(t.lock);
    auto it = t.importers.find({input, type});
    return it == t.importers.end() ? ErasedImporter() : it->second;
}

void JsonMapper::RunExporter(const ErasedExporter& exporter, const void* value,
                             JsonWriter& writer) {
    const size_t depth = writer.Depth();
    const size_t before = writer.ValuesAtLevel();
    exporter(value, writer);
    if (writer.Depth() != depth || writer.ValuesAtLevel() != before + 1)
        Misuse("An exporter must write exactly one JSON value");
}

void JsonMapper::Fail(const char* typeName, const std::string& message) {
    runtime::Throw(typeName, message);
}

void JsonMapper::WrongKind(const JSONObject& value, const std::string& target) {
    runtime::Throw(
        "System.InvalidCastException",
        std::string("Can't read a JSON ") + KindName(value.kind()) + " value as " + target);
}

void JsonMapper::NotSupported(const std::string& target, const char* what) {
    runtime::Throw("System.NotSupportedException",
                   "The JSON mapper has " + std::string(what) + " for " + target);
}

std::string JsonMapper::TargetName(std::type_index type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);  // NOLINT: the demangler's buffer comes from malloc
    return out;
}

}  // namespace json
