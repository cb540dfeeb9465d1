// The JSON mapper: writes values as JSON text and reads them back, with process-wide tables of
// exporters (per type) and importers (per kind of JSON input and type) that programs register to
// give their own types a JSON form or to replace the mapper's own form of a type.
//
// Selection: before writing a value of type T the mapper looks for T's exporter, before reading a
// T from a JSON value it looks for the importer of (the value's input kind, T); a registered one
// always wins, everywhere a T occurs (top level, list element, map member). Registering again for
// the same key replaces the earlier entry.
//
// The mapper's own forms, used when nothing is registered: bool, the integer kinds, float and
// double (JSON numbers; a non-finite number is written as null, which JSON can carry), std::string
// and char16_t (JSON strings; a char is one character, else System.FormatException),
// std::optional<U> and std::shared_ptr<U> (null for none, else U's form; a shared pointer's own
// type needs an exporter or importer), std::vector<U> (array) and std::map<std::string, U>
// (object). Reading checks kinds and ranges: a value of another kind or out of the target's range
// is System.InvalidCastException or System.OverflowException, bad JSON text System.FormatException,
// a type with neither form System.NotSupportedException.
//
// Input kinds: a JSON string is String; a number written without fraction or exponent that fits
// 64 bits is Long, any other number Double; true and false are Bool.
//
// Threads: the tables are locked; any thread may register, write and read.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/json/json_object.h"
#include "platform/runtime/number_text.h"

