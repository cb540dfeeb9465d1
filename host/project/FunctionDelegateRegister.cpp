#include "host/project/FunctionDelegateRegister.h"

#include <vector>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Helper {

void FunctionDelegateRegister::Register(interp::AppDomain& appdomain) {
    using namespace Quarn::Core::TypeNames;
    const std::vector<Quarn::Core::SignatureRow> rows = {
        {true, {kInstance}, kInt},
        {true, {kInstance}, kLong},
        {true, {kInstance}, kULong},
        {true, {kInt}, kBool},
        {true, {kInstance, kInstance}, kInstance},
        {true, {kVector3, kVector3}, kInt},
        {true, {}, GenericName(kTask, {kString})},
        {true, {kAudioClip}, kBool},
        {true, {kTransform}, kBool},
        {true, {kInstance, kInstance}, GenericName("System.ValueTuple", {kInstance, kInt})},
        {true, {kInstance}, kInstance},
        {true, {kInstance, kInstance}, kInt},
        {true, {kTransform, kTransform}, kInt},
        {true, {kString}, kInstance},
    };
    Quarn::Core::RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Helper
