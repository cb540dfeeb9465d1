/*
 * Implements JSONObject as a handle on a node inside an immutable nlohmann ordered_json tree.
 * Parse and the factories build a tree and hand it to Access::Own; the readers reach it through
 * Access::Of, which supplies a shared null tree for an empty handle. Elements and members come
 * from Access::Inside, which shares the parent's tree instead of copying it. Asking a value for
 * content of another kind gives an empty or zero answer, except indexing, which throws.
 */
#include "platform/json/json_object.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/runtime/exception.h"

namespace json {

// Member order is kept as written: payload text read and written back keeps its shape.
using Tree = nlohmann::ordered_json;

// The handle stores its node as a void pointer, so the cast in Of is valid only while Own and
// Inside store nothing but Tree nodes.
struct JSONObject::Access {
    static const Tree& Of(const JSONObject& o) {
        static const Tree null;
        return o.node_ ? *static_cast<const Tree*>(o.node_.get()) : null;
    }
    static JSONObject Own(Tree value) {
        // Null is kept as an empty node_ and needs no allocation; Inside does the same for null
        // elements.
        if (value.is_null()) return JSONObject();
        return JSONObject(std::make_shared<const Tree>(std::move(value)));
    }
    // A view of a node inside o's tree that keeps the whole tree alive.
    static JSONObject Inside(const JSONObject& o, const Tree& node) {
        if (node.is_null()) return JSONObject();
        // The aliasing constructor points at the child but shares the parent's reference count, so
        // the child outlives the parent handle.
        return JSONObject(std::shared_ptr<const void>(o.node_, &node));
    }
};

namespace {

// Nesting depth of JSON text, counted over brackets outside strings; stops early once past limit.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so the quote in \" does not end the string and
                // brackets after it are still ignored.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With a limit of 128 the scan ends at the 129th open level, whatever length of text
            // follows.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "NULL";
        case Kind::String:
            return "STRING";
        case Kind::Number:
            return "NUMBER";
        case Kind::Object:
            return "OBJECT";
        case Kind::Array:
            return "ARRAY";
        case Kind::Bool:
            return "BOOL";
        case Kind::Baked:
            return "BAKED";
    }
    return "NULL";
}

JSONObject::JSONObject() = default;

