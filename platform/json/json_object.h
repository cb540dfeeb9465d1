// The JSON object tree that carries Socket.IO payloads: values built from text or from parts,
// written back as compact text, and read by kind, element, member and string text.
// A JSONObject is an immutable value with shared ownership of its tree: copies are cheap, an
// element or member shares its parent's tree, and any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

// The kinds as the client's messages name them (see KindName).
enum class Kind : int { Null, String, Number, Object, Array, Bool, Baked };

// "NULL", "STRING", "NUMBER", "OBJECT", "ARRAY", "BOOL", "BAKED".
const char* KindName(Kind kind);

class JSONObject {
public:
    // Nesting deeper than this is refused by Parse (the tree is read and written recursively).
    static constexpr int kMaxDepth = 128;

    // The null value.
    JSONObject();

    // Builds a value from JSON text. An empty (or all-blank) text gives the null value. Throws
    // runtime::ManagedError (System.FormatException) for text that is not JSON or nests deeper
    // than kMaxDepth.
    static JSONObject Parse(std::string_view text);

    static JSONObject Null() { return JSONObject(); }
    static JSONObject String(std::string text);
    static JSONObject Number(double value);
    static JSONObject Number(int64_t value);
    static JSONObject Bool(bool value);
    static JSONObject Array(const std::vector<JSONObject>& elements);
    static JSONObject Object(const std::vector<std::pair<std::string, JSONObject>>& members);

    Kind kind() const;
    bool IsNull() const { return kind() == Kind::Null; }

    // Elements of an array, members of an object; 0 for the other kinds.
    size_t Count() const;
    // Element i of an array; throws runtime::ManagedError (System.ArgumentOutOfRangeException)
    // when the value is not an array or i is out of range.
    JSONObject operator[](size_t i) const;
    // Member key of an object; nullopt when absent or when the value is not an object.
    std::optional<JSONObject> Member(std::string_view key) const;
    bool HasField(std::string_view key) const { return Member(key).has_value(); }
    // Member keys of an object, in the tree's order.
    std::vector<std::string> Keys() const;

    // The text of a string value; "" for the other kinds.
    std::string str() const;
    // Whether a number value was written without fraction or exponent and fits a 64-bit signed
    // integer (so i() gives it exactly); false for the other kinds.
    bool IsInteger() const;
    // A non-negative number written without fraction or exponent that fits 64 unsigned bits;
    // nullopt otherwise.
    std::optional<uint64_t> UInt64() const;
    // The number of a number value; 0 for the other kinds.
    double n() const;
    // Integer view of a number value (truncated); 0 for the other kinds.
    int64_t i() const;
    // The flag of a bool value; false for the other kinds.
    bool b() const;

    // Compact JSON text ("null" for the null value). Invalid UTF-8 in strings is written as the
    // replacement character.
    std::string ToString() const;

    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    struct Access;  // json_object.cpp's bridge to the tree
    // Points at this value's node inside a tree and shares ownership of the whole tree; empty
    // for the null value.
    explicit JSONObject(std::shared_ptr<const void> node) : node_(std::move(node)) {}
    std::shared_ptr<const void> node_;
};

}  // namespace json
