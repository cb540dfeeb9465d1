#include "host/project/FunctionDelegateRegister.h"

#include <string>
#include <vector>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Helper {

namespace {

using namespace Quarn::Core::TypeNames;
using Quarn::Core::SignatureRow;

}  // namespace

void FunctionDelegateRegister::Register(interp::AppDomain& appdomain) {
    const std::string taskOfString = std::string(kTask) + "<" + kString + ">";
    const std::string instanceAndInt =
        std::string("System.ValueTuple<") + kInstance + "," + kInt + ">";
    const std::vector<SignatureRow> rows = {
        {true, {kInstance}, kInt},
        {true, {kInstance}, kLong},
        {true, {kInstance}, kULong},
        {true, {kInt}, kBool},
        {true, {kInstance, kInstance}, kInstance},
        {true, {kVector3, kVector3}, kInt},
        {true, {}, taskOfString},
        {true, {kAudioClip}, kBool},
        {true, {kTransform}, kBool},
        {true, {kInstance, kInstance}, instanceAndInt},
        {true, {kInstance}, kInstance},
        {true, {kInstance, kInstance}, kInt},
        {true, {kTransform, kTransform}, kInt},
        {true, {kString}, kInstance},
    };
    Quarn::Core::RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Helper