namespace json {

// The kinds of JSON input an importer is registered for, with the value it receives.
enum class JsonInput { String, Double, Long, Bool };

template <typename J>
constexpr JsonInput InputKindOf() {
    if constexpr (std::is_same_v<J, std::string>) {
        return JsonInput::String;
    } else if constexpr (std::is_same_v<J, double>) {
        return JsonInput::Double;
    } else if constexpr (std::is_same_v<J, int64_t>) {
        return JsonInput::Long;
    } else {
        static_assert(std::is_same_v<J, bool>,
                      "importers take std::string, double, int64_t or bool");
        return JsonInput::Bool;
    }
}

// The float nearest to a double: an infinity beyond the float range (where a plain conversion
// is undefined), NaN for NaN.
inline float NearestFloat(double d) {
    constexpr double kOverflow = 3.4028235677973366e38;  // FLT_MAX plus half its last step
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// Builds compact JSON text. Values go at the top level (one), into an array, or into an object
// after their property name; misuse is System.InvalidOperationException.
class JsonWriter {
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void Write(std::string_view text);
    void Write(const char* text) { Write(std::string_view(text)); }
    // The shortest text that reads back as the same double; null for NaN and the infinities.
    void Write(double value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(bool value);
    void WriteNull();
    void WriteArrayStart();
    void WriteArrayEnd();
    void WriteObjectStart();
    void WritePropertyName(std::string_view name);
    void WriteObjectEnd();

    // Values written so far at the current level (used to check that an exporter wrote one).
    size_t ValuesAtLevel() const;
    // Arrays and objects open (0 at the top level).
    size_t Depth() const;
    // The text; System.InvalidOperationException while an array or object is still open or
    // nothing was written.
    std::string ToString() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

class JsonMapper {
public:
    template <typename T>
    using Exporter = std::function<void(const T& value, JsonWriter& writer)>;
    template <typename J, typename T>
    using Importer = std::function<T(const J& input)>;

    // The exporter must write exactly one value; else the write fails with
    // System.InvalidOperationException.
    template <typename T>
    static void RegisterExporter(Exporter<T> exporter) {
        SetExporter(typeid(T), [exporter = std::move(exporter)](const void* v, JsonWriter& w) {
            exporter(*static_cast<const T*>(v), w);
        });
    }
    template <typename J, typename T>
    static void RegisterImporter(Importer<J, T> importer) {
        SetImporter(InputKindOf<J>(), typeid(T),
                    [importer = std::move(importer)](const void* input, void* out) {
                        static_cast<std::optional<T>*>(out)->emplace(
                            importer(*static_cast<const J*>(input)));
                    });
    }
    // Empties both tables (for tests and a fresh start).
    static void UnregisterAll();

    template <typename T>
    static std::string ToJson(const T& value) {
        JsonWriter writer;
        Write(value, writer);
        return writer.ToString();
    }
    template <typename T>
    static void Write(const T& value, JsonWriter& writer);

    template <typename T>
    static T ToObject(std::string_view text) {
        return Read<T>(JSONObject::Parse(text));
    }
    template <typename T>
    static T Read(const JSONObject& value);

private:
    using ErasedExporter = std::function<void(const void*, JsonWriter&)>;
    using ErasedImporter = std::function<void(const void*, void*)>;
    static void SetExporter(std::type_index type, ErasedExporter exporter);
    static void SetImporter(JsonInput input, std::type_index type, ErasedImporter importer);
    // Copies of the entries (empty when none), so they run outside the lock.
    static ErasedExporter FindExporter(std::type_index type);
    static ErasedImporter FindImporter(JsonInput input, std::type_index type);
    static void RunExporter(const ErasedExporter& exporter, const void* value, JsonWriter& writer);

    [[noreturn]] static void Fail(const char* typeName, const std::string& message);
    [[noreturn]] static void WrongKind(const JSONObject& value, const std::string& target);
    [[noreturn]] static void NotSupported(const std::string& target, const char* what);
    static std::string TargetName(std::type_index type);

    template <typename T>
    struct Forms;
};

// --- the mapper's own forms ------------------------------------------------------------------

template <typename T>
struct JsonMapper::Forms {
    static constexpr bool kKnown = false;
};
template <>
struct JsonMapper::Forms<bool> {
    static constexpr bool kKnown = true;
    static void Write(bool v, JsonWriter& w) { w.Write(v); }
    static bool Read(const JSONObject& j) {
        if (j.kind() != Kind::Bool) JsonMapper::WrongKind(j, "bool");
        return j.b();
    }
};
template <>
struct JsonMapper::Forms<std::string> {
    static constexpr bool kKnown = true;
    static void Write(const std::string& v, JsonWriter& w) { w.Write(std::string_view(v)); }
    static std::string Read(const JSONObject& j) {
        if (j.kind() != Kind::String) JsonMapper::WrongKind(j, "string");
        return j.str();
    }
};
// A UTF-16 unit as a JSON string of that one character.
template <>
struct JsonMapper::Forms<char16_t> {
    static constexpr bool kKnown = true;
    static void Write(char16_t v, JsonWriter& w) { w.Write(runtime::ToText(v)); }
    static char16_t Read(const JSONObject& j) {
        if (j.kind() != Kind::String) JsonMapper::WrongKind(j, "char");
        return runtime::ParseChar(j.str());
    }
};
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t> &&
         !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char32_t> &&
         !std::is_same_v<T, wchar_t>) struct JsonMapper::Forms<T> {
    static constexpr bool kKnown = true;
    static void Write(T v, JsonWriter& w) {
        if constexpr (std::is_signed_v<T>) {
            w.Write(static_cast<int64_t>(v));
        } else {
            w.Write(static_cast<uint64_t>(v));
        }
    }
    static T Read(const JSONObject& j) {
        if (j.kind() != Kind::Number) JsonMapper::WrongKind(j, "integer");
        if (j.IsInteger()) {
            int64_t n = j.i();
            if (!std::in_range<T>(n))
                JsonMapper::Fail("System.OverflowException", "JSON number out of range");
            return static_cast<T>(n);
        }
        if constexpr (std::is_same_v<T, uint64_t>) {
            if (auto u = j.UInt64()) return *u;
        }
        double d = j.n();
        if (d == std::floor(d))
            JsonMapper::Fail("System.OverflowException", "JSON number out of range");
        JsonMapper::WrongKind(j, "integer");
    }
};
template <typename T>
requires std::is_floating_point_v<T>
struct JsonMapper::Forms<T> {
    static constexpr bool kKnown = true;
    static void Write(T v, JsonWriter& w) { w.Write(static_cast<double>(v)); }
    static T Read(const JSONObject& j) {
        if (j.kind() == Kind::Null) {
            // What a non-finite number was written as.
            return std::numeric_limits<T>::quiet_NaN();
        }
        if (j.kind() != Kind::Number) JsonMapper::WrongKind(j, "number");
        double d = j.IsInteger() ? static_cast<double>(j.i()) : j.n();
        if constexpr (std::is_same_v<T, float>) {
            return NearestFloat(d);
        } else {
            return static_cast<T>(d);
        }
    }
};
template <typename U>
struct JsonMapper::Forms<std::optional<U>> {
    static constexpr bool kKnown = true;
    static void Write(const std::optional<U>& v, JsonWriter& w) {
        if (v) {
            JsonMapper::Write(*v, w);
        } else {
            w.WriteNull();
        }
    }
    static std::optional<U> Read(const JSONObject& j) {
        if (j.IsNull()) return std::nullopt;
        return JsonMapper::Read<U>(j);
    }
};
template <typename U>
struct JsonMapper::Forms<std::vector<U>> {
    static constexpr bool kKnown = true;
    static void Write(const std::vector<U>& v, JsonWriter& w) {
        w.WriteArrayStart();
        for (const auto& e : v) JsonMapper::Write(e, w);
        w.WriteArrayEnd();
    }
    static std::vector<U> Read(const JSONObject& j) {
        if (j.kind() != Kind::Array) JsonMapper::WrongKind(j, "array");
        std::vector<U> out;
        out.reserve(j.Count());
        for (size_t i = 0; i < j.Count(); ++i) out.push_back(JsonMapper::Read<U>(j[i]));
        return out;
    }
};
template <typename U>
struct JsonMapper::Forms<std::map<std::string, U>> {
    static constexpr bool kKnown = true;
    static void Write(const std::map<std::string, U>& v, JsonWriter& w) {
        w.WriteObjectStart();
        for (const auto& [key, e] : v) {
            w.WritePropertyName(key);
            JsonMapper::Write(e, w);
        }
        w.WriteObjectEnd();
    }
    static std::map<std::string, U> Read(const JSONObject& j) {
        if (j.kind() != Kind::Object) JsonMapper::WrongKind(j, "object");
        std::map<std::string, U> out;
        for (const auto& key : j.Keys())
            out.insert_or_assign(key, JsonMapper::Read<U>(*j.Member(key)));
        return out;
    }
};

namespace detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
}  // namespace detail

template <typename T>
void JsonMapper::Write(const T& value, JsonWriter& writer) {
    if constexpr (detail::IsSharedPtr<T>::value) {
        if (!value) {
            writer.WriteNull();
            return;
        }
    }
    if (auto exporter = FindExporter(typeid(T))) {
        RunExporter(exporter, &value, writer);
        return;
    }
    if constexpr (Forms<T>::kKnown) {
        Forms<T>::Write(value, writer);
    } else {
        NotSupported(TargetName(typeid(T)), "no exporter");
    }
}

template <typename T>
T JsonMapper::Read(const JSONObject& value) {
    std::optional<JsonInput> input;
    switch (value.kind()) {
        case Kind::String:
            input = JsonInput::String;
            break;
        case Kind::Number:
            input = value.IsInteger() ? JsonInput::Long : JsonInput::Double;
            break;
        case Kind::Bool:
            input = JsonInput::Bool;
            break;
        default:
            break;
    }
    if (input) {
        if (auto importer = FindImporter(*input, typeid(T))) {
            std::optional<T> out;
            switch (*input) {
                case JsonInput::String: {
                    std::string s = value.str();
                    importer(&s, &out);
                    break;
                }
                case JsonInput::Double: {
                    double d = value.n();
                    importer(&d, &out);
                    break;
                }
                case JsonInput::Long: {
                    int64_t n = value.i();
                    importer(&n, &out);
                    break;
                }
                case JsonInput::Bool: {
                    bool b = value.b();
                    importer(&b, &out);
                    break;
                }
            }
            return std::move(*out);
        }
    }
    if constexpr (detail::IsSharedPtr<T>::value) {
        if (value.IsNull()) return nullptr;
        NotSupported(TargetName(typeid(T)), "no importer for this kind of JSON value");
    } else if constexpr (Forms<T>::kKnown) {
        return Forms<T>::Read(value);
    } else {
        NotSupported(TargetName(typeid(T)), "no importer");
    }
}

}  // namespace json
