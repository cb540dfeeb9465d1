#include "host/project/MethodDelegateRegister.h"

#include <string>
#include <vector>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Helper {

namespace {

using namespace Quarn::Core::TypeNames;
using Quarn::Core::SignatureRow;

}  // namespace

void MethodDelegateRegister::Register(interp::AppDomain& appdomain) {
    const std::string dependencyTask = std::string(kTask) + "<" + kPushDependencyStatus + ">";
    const std::string actionOfObject = std::string("System.Action<") + kObject + ">";
    const std::string twoInstances =
        std::string("System.Tuple<") + kInstance + "," + kInstance + ">";
    const std::vector<SignatureRow> rows = {
        {false, {dependencyTask}, {}},
        {false, {kTransform}, {}},
        {false, {kObject, kEventArgs}, {}},
        {false, {kObject, kWsErrorEventArgs}, {}},
        {false, {kObject, kWsCloseEventArgs}, {}},
        {false, {kObject, kWsMessageEventArgs}, {}},
        {false, {kAsyncOperation}, {}},
        {false, {actionOfObject}, {}},
        {false, {kLoginResult}, {}},
        {false, {kHttpRequest, kHttpResponse}, {}},
        {false, {kTrackEntry}, {}},
        {false, {twoInstances}, {}},
        {false, {kInt, kString}, {}},
        {false, {kInt, kInt, kStringArray}, {}},
        {false, {kInt, kInt, kString}, {}},
    };
    Quarn::Core::RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Helper
