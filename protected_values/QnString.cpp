/*
 * Keeps a text as cipher text plus a salted digest and turns it back on demand. Store sets salt,
 * cipher text and digest together, and the hash, the comparison and the boxed text each go through
 * Read, so each decrypts afresh. Both fetch the key first: without a start-up component they throw
 * before a field changes or a line is logged.
 */
#include "protected_values/QnString.h"

#include <functional>

#include "host/core/CryptoMgr.h"
#include "host/core/InitQuarn.h"
#include "host/core/Log.h"
#include "platform/runtime/exception.h"
#include "protected_values/AntiCheatHelper.h"
#include "protected_values/QnValue.h"

namespace Quarn::AntiCheat {

namespace {

const std::string& CurrentKey() {
    auto init = InitQuarn::Instance();
    if (!init) {
        runtime::Throw("System.NullReferenceException",
                       "Object reference not set to an instance of an object.");
    }
    return init->key;
}

// What encrypting or decrypting no text writes: the argument error, through the same error line
// as every other failure of the crypto helpers.
void LogNoText() {
    try {
        // Thrown only to be caught just below, so the error is printed and the caller carries on.
        runtime::Throw("System.ArgumentNullException", "Value cannot be null.\nParameter name: s");
    } catch (...) {
        Core::Log::PrintError(runtime::FromCurrentException());
    }
}

// Store passes a fresh salt, while GetHashCode passes 0 so that equal texts hash alike in
// different values. Bytes are taken as unsigned, which keeps the result independent of the
// signedness of char.
uint32_t TextDigest(uint32_t salt, std::string_view text) {
    uint32_t h = detail::Mix(salt ^ 0x811C9DC5u);
    for (unsigned char c : text) h = (h ^ c) * 0x01000193u;
    return detail::Mix(h ^ static_cast<uint32_t>(text.size()));
}

class QnStringBox final : public runtime::IObject {
public:
    explicit QnStringBox(const QnString& value) : value_(value) {}
    std::string ToString() const override { return value_.ToString().value_or(""); }
    std::string TypeName() const override { return QnString::TypeName(); }
    bool Equals(const runtime::IObject& other) const override { return value_.Equals(&other); }
    const QnString& Value() const { return value_; }

private:
    QnString value_;
};

}  // namespace

void QnString::Store(const Text& val) {
    const std::string& key = CurrentKey();
    salt_ = static_cast<uint32_t>(QnRandom::RandomNum(std::numeric_limits<int32_t>::max()));
    if (!val) {
        LogNoText();
        encrypted_.reset();
        digest_ = 0;
        return;
    }
    encrypted_ = Core::CryptoMgr::EncryptStr(*val, key);
    // A text that could not be encrypted is not held: the value reads as no text, unreported.
    digest_ = encrypted_ ? TextDigest(salt_, *val) : 0;
}

QnString::Text QnString::Read() const {
    const std::string& key = CurrentKey();
    if (!encrypted_) {
        LogNoText();
        return std::nullopt;
    }
    Text plain = Core::CryptoMgr::DecryptStr(*encrypted_, key);
    // A failed decryption is reported and returns nullopt; a digest mismatch is reported too, but
    // the decrypted text is still returned.
    if (!plain || TextDigest(salt_, *plain) != digest_) AntiCheatHelper::NotifyDetected();
    return plain;
}

int32_t QnString::GetHashCode() const {
    Text text = Read();
    if (!text) return 0;
    return static_cast<int32_t>(TextDigest(0, *text));
}

bool QnString::Equals(const runtime::IObject* obj) const {
    // Null or another type gives a null box, so false is returned before anything is decrypted.
    auto* box = dynamic_cast<const QnStringBox*>(obj);
    if (!box) return false;
    Text mine = Read();
    return mine == box->Value().Read();
}

runtime::Object Box(const QnString& value) {
    return std::make_shared<QnStringBox>(value);
}

}  // namespace Quarn::AntiCheat
