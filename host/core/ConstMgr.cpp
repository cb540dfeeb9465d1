#include "host/core/ConstMgr.h"

namespace Quarn::Core {

const std::vector<uint8_t>& ConstMgr::NullBytes() {
    static const auto* bytes = new std::vector<uint8_t>();
    return *bytes;
}

const std::vector<runtime::Object>& ConstMgr::NullObjects() {
    static const auto* objects = new std::vector<runtime::Object>();
    return *objects;
}

}  // namespace Quarn::Core
