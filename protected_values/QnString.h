// The protected text: holds one text, or no text, only in encrypted form. Every store encrypts
// with the start-up component's key (InitQuarn::Instance()->key); every read decrypts with the
// key current at that moment and checks the result against a salted digest kept beside it. A
// read that cannot decrypt a stored text (the key changed, the cipher text was altered) or whose
// text does not match the digest calls the detection callback (AntiCheatHelper); a value nobody
// altered reads back exactly and never reports.
//
// Storing or reading while there is no start-up component throws
// System.NullReferenceException. Encryption and decryption failures are written by CryptoMgr's
// error line; a value holding no text writes one such line on each store and read.
//
// Main thread only: the key is read without a lock.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/object.h"

namespace Quarn::AntiCheat {

class QnString {
public:
    using Text = std::optional<std::string>;

    // Holds no text (nothing is encrypted until a text is stored).
    QnString() = default;
    QnString(std::string_view val) { Store(Text(std::string(val))); }
    QnString(const std::string& val) { Store(Text(val)); }
    // nullptr: no text.
    QnString(const char* val) { Store(val ? Text(val) : Text()); }
    QnString(const Text& val) { Store(val); }
    QnString(std::nullopt_t) { Store(Text()); }

    // The checked read; nullopt for no text.
    operator Text() const { return Read(); }

    // The texts compared character by character; two values holding no text are equal.
    friend bool operator==(const QnString& a, const QnString& b) {
        Text x = a.Read();
        Text y = b.Read();
        return x == y;
    }
    // The left text followed by the right one; a missing text counts as empty.
    friend QnString operator+(const QnString& a, const QnString& b) {
        Text x = a.Read();
        Text y = b.Read();
        return QnString(x.value_or("") + y.value_or(""));
    }
    template <typename S>
    requires std::convertible_to<const S&, std::string_view>
    friend QnString operator+(const QnString& a, const S& b) {
        Text x = a.Read();
        std::string_view y = b;
        return QnString(x.value_or("").append(y));
    }
    friend QnString operator+(const QnString& a, const char* b) {
        return a + std::string_view(b ? b : "");
    }

    // The text itself (nullopt for no text).
    Text ToString() const { return Read(); }
    // The hash of the text; 0 for no text.
    int32_t GetHashCode() const;
    // A boxed QnString: the texts compared; false for any other object.
    bool Equals(const runtime::Object& obj) const { return Equals(obj.get()); }
    bool Equals(const runtime::IObject* obj) const;
    static std::string TypeName() { return "Quarn.AntiCheat.QnString"; }

private:
    void Store(const Text& val);
    Text Read() const;

    Text encrypted_;       // Base64 cipher text; none when nothing could be stored
    uint32_t salt_ = 0;    // drawn per store
    uint32_t digest_ = 0;  // of salt and plain text
};

// A QnString as a runtime object; its ToString gives the text (empty for none).
runtime::Object Box(const QnString& value);

}  // namespace Quarn::AntiCheat