JSONObject JSONObject::Parse(std::string_view text) {
    if (IsBlank(text)) return JSONObject();
    // Has to run before the parse, so that no tree deeper than the limit is ever built.
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
        runtime::Throw("System.FormatException",
                       "JSON text nests deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // The library's base exception also covers numbers too large for a double, such as 1e999, so
    // these become a FormatException too.
    try {
        return Access::Own(Tree::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::exception& e) {
        runtime::Throw("System.FormatException", std::string("Invalid JSON text: ") + e.what());
    }
}

JSONObject JSONObject::String(std::string text) {
    return Access::Own(Tree(std::move(text)));
}
// NaN and the infinities are accepted and have kind Number, but ToString writes them as null.
JSONObject JSONObject::Number(double value) {
    return Access::Own(Tree(value));
}
JSONObject JSONObject::Number(int64_t value) {
    return Access::Own(Tree(value));
}
JSONObject JSONObject::Bool(bool value) {
    return Access::Own(Tree(value));
}

// Copies each element's tree into the new one, so the result shares nothing with its inputs; a
// null handle becomes a null element.
JSONObject JSONObject::Array(const std::vector<JSONObject>& elements) {
    Tree t = Tree::array();
    for (const auto& e : elements) t.push_back(Access::Of(e));
    return Access::Own(std::move(t));
}

JSONObject JSONObject::Object(const std::vector<std::pair<std::string, JSONObject>>& members) {
    Tree t = Tree::object();
    // A repeated key overwrites the value but keeps its first position: a=1, b=2, a=3 gives
    // {"a":3,"b":2}.
    for (const auto& [key, value] : members) t[key] = Access::Of(value);
    return Access::Own(std::move(t));
}

// Folds the library's three number storage types into Number; IsInteger and UInt64 tell them apart
// again. Baked is never returned.
Kind JSONObject::kind() const {
    const Tree& t = Access::Of(*this);
    switch (t.type()) {
        case nlohmann::json::value_t::string:
            return Kind::String;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return Kind::Number;
        case nlohmann::json::value_t::object:
            return Kind::Object;
        case nlohmann::json::value_t::array:
            return Kind::Array;
        case nlohmann::json::value_t::boolean:
            return Kind::Bool;
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            return Kind::Null;
    }
    return Kind::Null;
}

size_t JSONObject::Count() const {
    const Tree& t = Access::Of(*this);
    // The library reports size 1 for a string, number or bool, hence the test for a container
    // first.
    return t.is_array() || t.is_object() ? t.size() : 0;
}

JSONObject JSONObject::operator[](size_t i) const {
    const Tree& t = Access::Of(*this);
    if (!t.is_array() || i >= t.size()) {
        runtime::Throw("System.ArgumentOutOfRangeException",
                       "Index " + std::to_string(i) + " is outside the JSON array of " +
                           std::to_string(Count()) + " elements");
    }
    return Access::Inside(*this, t[i]);
}

// A member that is present with a null value gives an engaged optional holding the null value, so
// HasField is true for it.
std::optional<JSONObject> JSONObject::Member(std::string_view key) const {
    const Tree& t = Access::Of(*this);
    if (!t.is_object()) return std::nullopt;
    auto it = t.find(key);
    if (it == t.end()) return std::nullopt;
    return Access::Inside(*this, *it);
}

std::vector<std::string> JSONObject::Keys() const {
    std::vector<std::string> keys;
    const Tree& t = Access::Of(*this);
    if (t.is_object()) {
        for (const auto& item : t.items()) keys.push_back(item.key());
    }
    return keys;
}

std::string JSONObject::str() const {
    const Tree& t = Access::Of(*this);
    // The test comes first because get throws on a value of another type.
    return t.is_string() ? t.get<std::string>() : std::string();
}

bool JSONObject::IsInteger() const {
    const Tree& t = Access::Of(*this);
    // The parser stores non-negative integers as unsigned. 9223372036854775807 passes here, while
    // 9223372036854775808 does not and JsonMapper treats it as Double input. Integers beyond 64
    // unsigned bits are parsed as floating point and fail the last test.
    if (t.is_number_unsigned()) return t.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
    return t.is_number_integer();
}

// Lets JsonMapper read a uint64_t above INT64_MAX exactly, where n() would round it.
std::optional<uint64_t> JSONObject::UInt64() const {
    const Tree& t = Access::Of(*this);
    if (t.is_number_unsigned()) return t.get<uint64_t>();
    if (t.is_number_integer() && t.get<int64_t>() >= 0)
        return static_cast<uint64_t>(t.get<int64_t>());
    return std::nullopt;
}

double JSONObject::n() const {
    const Tree& t = Access::Of(*this);
    // Integers beyond 2^53 may be rounded: 9007199254740993 gives 9007199254740992.
    return t.is_number() ? t.get<double>() : 0.0;
}

int64_t JSONObject::i() const {
    const Tree& t = Access::Of(*this);
    if (t.is_number_integer()) return t.get<int64_t>();
    if (t.is_number_float()) {
        const double d = t.get<double>();
        // Casting a double outside the int64_t range is undefined, so large values saturate: 1e19
        // gives INT64_MAX. The negated test also catches NaN, which gives 0.
        if (!(d > -9.2e18 && d < 9.2e18)) return d > 0 ? INT64_MAX : (d < 0 ? INT64_MIN : 0);
        return static_cast<int64_t>(d);
    }
    return 0;
}

bool JSONObject::b() const {
    const Tree& t = Access::Of(*this);
    return t.is_boolean() && t.get<bool>();
}

std::string JSONObject::ToString() const {
    // The replace handler matters because the default one throws on invalid UTF-8, which String
    // accepts unchecked.
    return Access::Of(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Compares whole trees by content, not by handle; numbers compare by value, so 1 equals 1.0.
bool operator==(const JSONObject& a, const JSONObject& b) {
    return JSONObject::Access::Of(a) == JSONObject::Access::Of(b);
}

}  // namespace json
