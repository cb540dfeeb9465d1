// The protected flag: holds one flag only in a hidden form and checks that form on every read.
// A read that finds the form altered from outside calls the detection callback (AntiCheatHelper)
// and goes on with the flag the altered form yields. Copies stay valid; a default value holds
// false and passes its check. No locks; values may be made on any thread.
//
// Hidden form: a non-zero random key, the flag's word masked with a word derived from the key,
// and a check word (a digest of key and flag), as the protected numbers keep theirs.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/object.h"
#include "protected_values/QnValue.h"

namespace Quarn::AntiCheat {

class QnBool {
public:
    static constexpr size_t kFieldCount = 3;
    using Fields = std::array<int32_t, kFieldCount>;

    constexpr QnBool() noexcept = default;
    // Only a real bool: a pointer or a number does not turn into a flag silently.
    template <typename B>
    requires std::same_as<B, bool> QnBool(B value) { Store(value); }
    // True exactly for the text "True" (case-sensitive); any other text, or none (nullptr),
    // holds false. Nothing is logged.
    explicit QnBool(std::string_view text) { Store(text == "True"); }
    explicit QnBool(const char* text) { Store(text && std::string_view(text) == "True"); }
    explicit QnBool(const std::string& text) : QnBool(std::string_view(text)) {}

    // The checked read.
    operator bool() const { return Read(); }

    friend bool operator==(const QnBool& a, const QnBool& b) {
        bool x = a.Read();
        bool y = b.Read();
        return x == y;
    }
    friend bool operator==(const QnBool& a, bool b) { return a.Read() == b; }
    bool operator!() const { return !Read(); }

    // "True" or "False".
    std::string ToString() const { return Read() ? "True" : "False"; }
    int32_t GetHashCode() const { return Read() ? 1 : 0; }
    // A boxed QnBool: the flags compared; any other object, null included: the flag compared
    // with false.
    bool Equals(const runtime::Object& obj) const { return Equals(obj.get()); }
    bool Equals(const runtime::IObject* obj) const;
    static std::string TypeName() { return "Quarn.AntiCheat.QnBool"; }

    // The hidden form as it is, for code that stores values field by field.
    Fields RawFields() const {
        return {static_cast<int32_t>(key_), static_cast<int32_t>(hidden_),
                static_cast<int32_t>(check_)};
    }
    static QnBool FromRawFields(const Fields& f) {
        QnBool v;
        v.key_ = static_cast<uint32_t>(f[0]);
        v.hidden_ = static_cast<uint32_t>(f[1]);
        v.check_ = static_cast<uint32_t>(f[2]);
        return v;
    }

private:
    void Store(bool value);
    bool Read() const;

    uint32_t key_ = 0;
    uint32_t hidden_ = 0;
    uint32_t check_ = 0;
};

inline runtime::Object Box(const QnBool& value) {
    return std::make_shared<QnBox<QnBool>>(value);
}

}  // namespace Quarn::AntiCheat
