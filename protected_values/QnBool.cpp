#include "protected_values/QnBool.h"

namespace Quarn::AntiCheat {

void QnBool::Store(bool value) {
    std::array<uint32_t, 1> words{value ? 1u : 0u};
    key_ = QnRandom::NextKey();
    hidden_ = words[0] ^ detail::Mask(key_, 0);
    check_ = detail::Digest(key_, words);
}

bool QnBool::Read() const {
    std::array<uint32_t, 1> words{hidden_ ^ detail::Mask(key_, 0)};
    if (check_ != detail::Digest(key_, words)) AntiCheatHelper::NotifyDetected();
    return words[0] != 0;
}

bool QnBool::Equals(const runtime::IObject* obj) const {
    bool mine = Read();
    if (auto* box = dynamic_cast<const QnBox<QnBool>*>(obj)) return mine == bool(box->Value());
    return mine == false;
}

}  // namespace Quarn::AntiCheat
